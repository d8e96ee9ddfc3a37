// The window at the screen's scale, as a player with a HiDPI screen sees it under Wine: one run
// per LogPixels, each in a plain prefix of its own (dpi_scales.sh). The window and every component
// are the template's size times DPI / 96, the tabs fit in one row, every caption and text lies
// whole inside its component, the colour-key holes are where the slogan is, and the pages and the
// title are saved for a real reader.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "ink.h"
#include "see_through.h"

namespace e2e {
namespace {

// This program reads the trainer's window in the screen's own pixels, as the trainer lays it out:
// a DPI-unaware reader would be given Wine's 96-DPI idea of the screen.
const bool kAware = SetProcessDPIAware() != FALSE;

constexpr COLORREF kKey = RGB(0, 255, 0);

// The DPI this run's prefix was made for, from dpi_scales.sh.
int dpi_under_test() {
    wchar_t value[16] = {};
    GetEnvironmentVariableW(L"E2E_DPI", value, 16);
    return _wtoi(value);
}

// A length of the template, laid out at 96 DPI, at this run's DPI.
int at_dpi(double v) {
    return static_cast<int>(v * dpi_under_test() / 96.0 + 0.5);
}

// The GUI font's 8 points at this run's DPI, in pixels: the height of a Chinese character.
int em() {
    return (8 * dpi_under_test() + 36) / 72;
}

// The main window's size at 96 DPI, frame included.
constexpr int kWindowWidth = 373, kWindowHeight = 331;

// Each component's rectangle in the template at 96 DPI, by control id.
struct TemplateRect {
    int id, left, top, width, height;
};
constexpr TemplateRect kTemplate[] = {
    {kTankButton, 256, 200, 64, 32},
    {kGroup4, 16, 24, 336, 248},
    {kStatus, 8, 104, 304, 24},
    {kLabel3, 48, 216, 32, 24},
    {kLabel2, 8, 216, 32, 24},
    {kLabel1, 8, 136, 320, 24},
    {kTimer2, 280, 16, 26, 26},
    {kPlaneButton, 256, 160, 64, 32},
    {kInstructionsLabel, 8, 24, 304, 80},
    {kPicture, 16, 24, 336, 248},
    {kButton1, 240, 80, 80, 32},
    {kSlogan, 21, 166, 288, 69},
    {kAbout, 16, 16, 304, 152},
    {kGroup3, 16, 24, 336, 248},
    {kGroup1, 16, 24, 336, 248},
    {kReceiver, 216, 168, 80, 24},
    {kTimer1, 280, 136, 32, 24},
    {kHelp, 16, 16, 336, 224},
};

std::wstring shot_base() {
    const std::wstring folder = build_dir() + L"dpi-shots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + std::to_wstring(dpi_under_test());
}

RECT window_on_screen(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

// Where the title bar shows the window's name, as the fonts test reads it.
RECT title_on_screen(HWND main) {
    const RECT client = client_on_screen(main);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    return {client.left + GetSystemMetrics(SM_CXSMICON) + 2, client.top - caption + 1,
            client.right - caption - 2 * GetSystemMetrics(SM_CXSIZE), client.top - 1};
}

// Where the ink of a screen area lies: its first and last inked column and row, in the area's
// coordinates; empty when there is none.
RECT ink_bounds(const RECT& area) {
    const int w = area.right - area.left, h = area.bottom - area.top;
    const auto pixels = screen_pixels(area);
    RECT b{w, h, -1, -1};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * w + x];
            if (((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96) {
                b = {std::min<LONG>(b.left, x), std::min<LONG>(b.top, y),
                     std::max<LONG>(b.right, x), std::max<LONG>(b.bottom, y)};
            }
        }
    }
    return b;
}

// Runs of lines of a text that hold something to draw, between empty lines.
std::size_t drawn_blocks(const std::wstring& text) {
    std::size_t count = 0;
    bool in_block = false;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', at), text.size());
        const bool drawn =
            text.substr(at, end - at).find_first_not_of(L" \r") != std::wstring::npos;
        count += drawn && !in_block;
        in_block = drawn;
        at = end + 1;
    }
    return count;
}

// Lines of a text that hold something to draw.
std::size_t drawn_lines(const std::wstring& text) {
    std::size_t count = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find(L'\n', at), text.size());
        const std::wstring line = text.substr(at, end - at);
        count += line.find_first_not_of(L" \r") != std::wstring::npos;
        at = end + 1;
    }
    return count;
}

