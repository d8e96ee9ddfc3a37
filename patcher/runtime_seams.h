// The search's and the stores' seams as the runtime fills them: real folders, real records.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "patcher/stores.h"
#include "patcher/virtual_store.h"
#include "patcher/walk.h"

namespace patcher {

// The drives' folders, listed through the runtime.
class RuntimeFolders final : public Folders {
  public:
    bool list(const std::wstring& folder, std::vector<Entry>& entries) override;
};

// The stores' records as the runtime reads them from the registry, the files and, under Wine,
// Wine's mapping of Unix paths.
class RuntimeRecords final : public StoreRecords {
  public:
    std::wstring registry_text(rt::RegistryRoot root, std::wstring_view key,
                               std::wstring_view value) override;
    std::optional<std::string> file_bytes(const std::wstring& path, std::size_t limit) override;
    std::string unix_path(std::wstring_view windows_path) override;
    std::wstring windows_path(std::string_view unix_path) override;
};

// The copy in the player's VirtualStore of file (a full path) and which file the game (exe, a
// full path) reads, as the system and the game's executable decide it. The path is empty where
// Windows keeps no copy of file, and the executable is then not read.
struct StoreCopy {
    std::wstring path;
    GameReads reads = GameReads::Folder;
};
StoreCopy store_copy(const std::wstring& exe, const std::wstring& file);

}  // namespace patcher
