// The game search over an in-memory folder tree: its order, its attribute rules, its stops.
#include "patcher/walk.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "utf8.h"

namespace {

using patcher::Entry;
using patcher::find_first;

constexpr std::uint32_t kNormal = 0x80;
constexpr std::uint32_t kHidden = 0x02;
constexpr std::uint32_t kSystem = 0x04;
constexpr std::uint32_t kFile = patcher::kArchive;
constexpr std::uint32_t kDir = patcher::kDirectory;
constexpr std::uint32_t kLink = patcher::kDirectory | patcher::kReparsePoint;

// Folders by path ("C:\A\"), each with its entries in listing order; records what is listed.
class MemoryFolders final : public patcher::Folders {
  public:
    std::map<std::wstring, std::vector<Entry>> tree;
    std::vector<std::wstring> listed;

    bool list(const std::wstring& folder, std::vector<Entry>& entries) override {
        listed.push_back(folder);
        const auto it = tree.find(folder);
        if (it == tree.end()) return false;
        entries = it->second;
        return true;
    }
};

// Records the walk as the user would see it: "pump" for each event pump, then entry paths.
class Recorder final : public patcher::WalkObserver {
  public:
    std::vector<std::wstring> seen;
    int pumps_left = 1 << 30;

    void examined(const std::wstring& folder, const std::wstring& name) override {
        seen.push_back(folder + name);
    }
    bool keep_going() override {
        seen.push_back(L"pump");
        return --pumps_left >= 0;
    }
};

struct Walk {
    MemoryFolders folders;
    Recorder recorder;
    std::wstring drive = L"C:";