TEST(DpiScreen, IsTheScaleThisRunPrepared) {
    ASSERT_TRUE(kAware);
    const int dpi = dpi_under_test();
    ASSERT_GT(dpi, 0) << "E2E_DPI is not set";
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), dpi);
    ReleaseDC(nullptr, screen);
}

// One trainer for the run: the tests look, and only the last one changes the window.
class ScaledWindow : public OneTrainer {
  protected:
    // Every case measures the window's parts at this scale: in a main window of the wrong size
    // each of its checks would fail as a knock-on, so a case stops here, saying what is wrong.
    void SetUp() override {
        OneTrainer::SetUp();
        if (HasFatalFailure()) return;
        const RECT window = window_on_screen(main_);
        const int width = window.right - window.left, height = window.bottom - window.top;
        const int want_width = at_dpi(kWindowWidth), want_height = at_dpi(kWindowHeight);
        if (std::abs(width - want_width) > 2 || std::abs(height - want_height) > 2) {
            FAIL() << "the main window at " << dpi_under_test() << " DPI is " << width << " x "
                   << height << " pixels, not " << want_width << " x " << want_height << " (its "
                   << kWindowWidth << " x " << kWindowHeight << " at 96 DPI times "
                   << dpi_under_test() << " / 96)";
        }
    }

    // What the parent shows of a component.
    RECT shown_area(int id) const {
        HWND h = at(id);
        RECT r{};
        const RECT whole = window_on_screen(h);
        const RECT shown = client_on_screen(GetParent(h));
        IntersectRect(&r, &whole, &shown);
        return r;
    }

    // Every line of a label's text drawn, none cut at the label's edges: at least a line of ink
    // for each run of lines between empty ones (the lines of a run may touch) and at most one for
    // each line, and ink in neither the label's last row nor its last column.
    void expect_whole_in_label(int id) {
        const char* what = component_name(id);
        const RECT area = shown_area(id);
        const std::wstring text = text_of(at(id));
        const std::size_t lines = Ink::of_screen(area).lines().size();
        EXPECT_GE(lines, drawn_blocks(text)) << what;
        EXPECT_LE(lines, drawn_lines(text)) << what;
        const RECT ink = ink_bounds(area);
        EXPECT_LT(ink.bottom, area.bottom - area.top - 1) << what << ": cut at the bottom";
        EXPECT_LT(ink.right, area.right - area.left - 1) << what << ": cut at the right";
    }
};

TEST_F(ScaledWindow, WindowAndEveryComponentAreTheTemplateTimesTheScale) {
    // The main window's size is every case's premise, checked before each.
    const std::string scale = " in its parent at " + std::to_string(dpi_under_test()) + " DPI";
    for (const TemplateRect& t : kTemplate) {
        const std::string what = component_name(t.id);
        const RECT r = rect_in_parent(at(t.id));
        EXPECT_NEAR(r.left, at_dpi(t.left), 2) << what << "'s left edge" << scale;
        EXPECT_NEAR(r.top, at_dpi(t.top), 2) << what << "'s top edge" << scale;
        EXPECT_NEAR(r.right, at_dpi(t.left + t.width), 2) << what << "'s right edge" << scale;
        EXPECT_NEAR(r.bottom, at_dpi(t.top + t.height), 2) << what << "'s bottom edge" << scale;
    }
    // The tab control fills the client area, whatever its template size.
    RECT client;
    GetClientRect(main_, &client);
    const RECT tabs = rect_in_parent(at(kTabs));
    EXPECT_EQ(tabs.right - tabs.left, client.right) << "the tabs' width against the client area's";
    EXPECT_EQ(tabs.bottom - tabs.top, client.bottom)
        << "the tabs' height against the client area's";
}

