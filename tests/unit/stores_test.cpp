// Where the stores record the game, over in-memory records: the places, their order, and every
// broken record passed over.
#include "patcher/stores.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "utf8.h"

namespace {

using patcher::recorded_places;
using Root = rt::RegistryRoot;

// These names are spelled as registry_text below joins them, root, key and value with backslashes.
// The map compares exactly, so a value asked for under another spelling or letter case is not
// found.
constexpr wchar_t kSteamUser[] = L"HKCU\\Software\\Valve\\Steam\\SteamPath";
constexpr wchar_t kSteamMachine[] = L"HKLM\\Software\\Valve\\Steam\\InstallPath";
constexpr wchar_t kUninstall[] =
    L"HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App "
    L"12110\\InstallLocation";
constexpr wchar_t kLauncher[] =
    L"HKLM\\SOFTWARE\\Rockstar Games\\Grand Theft Auto: Vice City\\InstallFolder";

// The value of installdir is the last folder of each place expected from this manifest, such as
// the one in kGameOnF.
constexpr char kManifest[] = R"("AppState"
{
	"appid"		"12110"
	"name"		"Grand Theft Auto: Vice City"
	"installdir"		"Grand Theft Auto Vice City"
}
)";

// Writes Steam's newer list form, where each numbered entry is a section with a path in it. The
// paths must come with their backslashes already doubled, as the text format escapes them:
// `F:\\SteamLibrary` in the list means `F:\SteamLibrary`. The contentstatsid line is a plain value
// among the sections, which a reader has to step over.
std::string library_list(const std::vector<std::string>& escaped_paths) {
    std::string text = "\"libraryfolders\"\n{\n\t\"contentstatsid\"\t\t\"-1\"\n";
    for (std::size_t i = 0; i < escaped_paths.size(); ++i) {
        text += "\t\"" + std::to_string(i) + "\"\n\t{\n\t\t\"path\"\t\t\"" + escaped_paths[i] +
                "\"\n\t\t\"label\"\t\t\"\"\n\t}\n";
    }
    // The text ends with its one outer brace closed. The cases that append a brace or cut the text
    // short count on this to unbalance it.
    return text + "}\n";
}

// Registry values by root, key and name ("HKCU\Software\...\SteamPath"), files by path, and
// Wine's mapping; records every file read.
class MemoryRecords final : public patcher::StoreRecords {
  public:
    // Both maps are looked up by exact spelling, while Windows ignores letter case. A test must
    // therefore key each record just as the code under test builds the path, such as `E:\steam`
    // and not `E:\Steam`.
    std::map<std::wstring, std::wstring> registry;
    std::map<std::wstring, std::string> files;
    std::string c_drive_unix;  // what Wine says C:\ is; empty: not under Wine
    // Keyed by the Unix folder without a slash at its end, as the tests fill it; a folder not
    // entered here has no Windows path.
    std::map<std::string, std::wstring> windows_of;
    std::vector<std::wstring> read;

    // A value that is missing and one that is empty look the same to the caller: both come back as
    // an empty string.
    std::wstring registry_text(Root root, std::wstring_view key, std::wstring_view value) override {
        const std::wstring name = (root == Root::CurrentUser ? L"HKCU\\" : L"HKLM\\") +
                                  std::wstring(key) + L"\\" + std::wstring(value);
        const auto it = registry.find(name);
        return it == registry.end() ? std::wstring() : it->second;
    }
    std::optional<std::string> file_bytes(const std::wstring& path, std::size_t limit) override {
        // Noted before the lookup, so that a file asked for but not there is in the list too. The
        // tests use this to see which libraries were tried, and that nothing was read on other
        // drives.
        read.push_back(path);
        const auto it = files.find(path);
        // A file longer than the caller's limit is refused whole, as if it were missing, and never
        // cut to fit. The cases with megabytes of padding come through here; a file of exactly the
        // limit is still given.
        if (it == files.end() || it->second.size() > limit) return std::nullopt;
        return it->second;
    }
    // Answers for `C:\` alone, the one drive whose Unix place tells which prefix the run is in.
    // Any other path gives an empty string, as does `C:\` itself while c_drive_unix is empty.
    std::string unix_path(std::wstring_view windows_path) override {
        return windows_path == L"C:\\" ? c_drive_unix : std::string();
    }
    std::wstring windows_path(std::string_view unix_path) override {
        const auto it = windows_of.find(std::string(unix_path));
        return it == windows_of.end() ? std::wstring() : it->second;
    }
};

