// Where the game's stores record the game: Steam, the Rockstar Games Launcher, Proton's prefix.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/runtime.h"

namespace patcher {

// The operating system's edge of the records. Nothing here writes anything.
class StoreRecords {
  public:
    virtual ~StoreRecords() = default;
    // A string value of the registry, HKEY_LOCAL_MACHINE in its 32-bit view (where the stores'
    // 32-bit installers write it); empty where it is missing or not a terminated string.
    virtual std::wstring registry_text(rt::RegistryRoot root, std::wstring_view key,
                                       std::wstring_view value) = 0;
    // The bytes of a file of at most limit bytes; nothing when it can't be read or is larger.
    virtual std::optional<std::string> file_bytes(const std::wstring& path, std::size_t limit) = 0;
    // Under Wine, a Windows path's place on the Unix side and a Unix path's Windows name (through
    // the drive that maps it); empty elsewhere, and where there is none.
    virtual std::string unix_path(std::wstring_view windows_path) = 0;
    virtual std::wstring windows_path(std::string_view unix_path) = 0;
};

// The largest library list or manifest read: Steam's are a few kilobytes.
inline constexpr std::size_t kRecordLimit = 1 << 20;

// The folders where the stores say the game is, in the order they are looked at: Steam's
// libraries (from its registry values and its list of libraries, each library with the game's
// manifest), Steam's uninstall entry, the Rockstar Games Launcher's entry, and under Proton the
// library that holds the running prefix and the libraries Steam lists there. Full paths ending in
// "\", on the given drives only ("C:" each): a record that names a folder elsewhere, or that can't
// be read as a folder's full path, is passed over, and no file is read off those drives.
std::vector<std::wstring> recorded_places(StoreRecords& records,
                                          const std::vector<std::wstring>& drives);

// A recorded folder as a full path ending in "\", "/" read as "\", or empty where it is none: a
// relative, UNC or device path, a "." or ".." or empty step, a character that no Windows name
// holds, or longer than any path.
std::wstring full_folder(std::wstring_view recorded);

}  // namespace patcher