TEST_F(ScaledWindow, TheTabsFitInOneRowWithoutScrollArrows) {
    HWND tabs = at(kTabs);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    HWND arrows = FindWindowExW(tabs, nullptr, L"msctls_updown32", nullptr);
    EXPECT_TRUE(!arrows || !IsWindowVisible(arrows)) << "the tab row scrolls";
    RECT client;
    GetClientRect(tabs, &client);
    EXPECT_LE(tab_item_rect(tabs, tab_count(tabs) - 1).right, client.right);
}

// The pages as the player sees them, and their long texts for dpi_scales.sh to read with a real
// reader; each of those texts whole inside its label, and each button's caption inside the
// button, clear of its edges.
TEST_F(ScaledWindow, EveryTextLiesWholeInsideItsComponent) {
    const std::wstring base = shot_base();
    struct Saved {
        int page, id;
        const wchar_t* name;
    };
    const Saved saved[] = {{0, kHelp, L"help"}, {3, kInstructionsLabel, L"instructions"}};
    struct Button {
        int page, id;
        std::size_t characters;
    };
    const Button buttons[] = {{2, kButton1, 5}, {3, kPlaneButton, 4}, {3, kTankButton, 4}};
    const int labels[][2] = {{0, kHelp}, {2, kAbout}, {3, kInstructionsLabel}};
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        select_page(page);
        save_shot(window_on_screen(main_), base + L"-page" + std::to_wstring(page) + L".bmp");
        for (const Saved& s : saved) {
            if (s.page != page) continue;
            save_shot(shown_area(s.id), base + L"-" + s.name + L".bmp");
            save_text(text_of(at(s.id)), base + L"-" + s.name + L".txt");
        }
        for (const auto& [p, id] : labels) {
            if (p == page) {
                expect_whole_in_label(id);
            }
        }
        for (const Button& b : buttons) {
            if (b.page != page) continue;
            const RECT area = window_on_screen(at(b.id));
            const RECT ink = ink_bounds(area);
            const int margin = at_dpi(2);
            const std::string what =
                std::string(component_name(b.id)) + " \"" + utf8(text_of(at(b.id))) + "\"";
            EXPECT_EQ(Ink::of_screen(area).lines().size(), 1u) << what << ": lines of its caption";
            EXPECT_GE(ink.left, margin) << what << ": against the left edge";
            EXPECT_GE(ink.top, margin) << what << ": against the top edge";
            EXPECT_LT(ink.right, area.right - area.left - margin) << what << ": against the right";
            EXPECT_LT(ink.bottom, area.bottom - area.top - margin)
                << what << ": against the bottom";
            // Every character of the caption on its one line: none wrapped out of sight.
            EXPECT_GE(ink.right - ink.left + 1, static_cast<int>((b.characters - 0.5) * em()))
                << what << ": characters missing";
        }
    }
}

// The status line's longest text: the definition file held by another program, as by a running
// game (dpi_scales.sh maps the game's folder as drive E:). The path in it is shortened to fit; the
// advice at its end shows whole.
TEST_F(ScaledWindow, TheLongestFailureTextLiesWholeInTheStatusLine) {
    const std::wstring file = L"E:\\Rockstar Games\\Grand Theft Auto Vice City\\data\\default.ide";
    const std::wstring event_name = L"e2e-dpi-held-" + std::to_wstring(GetCurrentProcessId());
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    ASSERT_NE(held, nullptr);
    Process holder(build_dir() + L"hold_file.exe", L"alone \"" + file + L"\" " + event_name);
    ASSERT_EQ(WaitForSingleObject(held, 10000), WAIT_OBJECT_0) << "the file is not held";
    CloseHandle(held);
    select_page(3);
    HWND plane = at(kPlaneButton);
    RECT b;
    GetClientRect(plane, &b);
    click(plane, {b.right / 2, b.bottom / 2});
    // A click that missed the button (a window of the wrong size) starts no run: say so now.
    ASSERT_TRUE(wait_until([&] { return !text_of(at(kStatus)).empty(); }, 5s))
        << "the click on 按钮3 started no patch run: the status line 透明标签4 stays empty";
    ASSERT_TRUE(wait_until(
        [&] { return text_of(at(kStatus)).find(L"请先关闭游戏") != std::wstring::npos; }, 20s))
        << "the run ended with: \"" << utf8(text_of(at(kStatus))) << "\"";
    ASSERT_TRUE(wait_until([&] { return IsWindowEnabled(plane) != FALSE; }, 10s));
    SetCursorPos(0, 0);
    std::this_thread::sleep_for(500ms);
    save_shot(shown_area(kStatus), shot_base() + L"-status.bmp");
    const RECT area = shown_area(kStatus);
    const RECT ink = ink_bounds(area);
    ASSERT_GE(ink.right, 0) << "nothing is drawn";
    EXPECT_LT(ink.bottom, area.bottom - area.top - 1) << "cut at the bottom";
    EXPECT_LT(ink.right, area.right - area.left - 1) << "cut at the right";
}