// D: and G: are left out on purpose of the tests: a record that points to either must give no
// place.
const std::vector<std::wstring> kDrives = {L"C:", L"E:", L"F:", L"Z:"};
// The form of each place from Steam: the library, then `steamapps\common`, then the manifest's
// installdir, closed by one backslash.
const std::wstring kGameOnF = L"F:\\SteamLibrary\\steamapps\\common\\Grand Theft Auto Vice City\\";

// Steam on Windows as the end-to-end test sets it up: Steam on E:, the game in F:'s library.
MemoryRecords steam_on_e() {
    MemoryRecords r;
    // Lower case with forward slashes, so the value has to be normalized first: `e:/steam` becomes
    // `E:\steam`, the spelling under which the list is stored below. E: gets no manifest, so the
    // one place comes from F:, and it is found only through the list.
    r.registry[kSteamUser] = L"e:/steam";
    r.files[L"E:\\steam\\steamapps\\libraryfolders.vdf"] =
        library_list({"E:\\\\Steam", "F:\\\\SteamLibrary"});
    r.files[L"F:\\SteamLibrary\\steamapps\\appmanifest_12110.acf"] = kManifest;
    return r;
}

// Proton's layout: the prefix in the library's compatdata, the library reached through Z:.
MemoryRecords proton() {
    MemoryRecords r;
    // The library is what stands before `/steamapps/compatdata/12110/pfx/dosdevices/c:/`, here
    // `/home/p/lib`. That part is then turned into `Z:\home\p\lib`, where the manifest lies, so
    // both steps must work for a place to come out.
    r.c_drive_unix = "/home/p/lib/steamapps/compatdata/12110/pfx/dosdevices/c:/";
    r.windows_of["/home/p/lib"] = L"Z:\\home\\p\\lib";
    r.files[L"Z:\\home\\p\\lib\\steamapps\\appmanifest_12110.acf"] = kManifest;
    return r;
}
const std::wstring kGameOnZ = L"Z:\\home\\p\\lib\\steamapps\\common\\Grand Theft Auto Vice City\\";

TEST(Stores, SteamsLibrariesOnWindows) {
    MemoryRecords r = steam_on_e();
    EXPECT_TEXT_EQ(recorded_places(r, kDrives), (std::vector<std::wstring>{kGameOnF}));
    // Steam's list, then each library's manifest: E:\steam and E:\Steam are one library.
    const std::vector<std::wstring> read = {
        L"E:\\steam\\steamapps\\libraryfolders.vdf",
        L"E:\\steam\\steamapps\\appmanifest_12110.acf",
        L"F:\\SteamLibrary\\steamapps\\appmanifest_12110.acf",
    };
    EXPECT_TEXT_EQ(r.read, read);
}

TEST(Stores, EveryStoreInItsOrder) {
    MemoryRecords r = proton();
    // Only the machine-wide value is set, and no library list lies in that folder. Steam's own
    // folder must count as a library without one.
    r.registry[kSteamMachine] = L"C:\\Program Files (x86)\\Steam";
    r.files[L"C:\\Program Files (x86)\\Steam\\steamapps\\appmanifest_12110.acf"] = kManifest;
    // Recorded with a backslash at the end, and the launcher's folder below without one. Both are
    // expected with exactly one.
    r.registry[kUninstall] = L"E:\\Games\\Uninstalled\\";
    r.registry[kLauncher] = L"F:\\Rockstar Games\\Grand Theft Auto Vice City";
    // Steam's libraries come first, then the uninstall entry, the launcher's folder and last
    // Proton's library. The order is part of the result, since the whole vectors are compared.
    const std::vector<std::wstring> expected = {
        L"C:\\Program Files (x86)\\Steam\\steamapps\\common\\Grand Theft Auto Vice City\\",
        L"E:\\Games\\Uninstalled\\",
        L"F:\\Rockstar Games\\Grand Theft Auto Vice City\\",
        kGameOnZ,
    };
    EXPECT_TEXT_EQ(recorded_places(r, kDrives), expected);
}

