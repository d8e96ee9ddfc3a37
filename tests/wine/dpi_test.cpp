// The window laid out again when Windows says the screen's scale changed (WM_DPICHANGED, as when
// it is dragged to another screen): sent from inside the process, on the GUI thread, under Wine
// with the prefix's LogPixels at 120 (the system at 125 %). The tests run inside the window's
// creation event. Also the order in which the DPI is asked, with the newer calls made absent.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "in_window.h"
#include "runtime/internal.h"
#include "runtime/layout.h"
#include "runtime/runtime.h"

namespace rt::detail {
// How gtest shows a rectangle that differs.
void PrintTo(const Box& b, std::ostream* out) {
    *out << "(" << b.left << ", " << b.top << ")-(" << b.right << ", " << b.bottom << ")";
}
}  // namespace rt::detail

namespace {

using rt::detail::Box;
using rt::detail::scale;
using rt::detail::scale_box;

constexpr int kSystemDpi = 120;

constexpr rt::FontTemplate kLargeFont = {.height = -56, .weight = 400, .face = L"Liberation Sans"};

const rt::ComponentTemplate kComponents[] = {
    {.kind = rt::Kind::Button,
     .name = L"button",
     .parent = L"tabs",
     .page = 0,
     .left = 256,
     .top = 200,
     .width = 64,
     .height = 32,
     .visible = true,
     .text = L"OK"},
    {.kind = rt::Kind::Label,
     .name = L"label",
     .parent = L"tabs",
     .page = 0,
     .left = 8,
     .top = 136,
     .width = 320,
     .height = 24,
     .visible = true,
     .border = rt::Border::Shallow},
    {.kind = rt::Kind::TransparentLabel,
     .name = L"large",
     .parent = L"tabs",
     .page = 0,
     .left = 21,
     .top = 40,
     .width = 288,
     .height = 69,
     .visible = true,
     .text = L"Ab",
     .font = &kLargeFont},
    // Its width and height are written by the tests, as lengths.
    {.kind = rt::Kind::Label,
     .name = L"written",
     .parent = L"tabs",
     .page = 0,
     .left = 8,
     .top = 168,
     .width = 100,
     .height = 20,
     .visible = true},
    // Filled to the client area by the program, as the trainer's shown event does.
    {.kind = rt::Kind::TabControl,
     .name = L"tabs",
     .parent = nullptr,
     .page = -1,
     .left = 0,
     .top = 0,
     .width = 368,
     .height = 288,
     .visible = true,
     .text = L"one\ntwo"},
};

void fill_client_area();

const rt::WindowTemplate kWindow = {
    .title = L"dpi test",
    .width = 373,
    .height = 331,
    .icon = L"DEFAULT_ICON",
    .created = in_window::run_tests_in_window,
    .shown = nullptr,
    .dpi_changed = fill_client_area,
    .components = kComponents,
};

HWND main_window() {
    return reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::main_window()));
}
HWND hwnd(const wchar_t* name) {
    return reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::named(name)));
}

void fill_client_area() {
    const auto main = rt::Component::main_window();
    const auto tabs = rt::Component::named(L"tabs");
    rt::set_height(tabs, rt::get_client_height(main));
    rt::set_width(tabs, rt::get_client_width(main));
}

std::string utf8(std::wstring_view text) {
    std::string out(text.size() * 3, '\0');
    out.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   out.data(), static_cast<int>(out.size()), nullptr, nullptr));
    return out;
}

Box window_rect(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return {r.left, r.top, r.right, r.bottom};
}

Box rect_in_parent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

const rt::ComponentTemplate& entry(const wchar_t* name) {
    for (const auto& c : kComponents) {
        if (std::wstring_view(c.name) == name) return c;
    }
    ADD_FAILURE() << "no component " << utf8(name);
    return kComponents[0];
}

HFONT font_of(HWND h) {
    return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
}
LONG height_of(HFONT font) {
    LOGFONTW lf{};
    GetObjectW(font, sizeof lf, &lf);
    return lf.lfHeight;
}

