// Where Windows shows the game a VirtualStore copy: the rule over each of its inputs, and the
// game executable's machine and manifest read from its bytes.
#include "patcher/virtual_store.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// Writes v into b at `at` as a little-endian number of `bytes` bytes.
void put_le(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
}

// A PE image as a linker lays it out: the headers, one section at file offset 0x200 holding
// the resource directory (type, name, language) with the manifest, unless manifest is empty.
std::string image(std::uint16_t machine, bool plus, const std::string& manifest) {
    std::string b(0x200, '\0');
    const auto put16 = [&](std::size_t at, std::uint32_t v) { put_le(b, at, v, 2); };
    const auto put32 = [&](std::size_t at, std::uint32_t v) { put_le(b, at, v, 4); };
    b[0] = 'M';
    b[1] = 'Z';
    put32(0x3c, 0x40);
    b.replace(0x40, 4, std::string("PE\0\0", 4));
    const std::size_t coff = 0x44, optional = coff + 20;
    const std::uint16_t optional_size = plus ? 240 : 224;
    put16(coff, machine);
    put16(coff + 2, 1);
    put16(coff + 16, optional_size);
    put16(optional, plus ? 0x20b : 0x10b);
    const std::size_t directories = optional + (plus ? 112 : 96);
    put32(directories - 4, 16);
    std::string section;  // from RVA 0x1000
    if (!manifest.empty()) {
        section.assign(0x58, '\0');
        const auto s16 = [&](std::size_t at, std::uint32_t v) { put_le(section, at, v, 2); };
        const auto s32 = [&](std::size_t at, std::uint32_t v) { put_le(section, at, v, 4); };
        s16(0x0e, 1);  // the types: one id, RT_MANIFEST
        s32(0x10, 24);
        s32(0x14, 0x80000018);
        s16(0x18 + 0x0e, 1);  // the names: id 1
        s32(0x18 + 0x10, 1);
        s32(0x18 + 0x14, 0x80000030);
        s16(0x30 + 0x0e, 1);  // the languages: 0x409, its data entry
        s32(0x30 + 0x10, 0x409);
        s32(0x30 + 0x14, 0x48);
        s32(0x48, 0x1058);
        s32(0x4c, static_cast<std::uint32_t>(manifest.size()));
        section += manifest;
        put32(directories + 16, 0x1000);
        put32(directories + 20, static_cast<std::uint32_t>(section.size()));
    }
    const std::size_t table = optional + optional_size;
    b.replace(table, 8, std::string(".rsrc\0\0\0", 8));
    put32(table + 8, static_cast<std::uint32_t>(section.size()));
    put32(table + 12, 0x1000);
    put32(table + 16, static_cast<std::uint32_t>(section.size()));
    put32(table + 20, 0x200);
    return b + section;
}

const std::string kAsInvoker =
    R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"><trustInfo )"
    R"(xmlns="urn:schemas-microsoft-com:asm.v3"><security><requestedPrivileges>)"
    R"(<requestedExecutionLevel level="asInvoker" uiAccess="false"/></requestedPrivileges>)"
    R"(</security></trustInfo></assembly>)";
const std::string kStylesOnly =
    R"(<assembly xmlns="urn:schemas-microsoft-com:asm.v1" manifestVersion="1.0"><dependency>)"
    R"(<dependentAssembly><assemblyIdentity type="win32" name="Microsoft.Windows.Common-Controls"/>)"
    R"(</dependentAssembly></dependency></assembly>)";

std::string utf16(const std::string& ascii) {
    std::string out;
    for (char c : ascii) out += {c, '\0'};
    return out;
}

TEST(ExeImage, MachineAndManifest) {
    struct Case {
        const char* what;
        std::string bytes;
        bool x86, asks_level;
    };
    const Case cases[] = {
        {"32-bit, no manifest", image(0x14c, false, ""), true, false},
        {"32-bit, asInvoker", image(0x14c, false, kAsInvoker), true, true},
        {"32-bit, a manifest without a level", image(0x14c, false, kStylesOnly), true, false},
        {"32-bit, asInvoker in UTF-16", image(0x14c, false, utf16(kAsInvoker)), true, true},
        {"64-bit, asInvoker", image(0x8664, true, kAsInvoker), false, true},
        {"64-bit, no manifest", image(0x8664, true, ""), false, false},
    };
    for (const Case& c : cases) {
        const auto read = patcher::read_exe_image(c.bytes);
        ASSERT_TRUE(read) << c.what;
        EXPECT_EQ(read->x86, c.x86) << c.what;
        EXPECT_EQ(read->asks_level, c.asks_level) << c.what;
    }
    EXPECT_FALSE(patcher::read_exe_image("MZ")) << "the trainer's stand-in games of other tests";
    EXPECT_FALSE(patcher::read_exe_image(""));
}

// Every offset is outside input: each cut of the image, and each byte of its headers and
// directory set to 0xff, is read without a read past its end (ASan says so) and without a
// level found where the manifest was cut away.
TEST(ExeImage, CutAndBrokenImagesAreReadSafely) {
    const std::string whole = image(0x14c, false, kAsInvoker);
    const std::size_t manifest_at = whole.size() - kAsInvoker.size();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        const std::string cut = whole.substr(0, n);
        const auto read = patcher::read_exe_image(cut);
        if (read && n < manifest_at) {
            EXPECT_FALSE(read->asks_level) << "cut at " << n;
        }
    }
    for (std::size_t at = 0; at < manifest_at; ++at) {
        std::string broken = whole;
        broken[at] = char(0xff);
        (void)patcher::read_exe_image(broken);
    }
}

}  // namespace
