// Where the game's stores record the game: Steam, the Rockstar Games Launcher, Proton's prefix.
#include "patcher/stores.h"

#include <algorithm>
#include <cstdint>

#include "patcher/keyvalues.h"
#include "patcher/letters.h"

namespace patcher {
namespace {

using keyvalues::Pair;
using Root = rt::RegistryRoot;

// The longest path Windows takes, in characters, "\\?\" form included.
constexpr std::size_t kLongestPath = 32767;

// 12110 is the game's app id in Steam.
constexpr wchar_t kManifest[] = L"steamapps\\appmanifest_12110.acf";
constexpr wchar_t kSteamKey[] = L"Software\\Valve\\Steam";
constexpr wchar_t kSteamUninstallKey[] =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 12110";
constexpr wchar_t kLauncherKey[] = L"SOFTWARE\\Rockstar Games\\Grand Theft Auto: Vice City";

// Where Proton keeps the game's prefix in a library, and where Wine keeps a prefix's C:.
constexpr std::string_view kProtonPrefix = "/steamapps/compatdata/12110/pfx";
constexpr std::string_view kDriveC = "/dosdevices/c:";

// Adds folder to folders unless it is empty or there already, in any case of its letters.
void add_once(std::vector<std::wstring>& folders, const std::wstring& folder) {
    const auto same = [&](const std::wstring& f) { return same_ignoring_case(f, folder); };
    if (!folder.empty() && std::none_of(folders.begin(), folders.end(), same)) {
        folders.push_back(folder);
    }
}

// UTF-8, as Steam writes its files, in UTF-16; empty where the bytes are not UTF-8.
std::wstring from_utf8(std::string_view s) {
    std::wstring out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80         ? 1
                              : (b >> 5) == 6  ? 2
                              : (b >> 4) == 14 ? 3
                              : (b >> 3) == 30 ? 4
                                               : 0;
        if (n == 0 || i + n > s.size()) return {};
        std::uint32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k) {
            const auto f = static_cast<unsigned char>(s[i + k]);
            if ((f >> 6) != 2) return {};
            c = (c << 6) | (f & 0x3F);
        }
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
        if (c >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(c);
        }
        i += n;
    }
    return out;
}

