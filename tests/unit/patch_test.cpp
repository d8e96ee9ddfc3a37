// The model definition rewrite, bytes in and bytes out, and the two embedded versions.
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

const std::string kTank = read_all(TANK_IDE_PATH);
const std::string kPlane = read_all(PLANE_IDE_PATH);

TEST(EmbeddedVersions, TankIsTheStockFileShape) {
    ASSERT_FALSE(kTank.empty());
    EXPECT_EQ(kTank.substr(kTank.size() - 2), "\r\n");
    const auto lines = lines_of(kTank);
    ASSERT_EQ(lines.size(), 374u);
    // Every line ends in CR LF: no stray LF or CR inside a line.
    for (const auto& l : lines) EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
    const std::pair<int, const char*> sections[] = {
        {11, "peds"}, {175, "end"},  {177, "cars"}, {291, "end"},  {302, "objs"},
        {316, "end"}, {318, "weap"}, {366, "end"},  {368, "hier"}, {374, "end"}};
    for (const auto& [line, keyword] : sections) EXPECT_EQ(lines[line - 1], keyword) << line;
    EXPECT_EQ(lines[206],
              "155, \thunter,\t\thunter, \tcar, \tHUNTER, \tHUNTER,\t\t \tnull,\tignore,\t\t10,\t7,"
              "\t0,\t\t256, 0.64");
    EXPECT_EQ(lines[213],
              "162, \trhino, \t\trhino, \t\tcar, \tRHINO, \t\tRHINO, \t\t\tnull,\tignore,\t\t10, "
              "\t7,\t0,\t\t255, 1.5");
}

TEST(EmbeddedVersions, PlaneDiffersOnlyInTheTwoIds) {
    ASSERT_EQ(kPlane.size(), kTank.size());
    const auto tank = lines_of(kTank);
    const auto plane = lines_of(kPlane);
    ASSERT_EQ(plane.size(), tank.size());
    for (std::size_t i = 0; i < tank.size(); ++i) {
        if (i == 206 || i == 213) continue;
        EXPECT_EQ(plane[i], tank[i]) << "line " << i + 1;
    }
    EXPECT_EQ(plane[206], "162" + tank[206].substr(3));
    EXPECT_EQ(plane[213], "155" + tank[213].substr(3));
}

TEST(Rewrite, TurnsEachEmbeddedVersionIntoTheOther) {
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