// Chinese folder names, as our players' likeliest are: Steam's folder named by SteamPath in
// UTF-16 in the registry, the libraries named in Steam's list in UTF-8, one of them with a
// character beyond the first 65,536, which UTF-16 writes as two units.
TEST(Stores, ChineseFolderNames) {
    MemoryRecords r;
    r.registry[kSteamUser] = L"e:/游戏/Steam";
    // The last path is `F:\` followed by the four UTF-8 bytes F0 A0 AE B7, which are U+20BB7.
    // Steam's own folder is listed as well but has no manifest, so it is read and gives no place.
    r.files[L"E:\\游戏\\Steam\\steamapps\\libraryfolders.vdf"] =
        library_list({"E:\\\\游戏\\\\Steam", "F:\\\\游戏库", "F:\\\\\xF0\xA0\xAE\xB7"});
    r.files[L"F:\\游戏库\\steamapps\\appmanifest_12110.acf"] = kManifest;
    // The two units are worked out from 0x20BB7 - 0x10000 = 0x10BB7: its high ten bits, 0x42, give
    // 0xD842, and its low ten, 0x3B7, give 0xDFB7. A conversion that made one unit of the
    // character would miss both the manifest and the place.
    const std::wstring far_library = L"F:\\\xD842\xDFB7\\";  // 𠮷, U+20BB7
    r.files[far_library + L"steamapps\\appmanifest_12110.acf"] =
        R"("AppState" { "installdir" "侠盗猎车手 罪恶都市" })";
    const std::vector<std::wstring> expected = {
        L"F:\\游戏库\\steamapps\\common\\Grand Theft Auto Vice City\\",
        far_library + L"steamapps\\common\\侠盗猎车手 罪恶都市\\",
    };
    EXPECT_TEXT_EQ(recorded_places(r, kDrives), expected);
    const std::vector<std::wstring> read = {
        L"E:\\游戏\\Steam\\steamapps\\libraryfolders.vdf",
        L"E:\\游戏\\Steam\\steamapps\\appmanifest_12110.acf",
        L"F:\\游戏库\\steamapps\\appmanifest_12110.acf",
        far_library + L"steamapps\\appmanifest_12110.acf",
    };
    EXPECT_TEXT_EQ(r.read, read);
}

TEST(Stores, SteamsListInItsOlderFormAndBothRegistryValues) {
    MemoryRecords r;
    // This folder holds no list and no manifest. It must not keep the machine-wide value from
    // being followed, as that is the one that leads to the game.
    r.registry[kSteamUser] = L"c:/program files (x86)/steam";
    r.registry[kSteamMachine] = L"E:\\Steam";
    // In this form the number's value is the library's path itself and not a section.
    // TimeNextStatsReport is a plain value too, so a value's being plain does not make it a
    // library.
    r.files[L"E:\\Steam\\steamapps\\libraryfolders.vdf"] =
        "\"LibraryFolders\"\n{\n\t\"TimeNextStatsReport\"\t\t\"1\"\n"
        "\t\"1\"\t\t\"F:\\\\SteamLibrary\"\n}\n";
    r.files[L"F:\\SteamLibrary\\steamapps\\appmanifest_12110.acf"] = kManifest;
    EXPECT_TEXT_EQ(recorded_places(r, kDrives), (std::vector<std::wstring>{kGameOnF}));
}

// Only the run's drives are read, and only places on them are given.
TEST(Stores, NothingOffTheRunsDrives) {
    MemoryRecords r = steam_on_e();
    r.registry[kLauncher] = L"G:\\Games\\Vice City";
    // F: is not among the drives, so the library listed there is dropped before its manifest is
    // read, and the launcher's folder on G: is dropped from the result.
    EXPECT_TEXT_EQ(recorded_places(r, {L"C:", L"E:"}), (std::vector<std::wstring>{}));
    const std::vector<std::wstring> read = {L"E:\\steam\\steamapps\\libraryfolders.vdf",
                                            L"E:\\steam\\steamapps\\appmanifest_12110.acf"};
    EXPECT_TEXT_EQ(r.read, read);
    MemoryRecords none = steam_on_e();
    // F: is allowed this time but Steam's own folder on E: is not. The list on E: is what names
    // the library on F:, so nothing leads there and no file is read at all.
    EXPECT_TEXT_EQ(recorded_places(none, {L"C:", L"F:"}), (std::vector<std::wstring>{}));
    EXPECT_TRUE(none.read.empty());
}

TEST(Stores, ProtonsLibraryAndTheLibrariesSteamListsThere) {
    MemoryRecords r = proton();
    // The first entry is the prefix's own library again, which must give its place once. The last
    // two have no Windows path in windows_of, so they add nothing and do not spoil the entries
    // before them.
    r.files[L"Z:\\home\\p\\lib\\steamapps\\libraryfolders.vdf"] =
        library_list({"/home/p/lib", "/run/media/sd", "D:\\\\not\\\\unix", ""});
    // A library mapped to a drive's root already ends in a backslash. The paths built from it must
    // not double it: the manifest is stored under `E:\steamapps`.
    r.windows_of["/run/media/sd"] = L"E:\\";
    r.files[L"E:\\steamapps\\appmanifest_12110.acf"] = R"("AppState" { "installdir" "GTA VC" })";
    const std::vector<std::wstring> expected = {kGameOnZ, L"E:\\steamapps\\common\\GTA VC\\"};
    EXPECT_TEXT_EQ(recorded_places(r, kDrives), expected);
}

