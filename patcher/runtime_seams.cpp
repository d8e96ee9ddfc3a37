// The search's and the stores' seams as the runtime fills them: real folders, real records.
#include "patcher/runtime_seams.h"

#include "patcher/exe_image.h"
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

namespace {

constexpr wchar_t kLayersKey[] =
    L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";
constexpr wchar_t kPolicyKey[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";
// The game's executable is a few megabytes; anything far larger is no game of ours.
constexpr std::size_t kExeLimit = 64 << 20;

Virtualization system_virtualization() {
    using rt::KnownFolder;
    Virtualization v;
    const auto root = rt::RegistryRoot::LocalMachine;
    v.enable_lua = rt::system_registry_number(root, kPolicyKey, L"EnableLUA");
    v.enable_virtualization = rt::system_registry_number(root, kPolicyKey, L"EnableVirtualization");
    const std::wstring windows = rt::known_folder(KnownFolder::Windows);
    v.system_drive = windows.substr(0, 2);
    for (KnownFolder f :
         {KnownFolder::ProgramFiles, KnownFolder::ProgramFilesX86, KnownFolder::ProgramData}) {
        v.redirected_roots.push_back(rt::known_folder(f));
    }
    v.redirected_roots.push_back(windows);
    v.local_app_data = rt::known_folder(KnownFolder::LocalAppData);
    return v;
}

// The compatibility layers are the player's (per user) or the machine's, which Windows reads in
// the registry's 64-bit view. A 32-bit tool may have written the machine's layer in the 32-bit
// view, where Windows does not look: a layer found only there leaves the fact unsure.
std::optional<bool> marked_run_as_admin(const std::wstring& exe) {
    using rt::RegistryRoot;
    if (layers_run_as_admin(rt::system_registry_text(RegistryRoot::CurrentUser, kLayersKey, exe)) ||
        layers_run_as_admin(
            rt::system_registry_text(RegistryRoot::LocalMachine, kLayersKey, exe))) {
        return true;
    }
    if (layers_run_as_admin(rt::registry_text(RegistryRoot::LocalMachine, kLayersKey, exe))) {
        return std::nullopt;
    }
    return false;
}

// The executable's facts; its machine and manifest nothing where it can't be read (held by
// another program, too large, not a PE image).
GameExe game_exe(const std::wstring& exe) {
    GameExe game{.as_admin = marked_run_as_admin(exe)};
    std::string bytes;
    if (rt::read_file(exe, bytes, kExeLimit) != rt::FileStatus::Done) return game;
    if (const std::optional<ExeImage> image = read_exe_image(bytes)) {
        game.x86 = image->x86;
        game.asks_level = image->asks_level;
    }
    return game;
}

}  // namespace

StoreCopy store_copy(const std::wstring& exe, const std::wstring& file) {
    const Virtualization system = system_virtualization();
    StoreCopy copy{.path = virtual_store_path(file, system)};
    if (!copy.path.empty()) copy.reads = game_reads(game_exe(exe), system);
    return copy;
}

}  // namespace patcher
