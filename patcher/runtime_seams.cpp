// The search's and the stores' seams as the runtime fills them: real folders, real records.
#include "patcher/runtime_seams.h"

#include "runtime/runtime.h"

namespace patcher {

// The names go into the strings of the folder listed before, which mostly have the room: a walk
// over 200,000 entries then allocates for a few thousand of them, not for each.
bool RuntimeFolders::list(const std::wstring& folder, std::vector<Entry>& entries) {
    std::size_t n = 0;
    const bool listed =
        rt::list_folder(folder, [&](std::wstring_view name, std::uint32_t attributes) {
            if (n == entries.size()) entries.emplace_back();
            entries[n].name.assign(name);
            entries[n].attributes = attributes;
            ++n;
        });
    entries.resize(n);
    return listed;
}

std::wstring RuntimeRecords::registry_text(rt::RegistryRoot root, std::wstring_view key,
                                           std::wstring_view value) {
    return rt::registry_text(root, key, value);
}

std::optional<std::string> RuntimeRecords::file_bytes(const std::wstring& path, std::size_t limit) {
    std::string bytes;
    if (rt::read_file(path, bytes, limit) != rt::FileStatus::Done) return std::nullopt;
    return bytes;
}

std::string RuntimeRecords::unix_path(std::wstring_view windows_path) {
    return rt::wine_unix_path(windows_path);
}

std::wstring RuntimeRecords::windows_path(std::string_view unix_path) {
    return rt::wine_windows_path(unix_path);
}

}  // namespace patcher