// Windows' message: the new DPI, and the rectangle it suggests for the window on the new screen.
void change_dpi(int dpi) {
    RECT suggested{dpi, dpi / 2, dpi + scale(373, dpi), dpi / 2 + scale(331, dpi)};
    SendMessageW(main_window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

// Everything the window shows of its layout: the main window's rectangle, then each
// component's in its parent, by name.
struct Layout {
    std::vector<std::pair<std::wstring, Box>> rects;
    rt::detail::WrittenSize width, height;  // of "written"
};

Layout layout_now() {
    Layout l;
    l.rects.emplace_back(L"main window", window_rect(main_window()));
    for (const auto& c : kComponents) l.rects.emplace_back(c.name, rect_in_parent(hwnd(c.name)));
    const auto& state = rt::detail::state().components;
    for (std::size_t i = 0; i < state.size(); ++i) {
        if (std::wstring_view(kComponents[i].name) == L"written") {
            l.width = state[i].written_width;
            l.height = state[i].written_height;
        }
    }
    return l;
}

void expect_same(const Layout& now, const Layout& before, const std::string& trip) {
    for (std::size_t i = 0; i < now.rects.size(); ++i) {
        EXPECT_EQ(now.rects[i].second, before.rects[i].second)
            << utf8(now.rects[i].first) << " after " << trip;
    }
    EXPECT_EQ(now.width.length, before.width.length) << "the written width after " << trip;
    EXPECT_EQ(now.width.dpi, before.width.dpi) << "the written width's DPI after " << trip;
    EXPECT_EQ(now.height.length, before.height.length) << "the written height after " << trip;
}

class DpiChange : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(rt::detail::system_dpi(), kSystemDpi)
            << "the prefix's LogPixels is not 120 (the test runs through with-prefix --dpi 120)";
    }
};

// At each DPI: the text font is 8 points, the title's 9, the large font keeps its 42; every
// component has its template rectangle at the DPI (none of these texts needs more room than its
// rectangle has: the layout's rule is the scaled rectangle); the tab control fills the window.
TEST_F(DpiChange, EachStepHasItsFontsAndTheTemplatesRectangles) {
    const struct {
        int dpi, text, title;
    } steps[] = {{144, -16, -18}, {192, -21, -24}, {96, -11, -12}, {kSystemDpi, -13, -15}};
    for (const auto& step : steps) {
        change_dpi(step.dpi);
        const std::string at = " at " + std::to_string(step.dpi) + " DPI";
        EXPECT_EQ(height_of(font_of(hwnd(L"button"))), step.text) << "the text font" << at;
        EXPECT_EQ(height_of(font_of(hwnd(L"label"))), step.text) << "the label's font" << at;
        EXPECT_EQ(height_of(font_of(hwnd(L"large"))), rt::detail::font_height(-56, step.dpi))
            << "the 42-point font" << at;
        // Under Wine the window's texts have a face of their own, and the title is drawn in it.
        EXPECT_EQ(height_of(rt::detail::state().title_font), step.title) << "the title font" << at;
        for (const wchar_t* name : {L"button", L"label", L"large", L"written"}) {
            const auto& t = entry(name);
            EXPECT_EQ(rect_in_parent(hwnd(name)),
                      scale_box(t.left, t.top, t.width, t.height, step.dpi))
                << utf8(name) << at;
        }
        const Box client{0, 0, rt::get_client_width(rt::Component::main_window()),
                         rt::get_client_height(rt::Component::main_window())};
        EXPECT_EQ(rect_in_parent(hwnd(L"tabs")), client)
            << "the tab control no longer fills the client area" << at;
        EXPECT_EQ(window_rect(main_window()).width(), scale(373, step.dpi))
            << "the suggested rectangle was not taken" << at;
    }
}

// Sizes the program wrote stay what it wrote, however many changes came between; so do the
// rectangles of the layout. Written at 96 and at 120, with lengths that rounding at each step
// used to move (2, 3, 7, 78, 102).
TEST_F(DpiChange, RoundTripsGiveBackEveryRectangleAndWrittenSize) {
    const auto written = rt::Component::named(L"written");
    const struct {
        std::vector<int> trip;
        int width, height;
    } trips[] = {
        {{96, 120, 144, 168, 192, 120, 96}, 102, 78},
        {{kSystemDpi, 144, 168, 192, 96, 120}, 7, 3},
        {{kSystemDpi, 96, 144, 192, 120}, 2, 78},
    };
    for (const auto& t : trips) {
        change_dpi(t.trip.front());
        rt::set_width(written, t.width);
        rt::set_height(written, t.height);
        const Layout before = layout_now();
        std::string name = std::to_string(t.trip.front());
        for (std::size_t i = 1; i < t.trip.size(); ++i) {
            change_dpi(t.trip[i]);
            name += " -> " + std::to_string(t.trip[i]);
            EXPECT_EQ(rect_in_parent(hwnd(L"written")).width(),
                      scale(t.width, t.trip[i], t.trip.front()))
                << "the written width at " << t.trip[i] << " DPI, in " << name;
        }
        expect_same(layout_now(), before, name);
    }
}

TEST_F(DpiChange, FontsOfAnEarlierDpiAreReleased) {
    change_dpi(144);
    const HFONT at_144 = font_of(hwnd(L"large"));
    const HFONT text_at_144 = font_of(hwnd(L"button"));
    change_dpi(96);
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(at_144, sizeof lf, &lf), 0) << "the 42-point font of 144 DPI was kept";
    EXPECT_EQ(GetObjectW(text_at_144, sizeof lf, &lf), 0) << "the text font of 144 DPI was kept";
    change_dpi(kSystemDpi);
}

