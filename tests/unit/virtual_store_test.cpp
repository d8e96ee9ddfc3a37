// Where Windows keeps the game's VirtualStore copy and whether it shows the game that copy: the
// rule over each of its inputs.
#include "patcher/virtual_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "utf8.h"

namespace {

using patcher::GameExe;
using patcher::Virtualization;
using support::utf8;

// The copy's path is the local application data folder, then VirtualStore, then the file's path
// without its drive. Here `C:` is dropped and `\Program Files (x86)\...` is kept.
const std::wstring kIde =
    L"C:\\Program Files (x86)\\Rockstar Games\\GTA Vice City\\data\\default.ide";
const std::wstring kCopy =
    L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Rockstar Games\\GTA Vice "
    L"City\\data\\default.ide";

// A system as Windows sets it up by default. enable_lua and enable_virtualization are not set
// here, which stands for values missing from the registry and counts as on.
Virtualization windows() {
    Virtualization v;
    v.system_drive = L"C:";
    // The roots have no backslash at their end. A match must therefore end at a separator in the
    // file's path, or `C:\Program FilesX` would pass for a folder below `C:\Program Files`.
    v.redirected_roots = {L"C:\\Program Files", L"C:\\Program Files (x86)", L"C:\\ProgramData",
                          L"C:\\Windows"};
    v.local_app_data = L"C:\\Users\\p\\AppData\\Local";
    return v;
}

// Where the copy lies: each input of the place from the retail default (Program Files (x86) on
// the system drive).
TEST(VirtualStore, CopysPlace) {
    struct Case {
        const char* what;
        std::wstring file;
        Virtualization system;
        std::wstring copy;
    };
    // Changes a fresh copy of windows(), so each case differs from the default in what it names
    // and no change carries over.
    const auto with = [](auto change) {
        Virtualization v = windows();
        change(v);
        return v;
    };
    // An empty copy means that Windows keeps none for this file. Roots are matched without regard
    // to letter case, but the copy's path keeps the file's own letters: `c:\WINDOWS` gives
    // `VirtualStore\WINDOWS`. A root counts only on the system drive, so adding one on D: to a
    // system on C: changes nothing.
    const Case cases[] = {
        {"the retail default", kIde, windows(), kCopy},
        {"a folder outside the roots", L"C:\\Games\\vc\\data\\default.ide", windows(), L""},
        {"a root's name as a prefix of the folder's", L"C:\\Program FilesX\\vc\\data\\default.ide",
         windows(), L""},
        {"another drive", L"D:\\Program Files (x86)\\vc\\data\\default.ide", windows(), L""},
        {"ProgramData", L"C:\\ProgramData\\vc\\a.ide", windows(),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\ProgramData\\vc\\a.ide"},
        {"the 64-bit Program Files", L"C:\\Program Files\\vc\\a.ide", windows(),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Program Files\\vc\\a.ide"},
        {"Windows, letters in another case", L"c:\\WINDOWS\\vc\\a.ide", windows(),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\WINDOWS\\vc\\a.ide"},
        {"a system on D:", L"D:\\Program Files (x86)\\vc\\a.ide", with([](auto& v) {
             // Drive and roots move together, while the application data stays on C:. The copy is
             // therefore on C: too, and `D:` is dropped from its path just as `C:` would be.
             v.system_drive = L"D:";
             v.redirected_roots = {L"D:\\Program Files (x86)"};
         }),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Program Files (x86)\\vc\\a.ide"},
        {"a root off the system drive", L"D:\\Program Files (x86)\\vc\\a.ide",
         with([](auto& v) { v.redirected_roots.push_back(L"D:\\Program Files (x86)"); }), L""},
        {"no roots known", kIde, with([](auto& v) { v.redirected_roots.clear(); }), L""},
        {"no local application data known", kIde, with([](auto& v) { v.local_app_data.clear(); }),
         L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(patcher::virtual_store_path(c.file, c.system)), utf8(c.copy)) << c.what;
    }
}

// Gives the answer as words, so that a failed comparison prints them and not a bare enum value.
std::string name(patcher::GameReads reads) {
    switch (reads) {
        case patcher::GameReads::Folder: return "the folder's file";
        case patcher::GameReads::Copy: return "the copy";
        case patcher::GameReads::Unsure: return "unsure";
    }
    // Reached only by a value that is none of the three; the switch has no default.
    return "?";
}

// Which file the game reads: each fact from the case that redirects (a 32-bit game with no
// level in its manifest, UAC and virtualization on by their absence), and each fact the trainer
// can't be sure of, alone and beside one that settles it.
TEST(VirtualStore, WhichFileTheGameReads) {
    using enum patcher::GameReads;
    struct Case {
        const char* what;
        GameExe exe;
        Virtualization system;
        patcher::GameReads reads;
    };
    // The case all others start from: each fact here allows redirection. A change to any one of
    // them is enough to make the game read the folder's file.
    const GameExe legacy{.x86 = true, .asks_level = false, .as_admin = false};
    const auto exe = [&](auto change) {
        GameExe e = legacy;
        change(e);
        return e;
    };
    const auto with = [](auto change) {
        Virtualization v = windows();
        change(v);
        return v;
    };
    // One fact that rules redirection out settles the answer as Folder, even if the others are
    // unknown: an executable that can't be read but is marked RUNASADMIN reads the folder's file.
    // Unsure is left for when nothing rules it out and something is unknown, and Copy needs every
    // fact known and in favour. A field left out of a GameExe here stands for an unknown one.
    const Case cases[] = {
        {"the retail default", legacy, windows(), Copy},
        {"a 64-bit game", exe([](auto& e) { e.x86 = false; }), windows(), Folder},
        {"a manifest that asks a level", exe([](auto& e) { e.asks_level = true; }), windows(),
         Folder},
        {"RUNASADMIN", exe([](auto& e) { e.as_admin = true; }), windows(), Folder},
        {"EnableLUA 0", legacy, with([](auto& v) { v.enable_lua = 0; }), Folder},
        {"EnableLUA 1", legacy, with([](auto& v) { v.enable_lua = 1; }), Copy},
        {"EnableVirtualization 0", legacy, with([](auto& v) { v.enable_virtualization = 0; }),
         Folder},
        {"EnableVirtualization 1", legacy, with([](auto& v) { v.enable_virtualization = 1; }),
         Copy},
        {"an executable that can't be read",
         exe([](auto& e) { e.x86 = e.asks_level = std::nullopt; }), windows(), Unsure},
        {"a machine unknown", exe([](auto& e) { e.x86 = std::nullopt; }), windows(), Unsure},
        {"a manifest unknown", exe([](auto& e) { e.asks_level = std::nullopt; }), windows(),
         Unsure},
        {"RUNASADMIN where Windows may not look", exe([](auto& e) { e.as_admin = std::nullopt; }),
         windows(), Unsure},
        {"an executable that can't be read, RUNASADMIN", GameExe{.as_admin = true}, windows(),
         Folder},
        {"a 64-bit game, RUNASADMIN where Windows may not look",
         GameExe{.x86 = false, .asks_level = false}, windows(), Folder},
        {"an executable that can't be read, EnableLUA 0", GameExe{.as_admin = false},
         with([](auto& v) { v.enable_lua = 0; }), Folder},
        {"an executable that can't be read, EnableVirtualization 0", GameExe{.as_admin = false},
         with([](auto& v) { v.enable_virtualization = 0; }), Folder},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(name(patcher::game_reads(c.exe, c.system)), name(c.reads)) << c.what;
    }
}

TEST(VirtualStore, RunAsAdminLayer) {
    // The layers are a list of words separated by spaces. RUNASADMIN may stand anywhere in it and
    // in any letter case, but must be a whole word, so RUNASADMINX does not count. An empty list
    // has no layer.
    EXPECT_TRUE(patcher::layers_run_as_admin(L"~ RUNASADMIN"));
    EXPECT_TRUE(patcher::layers_run_as_admin(L"WIN98 runasadmin HIGHDPIAWARE"));
    EXPECT_TRUE(patcher::layers_run_as_admin(L"RUNASADMIN"));
    EXPECT_FALSE(patcher::layers_run_as_admin(L"~ WIN98 HIGHDPIAWARE"));
    EXPECT_FALSE(patcher::layers_run_as_admin(L"~ RUNASADMINX"));
    EXPECT_FALSE(patcher::layers_run_as_admin(L""));
}

}  // namespace