TEST(Stores, NoProtonPlaceOutsideTheGamesPrefix) {
    struct Case {
        const char* what;
        std::string c_drive;
    };
    // Each path differs from the one in proton() in one respect: the game's number, the folders
    // around the prefix, the ending, or the library part before `/steamapps`.
    const Case cases[] = {
        {"not under Wine", ""},
        {"another game's prefix", "/home/p/lib/steamapps/compatdata/99999/pfx/dosdevices/c:/"},
        {"a prefix of its own", "/home/p/.wine/dosdevices/c:/"},
        {"C: elsewhere than the prefix's", "/home/p/lib/steamapps/compatdata/12110/pfx/drive_c/"},
        {"a library that is no Unix path", "lib/steamapps/compatdata/12110/pfx/dosdevices/c:/"},
        {"the root's compatdata, no library", "/steamapps/compatdata/12110/pfx/dosdevices/c:/"},
    };
    for (const auto& c : cases) {
        MemoryRecords r = proton();
        r.c_drive_unix = c.c_drive;
        // With these two mappings, a library read as `lib` or as an empty string would lead to the
        // real manifest on Z:. The last two cases therefore pass only if such a library is refused
        // before it is mapped, and not because the mapping is missing.
        r.windows_of["lib"] = L"Z:\\home\\p\\lib";
        r.windows_of[""] = L"Z:\\home\\p\\lib";
        EXPECT_TEXT_EQ(recorded_places(r, kDrives), (std::vector<std::wstring>{})) << c.what;
    }
}