// The icons follow the DPI, each at the size that DPI asks for, drawn at that size (the icon
// holds an image of each): the big one the template's 32 pixels scaled, the small one the
// system's small-icon size at the DPI.
TEST_F(DpiChange, TheWindowGetsItsIconsAtTheSizesTheNewDpiAsksFor) {
    struct Case {
        int dpi, big, small;
    };
    for (const Case c : {Case{120, 40, 20}, Case{144, 48, 24}, Case{192, 64, 32}}) {
        change_dpi(c.dpi);
        for (const WPARAM which : {ICON_BIG, ICON_SMALL}) {
            const std::string what = std::string(which == ICON_BIG ? "the big" : "the small") +
                                     " icon at " + std::to_string(c.dpi) + " DPI";
            const auto icon =
                reinterpret_cast<HICON>(SendMessageW(main_window(), WM_GETICON, which, 0));
            ASSERT_NE(icon, nullptr) << what << ": none";
            ICONINFO info{};
            ASSERT_TRUE(GetIconInfo(icon, &info)) << what;
            BITMAP bm{};
            GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
            EXPECT_EQ(bm.bmWidth, which == ICON_BIG ? c.big : c.small) << what << ", pixels wide";
            if (info.hbmColor) DeleteObject(info.hbmColor);
            DeleteObject(info.hbmMask);
        }
    }
    change_dpi(kSystemDpi);
}

// The order of the questions, as on each Windows: 10 (GetDpiForWindow), 8.1 (GetDpiForMonitor,
// in shcore), 7 (the system's DPI). A look-up by name answers as the system at hand would: the
// newer calls absent, or Windows 8.1's call standing in with a DPI no other source gives.
struct Lookup {
    std::vector<std::string> absent;
    bool monitor_stand_in = false;
};
using MetricForDpi = int(WINAPI*)(int, UINT);
Lookup g_lookup;
HMONITOR g_monitor_asked = nullptr;
constexpr UINT kMonitorDpi = 168;

HRESULT WINAPI stand_in_dpi_for_monitor(HMONITOR monitor, int, UINT* x, UINT* y) {
    g_monitor_asked = monitor;
    *x = *y = kMonitorDpi;
    return S_OK;
}

FARPROC look_up(HMODULE library, const char* name) {
    for (const auto& absent : g_lookup.absent) {
        if (absent == name) return nullptr;
    }
    if (g_lookup.monitor_stand_in && std::string_view(name) == "GetDpiForMonitor") {
        return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(stand_in_dpi_for_monitor));
    }
    return GetProcAddress(library, name);
}

TEST(DpiLookup, EachWindowsIsAskedInTurn) {
    const auto metric_for_dpi = reinterpret_cast<MetricForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    ASSERT_NE(metric_for_dpi, nullptr) << "Wine has no GetSystemMetricsForDpi";
    // Metrics at 240 DPI: Windows 10's own, else the system's scaled.
    const int edge_own = metric_for_dpi(SM_CYEDGE, 240);
    const int edge_scaled = scale(GetSystemMetrics(SM_CYEDGE), 240, kSystemDpi);
    const struct {
        const char* system;
        Lookup lookup;
        int dpi;
        bool monitor_asked;
        int edge;
    } cases[] = {
        {"Windows 10", {{}, true}, kSystemDpi, false, edge_own},
        {"Windows 8.1",
         {{"GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi"}, true},
         kMonitorDpi,
         true,
         edge_scaled},
        {"Windows 8.1 with no answer from shcore",
         {{"GetDpiForWindow", "GetDpiForSystem", "GetSystemMetricsForDpi", "GetDpiForMonitor"}},
         kSystemDpi,
         false,
         edge_scaled},
    };
    for (const auto& c : cases) {
        g_lookup = c.lookup;
        g_monitor_asked = nullptr;
        rt::detail::set_export_lookup(look_up);
        EXPECT_EQ(rt::detail::window_dpi(main_window()), c.dpi) << c.system;
        if (c.monitor_asked) {
            EXPECT_EQ(g_monitor_asked, MonitorFromWindow(main_window(), MONITOR_DEFAULTTONEAREST))
                << c.system << ": GetDpiForMonitor was not asked for the window's screen";
        } else {
            EXPECT_EQ(g_monitor_asked, nullptr) << c.system << ": GetDpiForMonitor was asked";
        }
        // Without GetDpiForSystem, the screen DC's LOGPIXELSY.
        EXPECT_EQ(rt::detail::system_dpi(), kSystemDpi) << c.system;
        EXPECT_EQ(rt::detail::system_metric(SM_CYEDGE, 240), c.edge)
            << c.system << ": the edge's width at 240 DPI";
        rt::detail::set_export_lookup(nullptr);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return in_window::run_in_window(argc, argv, kWindow);
}
