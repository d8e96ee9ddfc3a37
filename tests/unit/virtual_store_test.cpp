// Where Windows shows the game a VirtualStore copy: the rule over each of its inputs.
#include "patcher/virtual_store.h"

#include <gtest/gtest.h>

#include <string>

#include "utf8.h"

namespace {

using patcher::GameExe;
using patcher::Virtualization;
using support::utf8;

const std::wstring kIde =
    L"C:\\Program Files (x86)\\Rockstar Games\\GTA Vice City\\data\\default.ide";
const std::wstring kCopy =
    L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Program Files (x86)\\Rockstar Games\\GTA Vice "
    L"City\\data\\default.ide";

Virtualization windows() {
    Virtualization v;
    v.system_drive = L"C:";
    v.redirected_roots = {L"C:\\Program Files", L"C:\\Program Files (x86)", L"C:\\ProgramData",
                          L"C:\\Windows"};
    v.local_app_data = L"C:\\Users\\p\\AppData\\Local";
    return v;
}

// Each input of the rule from the case that redirects (a 32-bit game with no level in its
// manifest under Program Files (x86), UAC and virtualization on by their absence).
TEST(VirtualStore, EachInputDecides) {
    struct Case {
        const char* what;
        std::wstring file;
        GameExe exe;
        Virtualization system;
        std::wstring copy;
    };
    const GameExe legacy{.x86 = true};
    const auto with = [](auto change) {
        Virtualization v = windows();
        change(v);
        return v;
    };
    const Case cases[] = {
        {"the retail default", kIde, legacy, windows(), kCopy},
        {"a 64-bit game", kIde, GameExe{}, windows(), L""},
        {"a manifest that asks a level", kIde, {.x86 = true, .asks_level = true}, windows(), L""},
        {"RUNASADMIN", kIde, {.x86 = true, .as_admin = true}, windows(), L""},
        {"EnableLUA 0", kIde, legacy, with([](auto& v) { v.enable_lua = 0; }), L""},
        {"EnableLUA 1", kIde, legacy, with([](auto& v) { v.enable_lua = 1; }), kCopy},
        {"EnableVirtualization 0", kIde, legacy, with([](auto& v) { v.enable_virtualization = 0; }),
         L""},
        {"EnableVirtualization 1", kIde, legacy, with([](auto& v) { v.enable_virtualization = 1; }),
         kCopy},
        {"a folder outside the roots", L"C:\\Games\\vc\\data\\default.ide", legacy, windows(), L""},
        {"a root's name as a prefix of the folder's", L"C:\\Program FilesX\\vc\\data\\default.ide",
         legacy, windows(), L""},
        {"another drive", L"D:\\Program Files (x86)\\vc\\data\\default.ide", legacy, windows(),
         L""},
        {"ProgramData", L"C:\\ProgramData\\vc\\a.ide", legacy, windows(),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\ProgramData\\vc\\a.ide"},
        {"the 64-bit Program Files", L"C:\\Program Files\\vc\\a.ide", legacy, windows(),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Program Files\\vc\\a.ide"},
        {"Windows, letters in another case", L"c:\\WINDOWS\\vc\\a.ide", legacy, windows(),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\WINDOWS\\vc\\a.ide"},
        {"roots and folder ending in a separator", kIde, legacy, with([](auto& v) {
             for (auto& r : v.redirected_roots) r += L"\\";
             v.local_app_data += L"\\";
         }),
         kCopy},
        {"a system on D:", L"D:\\Program Files (x86)\\vc\\a.ide", legacy, with([](auto& v) {
             v.system_drive = L"D:";
             v.redirected_roots = {L"D:\\Program Files (x86)"};
         }),
         L"C:\\Users\\p\\AppData\\Local\\VirtualStore\\Program Files (x86)\\vc\\a.ide"},
        {"a root off the system drive", L"D:\\Program Files (x86)\\vc\\a.ide", legacy,
         with([](auto& v) { v.redirected_roots.push_back(L"D:\\Program Files (x86)"); }), L""},
        {"no roots known", kIde, legacy, with([](auto& v) { v.redirected_roots.clear(); }), L""},
        {"no local application data known", kIde, legacy,
         with([](auto& v) { v.local_app_data.clear(); }), L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8(patcher::virtual_store_copy(c.file, c.exe, c.system)), utf8(c.copy))
            << c.what;
    }
}

TEST(VirtualStore, RunAsAdminLayer) {
    EXPECT_TRUE(patcher::layers_run_as_admin(L"~ RUNASADMIN"));
    EXPECT_TRUE(patcher::layers_run_as_admin(L"WIN98 runasadmin HIGHDPIAWARE"));
    EXPECT_TRUE(patcher::layers_run_as_admin(L"RUNASADMIN"));
    EXPECT_FALSE(patcher::layers_run_as_admin(L"~ WIN98 HIGHDPIAWARE"));
    EXPECT_FALSE(patcher::layers_run_as_admin(L"~ RUNASADMINX"));
    EXPECT_FALSE(patcher::layers_run_as_admin(L""));
}

}  // namespace
