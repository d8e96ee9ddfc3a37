// The window laid out again when Windows says the screen's scale changed (WM_DPICHANGED, as when
// it is dragged to another screen): sent from inside the process, on the GUI thread, under Wine.
// The tests run inside the window's creation event.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "runtime/layout.h"
#include "runtime/runtime.h"

namespace {

using rt::detail::Box;
using rt::detail::font_height;
using rt::detail::scale_box;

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

int g_result = 1;
void run_tests();

const rt::WindowTemplate kWindow = {
    .title = L"dpi test",
    .width = 373,
    .height = 331,
    .icon = nullptr,
    .created = run_tests,
    .shown = nullptr,
    .components = kComponents,
};

HWND main_window() {
    return reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::main_window()));
}
HWND hwnd(const wchar_t* name) {
    return reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::named(name)));
}

Box rect_in_parent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return {r.left, r.top, r.right, r.bottom};
}

HFONT font_of(HWND h) {
    return reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0));
}
LONG font_height_of(HWND h) {
    LOGFONTW lf{};
    GetObjectW(font_of(h), sizeof lf, &lf);
    return lf.lfHeight;
}

// The GUI font's height at 96 DPI: the stock font is made at the system's DPI.
int gui_height_at_96() {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    HDC screen = GetDC(nullptr);
    const int system = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return MulDiv(lf.lfHeight, 96, system);
}

// Windows' message: the new DPI, and the rectangle it suggests for the window on the new screen.
void change_dpi(int dpi, RECT suggested) {
    SendMessageW(main_window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
}

void expect_laid_out_at(int dpi) {
    for (const wchar_t* name : {L"button", L"label", L"large"}) {
        const auto& t = *[&] {
            for (const auto& c : kComponents) {
                if (std::wstring(c.name) == name) return &c;
            }
            return &kComponents[0];
        }();
        EXPECT_EQ(rect_in_parent(hwnd(name)), scale_box(t.left, t.top, t.width, t.height, dpi))
            << name << " at " << dpi;
    }
    EXPECT_EQ(font_height_of(hwnd(L"button")), font_height(gui_height_at_96(), dpi));
    EXPECT_EQ(font_height_of(hwnd(L"label")), font_height(gui_height_at_96(), dpi));
    EXPECT_EQ(font_height_of(hwnd(L"large")), font_height(-56, dpi));
}

// The screen of the test run is at 96 DPI: the window opens laid out as the template says, and
// moves to a screen at 150 % and back.
TEST(DpiChange, LaysTheWindowOutAgainInTheSuggestedRectangleAndBack) {
    const auto tabs = rt::Component::named(L"tabs");
    const auto main = rt::Component::main_window();
    expect_laid_out_at(96);
    // As the window's shown event does: the tab control fills the client area.
    rt::set_height(tabs, rt::get_client_height(main));
    rt::set_width(tabs, rt::get_client_width(main));

    const RECT at_150{200, 100, 200 + 560, 100 + 497};
    change_dpi(144, at_150);
    RECT window;
    GetWindowRect(main_window(), &window);
    EXPECT_EQ(window.left, at_150.left);
    EXPECT_EQ(window.top, at_150.top);
    EXPECT_EQ(window.right, at_150.right);
    EXPECT_EQ(window.bottom, at_150.bottom);
    expect_laid_out_at(144);
    EXPECT_EQ(rect_in_parent(hwnd(L"tabs")),
              (Box{0, 0, rt::get_client_width(main), rt::get_client_height(main)}))
        << "the tab control no longer fills the client area";
    const HFONT font_at_150 = font_of(hwnd(L"large"));

    const RECT at_100{300, 200, 300 + 373, 200 + 331};
    change_dpi(96, at_100);
    GetWindowRect(main_window(), &window);
    EXPECT_EQ(window.right - window.left, 373);
    EXPECT_EQ(window.bottom - window.top, 331);
    expect_laid_out_at(96);
    EXPECT_EQ(rect_in_parent(hwnd(L"tabs")),
              (Box{0, 0, rt::get_client_width(main), rt::get_client_height(main)}));
    LOGFONTW lf{};
    EXPECT_EQ(GetObjectW(font_at_150, sizeof lf, &lf), 0) << "the fonts of 150 % were kept";
}

void run_tests() {
    g_result = RUN_ALL_TESTS();
    PostQuitMessage(0);
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    rt::initialise(kWindow);
    rt::run();
    return g_result;
}
