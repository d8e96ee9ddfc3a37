// The search of one drive's folder tree for the game, apart from the system calls it needs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace patcher {

// Entry attributes as the system's directory listing reports them.
inline constexpr std::uint32_t kReadOnly = 0x01;
inline constexpr std::uint32_t kDirectory = 0x10;
inline constexpr std::uint32_t kArchive = 0x20;
inline constexpr std::uint32_t kReparsePoint = 0x400;

struct Entry {
    std::wstring name;
    std::uint32_t attributes = 0;
};

// The operating system's edge of the walk.
class Folders {
  public:
    virtual ~Folders() = default;
    // Replaces entries with every entry of the folder (a path ending in "\") in the system's
    // order, "." and ".." included where the system lists them; false when it can't be listed,
    // and then entries hold nothing the walk uses.
    virtual bool list(const std::wstring& folder, std::vector<Entry>& entries) = 0;
};

// What the user sees of a walk, and the chance to stop it.
class WalkObserver {
  public:
    virtual ~WalkObserver() = default;
    // An entry that the search compares with the name sought, as folder + name.
    virtual void examined(const std::wstring& folder, const std::wstring& name) = 0;
    // Called once for every folder before it is listed; false stops the walk there.
    virtual bool keep_going() = 0;
};

struct WalkResult {
    std::wstring match;  // folder + name of the first match; empty when there is none
    bool stopped = false;
};

// Depth first, the entries of a folder that are not folders before any of its subfolders,
// subfolders in the system's order. Appends "\" to folder in place, as callers rely on.
WalkResult find_first(std::wstring& folder, std::wstring_view name, Folders& folders,
                      WalkObserver& observer);

// The first of the folder start and its parent folders up to the root of drive ("C:"), nearest
// first, that holds name under the walk's rule: folder + name, as the walk would give it. Nothing
// when start (a full path) lies on another drive. Lists each of those folders once, nothing else.
WalkResult find_beside(std::wstring_view drive, std::wstring_view start, std::wstring_view name,
                       Folders& folders, WalkObserver& observer);

}  // namespace patcher