// Steam's libraries as its list names them, in its order: "path" in each numbered section, or
// in the list's older form a numbered value.
std::vector<std::string> listed_libraries(const std::string& text) {
    std::vector<std::string> out;
    const auto pairs = keyvalues::parse(text);
    const Pair* list = pairs ? keyvalues::only(*pairs, "libraryfolders") : nullptr;
    if (!list || !list->is_section) return out;
    for (const Pair& p : list->section) {
        if (p.key.empty() ||
            !std::all_of(p.key.begin(), p.key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            continue;
        }
        const Pair* path = p.is_section ? keyvalues::only(p.section, "path") : &p;
        if (path && !path->is_section) out.push_back(path->value);
    }
    return out;
}

// The places found so far, each once, and the reading of records on the run's drives only.
class Places {
  public:
    Places(StoreRecords& records, const std::vector<std::wstring>& drives)
        : records_(records), drives_(drives) {}

    StoreRecords& records() { return records_; }

    bool on_drives(std::wstring_view folder) const {
        return !folder.empty() && std::any_of(drives_.begin(), drives_.end(), [&](const auto& d) {
            return !d.empty() && ascii_upper(d[0]) == ascii_upper(folder[0]);
        });
    }
    std::optional<std::string> read(const std::wstring& file) {
        if (!on_drives(file)) return std::nullopt;
        return records_.file_bytes(file, kRecordLimit);
    }
    void add(const std::wstring& folder) {
        if (on_drives(folder)) add_once(found_, folder);
    }
    std::vector<std::wstring> take() { return std::move(found_); }

    // The game's folder in a Steam library (a full path ending in "\"), as its manifest names it.
    void add_game_in_library(const std::wstring& library) {
        if (library.empty()) return;
        const auto text = read(library + kManifest);
        const auto pairs = text ? keyvalues::parse(*text) : std::nullopt;
        const Pair* state = pairs ? keyvalues::only(*pairs, "AppState") : nullptr;
        const Pair* dir =
            state && state->is_section ? keyvalues::only(state->section, "installdir") : nullptr;
        if (!dir || dir->is_section) return;
        // One folder's name: the manifest may not lead out of the library's common folder.
        const std::wstring name = from_utf8(dir->value);
        if (name.empty() || name.find_first_of(L"\\/") != std::wstring::npos) return;
        add(full_folder(library + L"steamapps\\common\\" + name));
    }

  private:
    StoreRecords& records_;
    const std::vector<std::wstring>& drives_;
    std::vector<std::wstring> found_;
};

// Steam on Windows: its folder from either registry value, every library its list names there,
// then its uninstall entry.
void look_at_steam(Places& places) {
    StoreRecords& records = places.records();
    std::vector<std::wstring> libraries;
    for (const std::wstring& steam :
         {full_folder(records.registry_text(Root::CurrentUser, kSteamKey, L"SteamPath")),
          full_folder(records.registry_text(Root::LocalMachine, kSteamKey, L"InstallPath"))}) {
        if (steam.empty()) continue;
        add_once(libraries, steam);
        if (const auto list = places.read(steam + L"steamapps\\libraryfolders.vdf")) {
            for (const std::string& path : listed_libraries(*list)) {
                add_once(libraries, full_folder(from_utf8(path)));
            }
        }
    }
    for (const std::wstring& library : libraries) places.add_game_in_library(library);
    places.add(full_folder(
        records.registry_text(Root::LocalMachine, kSteamUninstallKey, L"InstallLocation")));
}

void look_at_launcher(Places& places) {
    places.add(full_folder(
        places.records().registry_text(Root::LocalMachine, kLauncherKey, L"InstallFolder")));
}

// Proton keeps the game's prefix in the library of the game: the running prefix's own place on
// the Unix side names that library, and Steam's list there may name others.
void look_at_proton(Places& places) {
    StoreRecords& records = places.records();
    std::string prefix = records.unix_path(L"C:\\");
    while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
    if (!prefix.ends_with(kDriveC)) return;
    prefix.resize(prefix.size() - kDriveC.size());
    if (!prefix.ends_with(kProtonPrefix)) return;
    const std::string library = prefix.substr(0, prefix.size() - kProtonPrefix.size());
    if (library.empty() || library[0] != '/') return;

    const std::wstring here = full_folder(records.windows_path(library));
    if (here.empty()) return;
    places.add_game_in_library(here);
    if (const auto list = places.read(here + L"steamapps\\libraryfolders.vdf")) {
        for (const std::string& path : listed_libraries(*list)) {
            if (!path.empty() && path[0] == '/') {
                places.add_game_in_library(full_folder(records.windows_path(path)));
            }
        }
    }
}

}  // namespace

std::wstring full_folder(std::wstring_view recorded) {
    if (recorded.size() < 3 || recorded.size() > kLongestPath) return {};
    std::wstring path(recorded);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (!((ascii_upper(path[0]) >= L'A' && ascii_upper(path[0]) <= L'Z') && path[1] == L':' &&
          path[2] == L'\\')) {
        return {};
    }
    path[0] = ascii_upper(path[0]);
    if (path.back() != L'\\') path += L'\\';
    // Each step between separators: a name, never empty, "." or "..".
    for (std::size_t begin = 3; begin < path.size();) {
        const std::size_t end = path.find(L'\\', begin);
        const std::wstring_view step(path.data() + begin, end - begin);
        if (step.empty() || step == L"." || step == L"..") return {};
        for (wchar_t c : step) {
            if (c < 0x20 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos) {
                return {};
            }
        }
        begin = end + 1;
    }
    return path.size() > kLongestPath ? std::wstring() : path;
}

std::vector<std::wstring> recorded_places(StoreRecords& records,
                                          const std::vector<std::wstring>& drives) {
    Places places(records, drives);
    look_at_steam(places);
    look_at_launcher(places);
    look_at_proton(places);
    return places.take();
}

}  // namespace patcher
