// The model definition rewrite, bytes in and bytes out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "patcher/definition.h"

namespace {

using patcher::rewrite_definition;
using patcher::Version;

std::string read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

// A definition file in the game's layout (CR LF line ends, sections, a ped named like a car,
// comments, trailing blanks) and the same file as the plane button must leave it.
const std::string kTank = read_all(DEFINITION_FIXTURES "/tank.ide");
const std::string kPlane = read_all(DEFINITION_FIXTURES "/plane.ide");

// The expectation itself: the two fixtures differ in the first field of the cars section's
// hunter and rhino lines, and nowhere else.
TEST(Fixtures, DifferOnlyInTheTwoIds) {
    ASSERT_FALSE(kTank.empty());
    ASSERT_EQ(kPlane.size(), kTank.size());
    const auto tank = lines_of(kTank);
    const auto plane = lines_of(kPlane);
    ASSERT_EQ(plane.size(), tank.size());
    // Every line ends in CR LF: no stray LF or CR inside a line.
    for (const auto& l : tank) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    int changed = 0;
    for (std::size_t i = 0; i < tank.size(); ++i) {
        if (plane[i] == tank[i]) continue;
        ++changed;
        EXPECT_EQ(plane[i].substr(3), tank[i].substr(3)) << "line " << i + 1;
        const std::string ids = tank[i].substr(0, 3) + plane[i].substr(0, 3);
        EXPECT_TRUE(ids == "155162" || ids == "162155") << "line " << i + 1;
    }
    EXPECT_EQ(changed, 2);
}

TEST(Rewrite, TurnsEachVersionIntoTheOther) {
    EXPECT_EQ(rewrite_definition(kTank, Version::Plane), kPlane);
    EXPECT_EQ(rewrite_definition(kPlane, Version::Tank), kTank);
    // Twice the same button is once.
    EXPECT_EQ(rewrite_definition(kPlane, Version::Plane), kPlane);
    EXPECT_EQ(rewrite_definition(kTank, Version::Tank), kTank);
}

// A file someone has changed elsewhere keeps every byte but the two ids.
TEST(Rewrite, KeepsEveryOtherByteOfAModdedFile) {
    struct Case {
        const char* what;
        std::string file;
        std::string plane;
    };
    const std::string other = "peds\r\n0, hunter, x\r\nend\r\n";  // a ped called hunter: not ours
    const Case cases[] = {
        {"other lines and spacing",
         other + "cars\r\n# c\r\n\r\n130, landstal ,x\r\n  155 ,\thunter , mod\r\n162,rhino,y, "
                 "z\t\r\nend\r\n",
         other + "cars\r\n# c\r\n\r\n130, landstal ,x\r\n  162 ,\thunter , mod\r\n155,rhino,y, "
                 "z\t\r\nend\r\n"},
        {"LF line ends, no final line end, upper case", "CARS\n162, RHINO, r\n155, Hunter, h",
         "CARS\n155, RHINO, r\n162, Hunter, h"},
        {"a leading zero", "cars\n0155, hunter\n162, rhino\nend\n",
         "cars\n162, hunter\n155, rhino\nend\n"},
        {"bytes that are not ASCII", "cars\n155, hunter, \xb7\xc9\xbb\xfa\n162, rhino\nend\n",
         "cars\n162, hunter, \xb7\xc9\xbb\xfa\n155, rhino\nend\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite_definition(c.file, Version::Plane), c.plane) << c.what;
        // And back: the tank version of the result is the file as it was, but for a leading zero.
        if (c.file.find("0155") == std::string::npos) {
            EXPECT_EQ(rewrite_definition(c.plane, Version::Tank), c.file) << c.what;
        }
    }
}

TEST(Rewrite, LeavesAFileItCannotRecogniseAlone) {
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"empty", ""},
        {"not a definition file", "MZ\x90\x00\x03 binary"},
        {"no cars section", "peds\n155, hunter\n162, rhino\nend\n"},
        {"outside the cars section", "cars\nend\n155, hunter\n162, rhino\n"},
        {"no rhino", "cars\n155, hunter\nend\n"},
        {"no hunter", "cars\n162, rhino\nend\n"},
        {"hunter commented out", "cars\n#155, hunter\n162, rhino\nend\n"},
        {"two hunters", "cars\n155, hunter\n155, hunter\n162, rhino\nend\n"},
        {"the same id twice", "cars\n155, hunter\n155, rhino\nend\n"},
        {"other ids", "cars\n140, hunter\n162, rhino\nend\n"},
        {"an id that is no number", "cars\nx155, hunter\n162, rhino\nend\n"},
        {"a huge id", "cars\n99999999999155, hunter\n162, rhino\nend\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite_definition(c.file, Version::Plane), std::nullopt) << c.what;
        EXPECT_EQ(rewrite_definition(c.file, Version::Tank), std::nullopt) << c.what;
    }
}

}  // namespace