// The slogan's characters are see-through holes at the slogan's scaled place, in the carried
// face at the DPI; no other pixel of the window is the key.
TEST_F(ScaledWindow, TheColourKeyHolesAreWhereTheScaledSloganIs) {
    Backdrop behind;
    SetWindowPos(main_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    select_page(2);
    HWND button = at(kButton1);
    RECT b;
    GetClientRect(button, &b);
    click(button, {b.right / 2, b.bottom / 2});
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(at(kSlogan)) != FALSE; }, 5s));
    SetCursorPos(0, 0);
    pump(500ms);
    const RECT window = window_on_screen(main_);
    const RECT slogan = client_on_screen(at(kSlogan));
    save_shot(window, shot_base() + L"-slogan.bmp");
    const SIZE box{slogan.right - slogan.left, slogan.bottom - slogan.top};
    const auto pixels = screen_pixels(window);
    const int w = window.right - window.left;
    std::vector<bool> holes(static_cast<std::size_t>(box.cx) * box.cy);
    int inside = 0, elsewhere = 0, key = 0;
    for (int y = window.top; y < window.bottom; ++y) {
        for (int x = window.left; x < window.right; ++x) {
            const std::uint32_t p =
                pixels[static_cast<std::size_t>(y - window.top) * w + (x - window.left)];
            const COLORREF c = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
            key += c == kKey;
            if (c != kBehind) continue;
            const bool in_slogan =
                x >= slogan.left && x < slogan.right && y >= slogan.top && y < slogan.bottom;
            ++(in_slogan ? inside : elsewhere);
            if (in_slogan) {
                holes[static_cast<std::size_t>(y - slogan.top) * box.cx + (x - slogan.left)] = true;
            }
        }
    }
    EXPECT_GT(inside, at_dpi(at_dpi(300))) << "the characters do not show what lies behind";
    EXPECT_EQ(elsewhere, 0) << "the rest of the window must stay opaque";
    EXPECT_EQ(key, 0) << "pixels of the key colour " << hex_colour(kKey)
                      << " that are not see-through";
    {
        const CarriedCalligraphy carried;
        ASSERT_TRUE(carried) << "the carried calligraphy can't be loaded here";
        const int slogan_pixels = (42 * dpi_under_test() + 36) / 72;  // 42 points: 56 at 96 DPI
        EXPECT_LT(mismatch(holes, slogan_glyphs(L"草檀斋Calimor字体", slogan_pixels, box)), 0.05)
            << "the holes are not the slogan's";
    }
    click(button, {b.right / 2, b.bottom / 2});
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(at(kSlogan)); }, 5s));
}

// The title as the player reads it first, active, saved with the name for dpi_scales.sh to read.
TEST_F(ScaledWindow, TheTitleIsSavedActive) {
    select_page(0);
    SetForegroundWindow(main_);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == main_; }, 5s));
    std::this_thread::sleep_for(300ms);
    save_text(kTrainerTitle, shot_base() + L"-title.txt");
    save_shot(title_on_screen(main_), shot_base() + L"-title-active.bmp");
}

}  // namespace
}  // namespace e2e
