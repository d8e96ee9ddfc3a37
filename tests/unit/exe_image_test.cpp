// The game executable's machine and manifest, read from its bytes.
#include "patcher/exe_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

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
