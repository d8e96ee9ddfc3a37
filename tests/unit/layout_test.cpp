// The window template at a screen's DPI: edges that meet still meet, fonts keep their point size,
// and a component whose text needs more room gives way, at every DPI but 96.
#include "runtime/layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using rt::Kind;
using rt::detail::Box;
using rt::detail::Extent;
using rt::detail::font_height;
using rt::detail::layout;
using rt::detail::scale_box;

// 96 DPI and Windows' scales from 125 % to 250 %, with odd ones between.
constexpr int kDpis[] = {96, 100, 120, 144, 168, 192, 216, 240};

// Three components that share edges, at sizes that don't divide evenly at any of the scales: a
// button beside a label, and a label under both.
const rt::ComponentTemplate kMeeting[] = {
    {.kind = Kind::Button,
     .name = L"a",
     .parent = nullptr,
     .page = -1,
     .left = 7,
     .top = 5,
     .width = 33,
     .height = 17,
     .visible = true,
     .text = L"a"},
    {.kind = Kind::Label,
     .name = L"b",
     .parent = nullptr,
     .page = -1,
     .left = 40,
     .top = 5,
     .width = 31,
     .height = 17,
     .visible = true},
    {.kind = Kind::TransparentLabel,
     .name = L"c",
     .parent = nullptr,
     .page = -1,
     .left = 7,
     .top = 22,
     .width = 64,
     .height = 15,
     .visible = true},
};

TEST(Layout, EdgesThatMeetAt96DpiMeetAtEveryDpiAndEachLiesWithinHalfAPixel) {
    for (const int dpi : kDpis) {
        SCOPED_TRACE(dpi);
        const std::vector<Box> boxes = layout(kMeeting, dpi, nullptr);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[0].right, boxes[1].left);
        EXPECT_EQ(boxes[0].bottom, boxes[2].top);
        EXPECT_EQ(boxes[1].bottom, boxes[2].top);
        EXPECT_EQ(boxes[0].left, boxes[2].left);
        EXPECT_EQ(boxes[1].right, boxes[2].right);
        const double s = dpi / 96.0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const auto& t = kMeeting[i];
            EXPECT_LE(std::abs(boxes[i].left - t.left * s), 0.5) << i;
            EXPECT_LE(std::abs(boxes[i].top - t.top * s), 0.5) << i;
            EXPECT_LE(std::abs(boxes[i].right - (t.left + t.width) * s), 0.5) << i;
            EXPECT_LE(std::abs(boxes[i].bottom - (t.top + t.height) * s), 0.5) << i;
        }
    }
}

TEST(Layout, At96DpiEveryRectangleIsTheTemplatesOwnAndNothingIsMeasured) {
    int measured = 0;
    const auto boxes = layout(kMeeting, 96, [&](std::size_t, const Box&) {
        ++measured;
        return Extent{1000, 1000};
    });
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const auto& t = kMeeting[i];
        EXPECT_EQ(boxes[i], (Box{t.left, t.top, t.left + t.width, t.top + t.height})) << i;
    }
    EXPECT_EQ(measured, 0);
}

// Where a text needs more than its scaled rectangle, the button grows about its centre and the
// label downwards; where it needs less, nothing moves.
TEST(Layout, AComponentWhoseTextNeedsMoreRoomGivesWay) {
    for (const int dpi : kDpis) {
        if (dpi == 96) continue;
        SCOPED_TRACE(dpi);
        const auto plain = layout(kMeeting, dpi, nullptr);
        const auto grown = layout(kMeeting, dpi, [](std::size_t i, const Box& b) {
            return kMeeting[i].kind == Kind::Label ? Extent{}
                                                   : Extent{b.width() + 5, b.height() + 3};
        });
        const Box& button = grown[0];
        EXPECT_EQ(button.width(), plain[0].width() + 5);
        EXPECT_EQ(button.height(), plain[0].height() + 3);
        EXPECT_LE(std::abs((button.left + button.right) - (plain[0].left + plain[0].right)), 1);
        EXPECT_LE(std::abs((button.top + button.bottom) - (plain[0].top + plain[0].bottom)), 1);
        EXPECT_EQ(grown[1], plain[1]) << "needs nothing";
        EXPECT_EQ(grown[2].top, plain[2].top);
        EXPECT_EQ(grown[2].left, plain[2].left);
        EXPECT_EQ(grown[2].right, plain[2].right) << "a label's width is its own";
        EXPECT_EQ(grown[2].height(), plain[2].height() + 3);
    }
}

TEST(Layout, FontsKeepTheirPointSizeAtEveryDpi) {
    struct Case {
        int height, dpi, expected;
    };
    const Case cases[] = {
        // The GUI font, 8 points: 11 pixels at 96 DPI, 10.67 rounded.
        {-11, 96, -11},
        {-11, 120, -13},
        {-11, 144, -16},
        {-11, 192, -21},
        {-11, 240, -27},
        // The calligraphy, 42 points.
        {-56, 96, -56},
        {-56, 120, -70},
        {-56, 144, -84},
        {-56, 192, -112},
        // A cell height keeps its sign; 0 stays the face's own default.
        {12, 144, 18},
        {0, 192, 0},
        // No whole point size gives 2 pixels at 96 DPI: scaled as a length.
        {-2, 144, -3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font_height(c.height, c.dpi), c.expected) << c.height << " at " << c.dpi;
    }
}

// The GUI font as each system makes it, 8 points at its own DPI, is 8 points at every other: on
// Windows at 120 DPI it is 13 pixels, which by way of 96 DPI came out 10 pixels there.
TEST(Layout, TheSystemsFontKeepsItsPointSizeFromAnySystemDpi) {
    struct Case {
        int height, system, dpi, expected;
    };
    const Case cases[] = {
        {-13, 120, 96, -11},
        {-13, 120, 120, -13},
        {-13, 120, 144, -16},
        {-13, 120, 168, -19},
        {-13, 120, 192, -21},
        {-13, 120, 240, -27},
        // Wine makes it 11 pixels at 96 DPI scaled as a length: 14 at 120, 17 at 144 (8.5
        // points), 22 at 192, 28 at 240.
        {-14, 120, 96, -11},
        {-14, 120, 120, -13},
        {-14, 120, 192, -21},
        {-17, 144, 144, -16},
        {-17, 144, 96, -11},
        {-22, 192, 192, -21},
        {-28, 240, 240, -27},
        {-11, 96, 96, -11},
        {-11, 96, 144, -16},
        {-16, 144, 96, -11},
        {-16, 144, 120, -13},
        {-19, 168, 96, -11},
        {-19, 168, 240, -27},
        {-21, 192, 120, -13},
        {-21, 192, 96, -11},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::detail::system_font_height(c.height, c.system, c.dpi), c.expected)
            << c.height << " at " << c.system << " DPI, at " << c.dpi;
    }
}

TEST(Layout, TheMainWindowsSizeIsScaledToThePixel) {
    // 373 x 331 at 96 DPI, from the edges at 0.
    const struct {
        int dpi, width, height;
    } cases[] = {{96, 373, 331}, {120, 466, 414}, {144, 560, 497}, {192, 746, 662}};
    for (const auto& c : cases) {
        const Box b = scale_box(0, 0, 373, 331, c.dpi);
        EXPECT_EQ(b.width(), c.width) << c.dpi;
        EXPECT_EQ(b.height(), c.height) << c.dpi;
    }
}

}  // namespace
