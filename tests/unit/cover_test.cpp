// Whether the windows in front cover the main window whole: one over it all, several that leave
// nothing or leave a gap, the kinds that let it show through; and the bookkeeping of what the
// watch follows.
#include "runtime/cover.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using rt::detail::cover_of;
using rt::detail::follow_only;
using rt::detail::FrontWindow;
using rt::detail::ScreenRect;

// The trainer's window at 96 DPI, somewhere on a 1024 x 768 screen.
constexpr ScreenRect kMain{100, 100, 473, 431};
constexpr ScreenRect kScreen{0, 0, 1024, 768};

FrontWindow window(ScreenRect r, std::uint32_t process = 7, std::uint32_t thread = 70) {
    FrontWindow w;
    w.rect = r;
    w.process = process;
    w.thread = thread;
    return w;
}

FrontWindow with(FrontWindow w, bool FrontWindow::*kind) {
    w.*kind = true;
    return w;
}

FrontWindow hidden(FrontWindow w) {
    w.visible = false;
    return w;
}

TEST(Cover, TheMainWindowLessTheWindowsInFront) {
    struct Case {
        const char* what;
        std::vector<FrontWindow> in_front;
        bool whole;
    };
    const ScreenRect left_half{0, 0, 287, 768}, right_half{287, 0, 1024, 768};
    const Case cases[] = {
        {"nothing in front", {}, false},
        {"a full-screen window", {window(kScreen)}, true},
        {"a window the main window's size, in its place", {window(kMain)}, true},
        {"a window over half of it", {window(left_half)}, false},
        {"two halves together", {window(left_half), window(right_half)}, true},
        {"two halves, the second in front", {window(right_half), window(left_half)}, true},
        {"two that leave a gap of one pixel between them",
         {window({0, 0, 286, 768}), window({287, 0, 1024, 768})},
         false},
        {"two that leave a strip at the bottom",
         {window({0, 0, 287, 430}), window({287, 0, 1024, 430})},
         false},
        {"four quarters around its middle",
         {window({0, 0, 286, 265}), window({286, 0, 1024, 265}), window({0, 265, 286, 768}),
          window({286, 265, 1024, 768})},
         true},
        {"a window beside it, touching its edge", {window({473, 0, 1024, 768})}, false},
        {"a full-screen window elsewhere on a second screen",
         {window({1024, 0, 2048, 768})},
         false},
        {"a window of no size", {window({0, 0, 0, 0})}, false},
        {"hidden", {hidden(window(kScreen))}, false},
        {"minimised", {with(window(kScreen), &FrontWindow::minimised)}, false},
        {"layered (an overlay)", {with(window(kScreen), &FrontWindow::layered)}, false},
        {"click-through", {with(window(kScreen), &FrontWindow::click_through)}, false},
        {"layered and click-through",
         {with(with(window(kScreen), &FrontWindow::layered), &FrontWindow::click_through)},
         false},
        {"cloaked (another virtual desktop)",
         {with(window(kScreen), &FrontWindow::cloaked)},
         false},
        {"an overlay in front of a full-screen game",
         {with(window(kScreen), &FrontWindow::layered), window(kScreen)},
         true},
        {"one half, and a minimised window over the other",
         {window(left_half), with(window(right_half), &FrontWindow::minimised)},
         false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cover_of(kMain, c.in_front).whole, c.whole) << c.what;
    }
}

TEST(Cover, AMainWindowOfNoSizeIsNeverCovered) {
    EXPECT_FALSE(cover_of({100, 100, 100, 431}, std::vector{window(kScreen)}).whole);
}

// Whose windows hide a part of it, each once, nearest first, up to the one that covered the last
// of it: those are the ones the watch follows.
TEST(Cover, NamesWhoseWindowsHideAPartOfIt) {
    const std::vector<FrontWindow> in_front = {
        window({0, 0, 287, 768}, 3, 30),
        with(window(kScreen, 4, 40), &FrontWindow::layered),
        window({600, 0, 1024, 768}, 5, 50),  // beside the main window: hides none of it
        window({0, 0, 1024, 300}, 3, 31),
        window({287, 0, 1024, 768}, 6, 60),
        window(kScreen, 8, 80),  // behind the windows that covered it
    };
    const auto cover = cover_of(kMain, in_front);
    EXPECT_TRUE(cover.whole);
    EXPECT_EQ(cover.windows, (std::vector<std::size_t>{0, 3, 4}));
    EXPECT_EQ(cover.processes, (std::vector<std::uint32_t>{3, 6}));
    EXPECT_EQ(cover.threads, (std::vector<std::uint32_t>{30, 31, 60}));
}

// A screen of many small windows side by side, none overlapping, each covering a cell of a grid
// over the main window: covered, however the pieces fall, until a cell is missing.
TEST(Cover, AGridOfSmallWindows) {
    std::vector<FrontWindow> grid;
    for (long y = 100; y < 431; y += 30) {
        for (long x = 100; x < 473; x += 40) grid.push_back(window({x, y, x + 40, y + 30}));
    }
    EXPECT_TRUE(cover_of(kMain, grid).whole);
    grid.erase(grid.begin() + static_cast<long>(grid.size() / 2));
    EXPECT_FALSE(cover_of(kMain, grid).whole);
}

// What the watch follows: one item per wanted id; an item no longer wanted is let go, one that
// can't be made is left out (and asked for again next time).
TEST(FollowOnly, KeepsOneItemPerWantedIdAndLetsTheRestGo) {
    struct Item {
        std::uint32_t id;
        std::string made_as;
    };
    std::vector<Item> followed;
    std::vector<std::uint32_t> asked;
    int round = 0;
    const auto make = [&](std::uint32_t id) -> std::optional<Item> {
        asked.push_back(id);
        if (id == 9) return std::nullopt;  // a thread that can't be opened
        return Item{id, "round " + std::to_string(round)};
    };
    const auto ids = [&] {
        std::vector<std::uint32_t> out;
        for (const Item& i : followed) out.push_back(i.id);
        return out;
    };

    round = 1;
    follow_only(followed, std::vector<std::uint32_t>{1, 2, 9, 2}, make);
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{1, 2, 9}));

    round = 2;
    asked.clear();
    follow_only(followed, std::vector<std::uint32_t>{2, 3, 9}, make);
    EXPECT_EQ(ids(), (std::vector<std::uint32_t>{2, 3}));
    EXPECT_EQ(asked, (std::vector<std::uint32_t>{3, 9})) << "2 is followed already";
    EXPECT_EQ(followed[0].made_as, "round 1") << "a kept item is the one made first";

    follow_only(followed, std::vector<std::uint32_t>{}, make);
    EXPECT_TRUE(followed.empty());
}

}  // namespace