    patcher::WalkResult run(std::wstring_view name = L"gta-vc.exe") {
        return find_first(drive, name, folders, recorder);
    }
    patcher::WalkResult beside(std::wstring_view start) {
        return patcher::find_in_places(drive, patcher::folder_and_parents(start), L"gta-vc.exe",
                                       folders, recorder);
    }
};

TEST(Walk, FilesBeforeSubfoldersDepthFirstInListingOrder) {
    Walk w;
    w.folders.tree = {
        {L"C:\\", {{L"A", kDir}, {L"x.txt", kFile}, {L"B", kDir}}},
        {L"C:\\A\\", {{L".", kDir}, {L"..", kDir}, {L"A1", kDir}, {L"a.txt", kFile}}},
        {L"C:\\A\\A1\\", {{L".", kDir}, {L"..", kDir}, {L"deep.txt", kFile}}},
        {L"C:\\B\\", {{L".", kDir}, {L"..", kDir}, {L"gta-vc.exe", kFile}}},
    };
    const auto result = w.run();
    EXPECT_TEXT_EQ(result.match, L"C:\\B\\gta-vc.exe");
    EXPECT_FALSE(result.stopped);
    // The first entry of a folder is examined even when it is a folder ("A", "."), as the
    // listing that finds files has always let it through.
    const std::vector<std::wstring> expected = {L"pump", L"C:\\A",        L"C:\\x.txt",
                                                L"pump", L"C:\\A\\.",     L"C:\\A\\a.txt",
                                                L"pump", L"C:\\A\\A1\\.", L"C:\\A\\A1\\deep.txt",
                                                L"pump", L"C:\\B\\.",     L"C:\\B\\gta-vc.exe"};
    EXPECT_TEXT_EQ(w.recorder.seen, expected);
    // Each folder is listed exactly once.
    const std::vector<std::wstring> listed = {L"C:\\", L"C:\\A\\", L"C:\\A\\A1\\", L"C:\\B\\"};
    EXPECT_TEXT_EQ(w.folders.listed, listed);
}

TEST(Walk, FirstMatchWins) {
    struct Case {
        const char* what;
        std::map<std::wstring, std::vector<Entry>> tree;
        std::wstring match;
    };
    const Case cases[] = {
        {"a folder's own files before its subfolders",
         {{L"C:\\", {{L"A", kDir}}},
          {L"C:\\A\\", {{L".", kDir}, {L"B", kDir}, {L"gta-vc.exe", kFile}}},
          {L"C:\\A\\B\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}}},
         L"C:\\A\\gta-vc.exe"},
        {"of two sibling folders, the one listed first",
         {{L"C:\\", {{L"Z", kDir}, {L"A", kDir}}},
          {L"C:\\A\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
          {L"C:\\Z\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}}},
         L"C:\\Z\\gta-vc.exe"},
        {"in the drive's root", {{L"C:\\", {{L"gta-vc.exe", kFile}}}}, L"C:\\gta-vc.exe"},
        {"only the exact name",
         {{L"C:\\", {{L"x", kFile}, {L"GTA-VC.EXE", kFile}, {L"gta-vc.exe.bak", kFile}}}},
         L""},
        {"a root that can't be listed", {}, L""},
    };
    for (const auto& c : cases) {
        Walk w;
        w.folders.tree = c.tree;
        EXPECT_TEXT_EQ(w.run().match, c.match) << c.what;
    }
}

// The first entry examined in a folder is the first one that is read-only, archive or a folder;
// after it, every entry that is not a folder.
TEST(Walk, AttributeRulesOfTheFilePhase) {
    struct Case {
        const char* what;
        std::vector<Entry> root;
        bool found;
    };
    const Case cases[] = {
        {"a plain file listed first is skipped", {{L"gta-vc.exe", kNormal}}, false},
        {"the same file after another entry is examined",
         {{L"a.txt", kFile}, {L"gta-vc.exe", kNormal}},
         true},
        {"hidden and system files first are skipped",
         {{L"h", kHidden}, {L"gta-vc.exe", kSystem}},
         false},
        {"a hidden file after another entry is examined",
         {{L"a.txt", kFile}, {L"gta-vc.exe", kHidden | kSystem}},
         true},
        {"a read-only file first is examined", {{L"gta-vc.exe", patcher::kReadOnly}}, true},
        {"a file with no attributes at all is skipped first", {{L"gta-vc.exe", 0}}, false},
        {"skipped entries before the first examined one",
         {{L"n", kNormal}, {L"gta-vc.exe", kFile}},
         true},
        {"a folder of that name listed first counts", {{L"gta-vc.exe", kDir}}, true},
        {"a folder of that name later is no file", {{L"a", kFile}, {L"gta-vc.exe", kDir}}, false},
    };
    for (const auto& c : cases) {
        Walk w;
        w.folders.tree = {{L"C:\\", c.root}};
        EXPECT_EQ(w.run().match.empty(), !c.found) << c.what;
    }
}

TEST(Walk, EntersEveryRealFolderAndNoLink) {
    Walk w;
    w.folders.tree = {
        {L"C:\\",
         {{L"link", kLink}, {L"hidden", kDir | kHidden}, {L"sys", kDir | kSystem}, {L"f", kFile}}},
        {L"C:\\hidden\\", {{L".", kDir}}},
        {L"C:\\sys\\", {{L".", kDir}}},
        // Whatever a link leads to is never listed, also when it leads back up (a loop).
        {L"C:\\link\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
    };
    EXPECT_TEXT_EQ(w.run().match, L"");
    const std::vector<std::wstring> listed = {L"C:\\", L"C:\\hidden\\", L"C:\\sys\\"};
    EXPECT_TEXT_EQ(w.folders.listed, listed);
}

TEST(Walk, UnlistableFolderCountsAsEmpty) {
    Walk w;
    w.folders.tree = {
        {L"C:\\", {{L"denied", kDir}, {L"ok", kDir}}},
        {L"C:\\ok\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
    };
    EXPECT_TEXT_EQ(w.run().match, L"C:\\ok\\gta-vc.exe");
}

TEST(Walk, StopsAtThePumpThatSaysSo) {
    Walk w;
    w.folders.tree = {
        {L"C:\\", {{L"A", kDir}, {L"B", kDir}}},
        {L"C:\\A\\", {{L".", kDir}}},
        {L"C:\\B\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
    };
    w.recorder.pumps_left = 2;  // the third pump, before C:\B\ is listed, says stop
    const auto result = w.run();
    EXPECT_TRUE(result.stopped);
    EXPECT_TEXT_EQ(result.match, L"");
    const std::vector<std::wstring> listed = {L"C:\\", L"C:\\A\\"};
    EXPECT_TEXT_EQ(w.folders.listed, listed);
}

// Deeper than a recursive walk would survive: C:\d\d\...\d\, 8,000 levels.
class ChainOfFolders final : public patcher::Folders {
  public:
    bool list(const std::wstring& folder, std::vector<Entry>& entries) override {
        entries = {{L".", kDir}};
        entries.push_back(folder.size() < 16000 ? Entry{L"d", kDir} : Entry{L"gta-vc.exe", kFile});
        return true;
    }
};

TEST(Walk, DeepTreeNeedsNoDeepStack) {
    ChainOfFolders folders;
    struct : patcher::WalkObserver {
        void examined(const std::wstring&, const std::wstring&) override {}
        bool keep_going() override { return true; }
    } recorder;
    std::wstring drive = L"C:";
    const auto result = find_first(drive, L"gta-vc.exe", folders, recorder);
    EXPECT_EQ(result.match.size(), 16001u + 10u);
}

// The look beside the trainer: its folder, then each parent up to the drive's root, nearest
// first, each listed once and nothing else; the walk's name and attribute rules.
TEST(Beside, NearestFolderOnTheWayUpThatHoldsTheGame) {
    const std::map<std::wstring, std::vector<Entry>> tree = {
        {L"C:\\", {{L"A", kDir}, {L"B", kDir}, {L"gta-vc.exe", kFile}}},
        {L"C:\\A\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
        {L"C:\\B\\", {{L".", kDir}, {L"gta-vc.exe", kFile}, {L"tools", kDir}}},
        {L"C:\\B\\tools\\", {{L".", kDir}, {L"GTA-VC.EXE", kFile}, {L"sub", kDir}}},
        {L"C:\\B\\tools\\sub\\", {{L".", kDir}, {L"vctrainer.exe", kFile}}},
        {L"C:\\B\\plain\\", {{L"gta-vc.exe", kNormal}}},
        {L"C:\\B\\odd\\", {{L".", kDir}, {L"gta-vc.exe", kDir}}},
        {L"C:\\x\\", {{L".", kDir}}},
    };
    struct Case {
        const char* what;
        std::wstring start;
        std::wstring match;
        std::vector<std::wstring> listed;
    };
    const Case cases[] = {
        {"in the game's folder", L"C:\\B\\", L"C:\\B\\gta-vc.exe", {L"C:\\B\\"}},
        {"two levels below it, past a name in other case",
         L"C:\\B\\tools\\sub\\",
         L"C:\\B\\gta-vc.exe",
         {L"C:\\B\\tools\\sub\\", L"C:\\B\\tools\\", L"C:\\B\\"}},
        {"up to the drive's root", L"C:\\x\\", L"C:\\gta-vc.exe", {L"C:\\x\\", L"C:\\"}},
        {"a folder that can't be listed is passed",
         L"C:\\x\\gone\\",
         L"C:\\gta-vc.exe",
         {L"C:\\x\\gone\\", L"C:\\x\\", L"C:\\"}},
        {"a plain file listed first is passed over, as by the walk",
         L"C:\\B\\plain\\",
         L"C:\\B\\gta-vc.exe",
         {L"C:\\B\\plain\\", L"C:\\B\\"}},
        {"a later folder of that name is no file",
         L"C:\\B\\odd\\",
         L"C:\\B\\gta-vc.exe",
         {L"C:\\B\\odd\\", L"C:\\B\\"}},
        {"the drive letter named as the walk names it",
         L"c:\\B\\",
         L"C:\\B\\gta-vc.exe",
         {L"C:\\B\\"}},
        {"a folder on another drive", L"D:\\B\\", L"", {}},
        {"no folder", L"", L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Walk w;
        w.folders.tree = tree;
        const auto result = w.beside(c.start);
        EXPECT_TEXT_EQ(result.match, c.match);
        EXPECT_FALSE(result.stopped);
        EXPECT_TEXT_EQ(w.folders.listed, c.listed);
    }
}

TEST(Beside, NoGameOnTheWayUpListsNothingElse) {
    Walk w;
    w.folders.tree = {
        {L"C:\\", {{L"A", kDir}, {L"B", kDir}}},
        {L"C:\\A\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
        {L"C:\\B\\", {{L".", kDir}, {L"vctrainer.exe", kFile}}},
    };
    EXPECT_TEXT_EQ(w.beside(L"C:\\B\\").match, L"");
    const std::vector<std::wstring> listed = {L"C:\\B\\", L"C:\\"};
    EXPECT_TEXT_EQ(w.folders.listed, listed);
}

// The progress label ends on the game found, as after a walk that finds it; the window's
// closing stops the look as it stops the walk.
TEST(Beside, ShowsWhatItExaminesAndStopsWhenTold) {
    Walk w;
    w.folders.tree = {
        {L"C:\\", {{L"B", kDir}}},
        {L"C:\\B\\", {{L".", kDir}, {L"data", kDir}, {L"gta-vc.exe", kFile}, {L"t", kDir}}},
        {L"C:\\B\\t\\", {{L".", kDir}, {L"vctrainer.exe", kFile}}},
    };
    EXPECT_TEXT_EQ(w.beside(L"C:\\B\\t\\").match, L"C:\\B\\gta-vc.exe");
    const std::vector<std::wstring> seen = {L"pump", L"C:\\B\\t\\.", L"C:\\B\\t\\vctrainer.exe",
                                            L"pump", L"C:\\B\\.",    L"C:\\B\\gta-vc.exe"};
    EXPECT_TEXT_EQ(w.recorder.seen, seen);

    Walk stopped;
    stopped.folders.tree = w.folders.tree;
    stopped.recorder.pumps_left = 1;  // the second pump, before C:\B\ is listed, says stop
    const auto result = stopped.beside(L"C:\\B\\t\\");
    EXPECT_TRUE(result.stopped);
    EXPECT_TEXT_EQ(result.match, L"");
    const std::vector<std::wstring> listed = {L"C:\\B\\t\\"};
    EXPECT_TEXT_EQ(stopped.folders.listed, listed);
}

// The stores' places: only the drive's own, in the order given, each listed once, the drive
// named as the walk names it; nothing else is listed, whether a place holds the game or not.
TEST(Places, OnlyTheDrivesOwnInTheirOrder) {
    Walk w;
    w.drive = L"E:";
    w.folders.tree = {
        {L"E:\\Steam\\steamapps\\common\\GTA\\", {{L".", kDir}, {L"readme.txt", kFile}}},
        {L"E:\\Games\\VC\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
        {L"E:\\Later\\", {{L".", kDir}, {L"gta-vc.exe", kFile}}},
    };
    const std::vector<std::wstring> places = {
        L"C:\\Games\\VC\\", L"e:\\Steam\\steamapps\\common\\GTA\\",
        L"E:\\Missing\\",   L"Z:\\home\\",
        L"e:\\Games\\VC\\", L"E:\\Later\\"};
    const auto result =
        patcher::find_in_places(w.drive, places, L"gta-vc.exe", w.folders, w.recorder);
    EXPECT_TEXT_EQ(result.match, L"E:\\Games\\VC\\gta-vc.exe");
    const std::vector<std::wstring> listed = {L"E:\\Steam\\steamapps\\common\\GTA\\",
                                              L"E:\\Missing\\", L"E:\\Games\\VC\\"};
    EXPECT_TEXT_EQ(w.folders.listed, listed);

    Walk none;
    none.folders.tree = w.folders.tree;
    EXPECT_TEXT_EQ(
        patcher::find_in_places(L"D:", places, L"gta-vc.exe", none.folders, none.recorder).match,
        L"");
    EXPECT_TRUE(none.folders.listed.empty());
}

}  // namespace
