// The search of one drive's folder tree for the game, apart from the operating system's calls.
#include "patcher/walk.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "patcher/letters.h"

namespace patcher {
namespace {

// The file pass has always started its listing with a mask that lets through only read-only,
// archive and folder entries, and continued it with none, which lets through every entry that
// is not a folder: the first entry examined is the first with one of those bits, and a plain
// file listed before it is passed over. Kept, so that each drive gives the same first match.
constexpr std::uint32_t kFirstFileMask = kReadOnly | kDirectory | kArchive;

bool is_dot(const std::wstring& name) {
    return name == L"." || name == L"..";
}

// The entries of one listed folder that the search compares with the name sought, in order:
// the path of the first that matches, or empty.
std::wstring match_in_files(const std::wstring& folder, const std::vector<Entry>& entries,
                            std::wstring_view name, WalkObserver& observer) {
    bool started = false;
    for (const Entry& e : entries) {
        if (!started) {
            if (!(e.attributes & kFirstFileMask)) continue;
            started = true;
        } else if (e.attributes & kDirectory) {
            continue;
        }
        observer.examined(folder, e.name);
        if (e.name == name) return folder + e.name;
    }
    return {};
}

// A full path ("X:\...\") on the drive ("X:"), its letter in either case.
bool on_drive(std::wstring_view path, std::wstring_view drive) {
    return path.size() >= 3 && path[1] == L':' && path[2] == L'\\' &&
           ascii_upper(path[0]) == ascii_upper(drive[0]);
}

}  // namespace

WalkResult find_first(std::wstring_view folder, std::wstring_view name, Folders& folders,
                      WalkObserver& observer) {
    // An explicit stack, not recursion: no tree is too deep. Subfolders are pushed in reverse
    // so that they come off in listing order, each one's whole tree before the next sibling.
    std::vector<std::wstring> pending{std::wstring(folder) + L'\\'};
    std::vector<Entry> entries;
    while (!pending.empty()) {
        const std::wstring current = std::move(pending.back());
        pending.pop_back();
        if (!observer.keep_going()) return {{}, true};
        // A folder that can't be listed is passed over as if it were empty.
        if (!folders.list(current, entries)) continue;

        if (std::wstring match = match_in_files(current, entries, name, observer); !match.empty()) {
            return {std::move(match), false};
        }

        const std::size_t mark = pending.size();
        for (const Entry& e : entries) {
            // Junctions and symbolic links are never followed: they can make loops, or lead
            // out of the drive.
            if (!(e.attributes & kDirectory) || (e.attributes & kReparsePoint) || is_dot(e.name)) {
                continue;
            }
            pending.push_back(current + e.name + L'\\');
        }
        std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(mark), pending.end());
    }
    return {};
}

WalkResult find_in_places(std::wstring_view drive, const std::vector<std::wstring>& places,
                          std::wstring_view name, Folders& folders, WalkObserver& observer) {
    std::vector<Entry> entries;
    for (const std::wstring& place : places) {
        if (drive.size() < 2 || !on_drive(place, drive)) continue;
        // The drive as the walk names it, so that the paths shown are the ones the walk shows.
        const std::wstring current = std::wstring(drive.substr(0, 2)) + place.substr(2);
        if (!observer.keep_going()) return {{}, true};
        if (!folders.list(current, entries)) continue;
        if (std::wstring match = match_in_files(current, entries, name, observer); !match.empty()) {
            return {std::move(match), false};
        }
    }
    return {};
}

std::vector<std::wstring> folder_and_parents(std::wstring_view start) {
    std::vector<std::wstring> folders;
    if (start.size() < 3 || start[1] != L':' || start[2] != L'\\') return folders;
    std::wstring current(start);
    if (current.back() != L'\\') current += L'\\';
    folders.push_back(current);
    while (current.size() > 3) {
        current.erase(current.find_last_of(L'\\', current.size() - 2) + 1);
        folders.push_back(current);
    }
    return folders;
}

}  // namespace patcher