// Each broken record leaves its place out and the others as they were: here, Steam's broken
// piece against a launcher entry that stays. The records left whole give Steam's place too, so
// that a reader that passed everything over would fail.
TEST(Stores, BrokenRecordsArePassedOver) {
    const std::wstring launcher = L"E:\\Rockstar\\";
    struct Case {
        const char* what;
        std::function<void(MemoryRecords&)> change;
        // True unless a case says otherwise; the first case, which changes nothing, is the one
        // that sets it to false.
        bool broken = true;
    };
    // The returned function holds its own copy of the text, since it runs in the loop below, long
    // after this call's parameter is gone. It replaces the list whole; Steam's folder on E: still
    // counts as a library but has no manifest, so losing the list loses Steam's place.
    const auto list = [](std::string text) {
        return [text](MemoryRecords& r) {
            r.files[L"E:\\steam\\steamapps\\libraryfolders.vdf"] = text;
        };
    };
    const auto manifest = [](std::string text) {
        return [text](MemoryRecords& r) {
            r.files[L"F:\\SteamLibrary\\steamapps\\appmanifest_12110.acf"] = text;
        };
    };
    // Sets the user's value alone. The machine-wide value is not in steam_on_e(), so no second way
    // to Steam's folder hides a value that was refused.
    const auto steam_path = [](std::wstring value) {
        return [value](MemoryRecords& r) { r.registry[kSteamUser] = value; };
    };
    // Each text keeps as much as it can of what would lead to the game. The list cut at 80
    // characters, for one, ends right after the line with the library's path: that path is whole,
    // and only the closing braces are gone, so a reader that took entries as they came would still
    // find it. The value of 40,003 characters is beyond the 32,767 that Windows allows a path.
    const Case cases[] = {
        {"nothing broken", [](MemoryRecords&) {}, false},
        {"no SteamPath", [](MemoryRecords& r) { r.registry.erase(kSteamUser); }},
        {"SteamPath empty", steam_path(L"")},
        {"SteamPath relative", steam_path(L"steam")},
        {"SteamPath relative to a drive", steam_path(L"e:steam")},
        {"SteamPath a UNC path", steam_path(L"\\\\server\\share\\steam")},
        {"SteamPath a device path", steam_path(L"\\\\?\\E:\\steam")},
        {"SteamPath longer than any path", steam_path(L"e:/" + std::wstring(40000, L's'))},
        {"SteamPath up a folder", steam_path(L"e:/steam/../steam")},
        {"SteamPath with a doubled separator", steam_path(L"e://steam")},
        {"no library list",
         [](MemoryRecords& r) { r.files.erase(L"E:\\steam\\steamapps\\libraryfolders.vdf"); }},
        {"an empty list", list("")},
        {"a list of megabytes",
         list(library_list({"F:\\\\SteamLibrary"}) + std::string(2 << 20, ' '))},
        {"a binary list", list(std::string("\0libraryfolders\0\x01path\0F:\\SteamLibrary\0", 36))},
        {"a list cut off", list(library_list({"F:\\\\SteamLibrary"}).substr(0, 80))},
        {"a list with a brace too many", list(library_list({"F:\\\\SteamLibrary"}) + "}")},
        {"a list thousands deep",
         list(library_list({"F:\\\\SteamLibrary"}) + std::string(5000, '{'))},
        {"the library only in a comment",
         list("\"libraryfolders\" {\n// \"1\" { \"path\" \"F:\\\\SteamLibrary\" }\n}")},
        {"an escaped quote in the path", list(library_list({"F:\\\\SteamLibrary\\\""}))},
        {"the library's path given twice",
         list("\"libraryfolders\" { \"1\" { \"path\" \"F:\\\\SteamLibrary\" \"path\" "
              "\"F:\\\\Other\" } }")},
        {"a library path that is not UTF-8", list(library_list({"F:\\\\Steam\xff"}))},
        {"no manifest",
         [](MemoryRecords& r) {
             r.files.erase(L"F:\\SteamLibrary\\steamapps\\appmanifest_12110.acf");
         }},
        {"a manifest without installdir", manifest(R"("AppState" { "appid" "12110" })")},
        {"installdir given twice",
         manifest(R"("AppState" { "installdir" "Grand Theft Auto Vice City" "installdir" "x" })")},
        {"installdir out of the library", manifest(R"("AppState" { "installdir" "..\\..\\.." })")},
        {"installdir a path", manifest(R"("AppState" { "installdir" "a\\b" })")},
        {"installdir a section", manifest(R"("AppState" { "installdir" { } })")},
        {"installdir empty", manifest(R"("AppState" { "installdir" "" })")},
        {"installdir with a forbidden character", manifest(R"("AppState" { "installdir" "a:b" })")},
        {"a manifest of megabytes", manifest(std::string(kManifest) + std::string(2 << 20, '\n'))},
    };
    for (const auto& c : cases) {
        // Built anew for each case, so that one case's damage doesn't reach the next.
        MemoryRecords r = steam_on_e();
        r.registry[kLauncher] = launcher;
        c.change(r);
        // Steam's place stands before the launcher's. Where Steam's piece is broken, the
        // launcher's folder must still be there, alone.
        const std::vector<std::wstring> expected =
            c.broken ? std::vector<std::wstring>{launcher}
                     : std::vector<std::wstring>{kGameOnF, launcher};
        EXPECT_TEXT_EQ(recorded_places(r, kDrives), expected) << c.what;
    }
}

TEST(Stores, FullFolder) {
    struct Case {
        std::wstring recorded;
        std::wstring folder;
    };
    // An accepted folder comes back with a capital drive letter, backslashes, and one backslash at
    // its end; a refused one comes back empty. `F:\` is a full folder, while `F:` and `F:Games`
    // depend on a current folder. In the last case the length 9 is given because a string built
    // from the literal alone would stop at the zero character, as `F:\Gam`, and be accepted.
    const Case cases[] = {
        {L"e:/steam", L"E:\\steam\\"},
        {L"E:\\Steam\\", L"E:\\Steam\\"},
        {L"F:\\", L"F:\\"},
        {L"F:/", L"F:\\"},
        {L"F:\\Games\\Grand Theft Auto Vice City", L"F:\\Games\\Grand Theft Auto Vice City\\"},
        {L"F:\\游戏\\罪恶都市", L"F:\\游戏\\罪恶都市\\"},
        {L"F:", L""},
        {L"F:Games", L""},
        {L"\\Games", L""},
        {L"1:\\Games", L""},
        {L"\\\\server\\share", L""},
        {L"\\\\?\\F:\\Games", L""},
        {L"F:\\Games\\\\x", L""},
        {L"F:\\.\\Games", L""},
        {L"F:\\Games\\..", L""},
        {L"F:\\Ga*es", L""},
        {L"F:\\Games\\a|b", L""},
        {L"F:\\Games\ttab", L""},
        {std::wstring(L"F:\\Gam\0es", 9), L""},
    };
    for (const auto& c : cases) {
        EXPECT_TEXT_EQ(patcher::full_folder(c.recorded), c.folder) << support::utf8(c.recorded);
    }
}

}  // namespace
