// The window as the players' guides show it, taken by tools/pictures.sh: each page, the about
// page with its see-through slogan, and the patch page after a run over the stand-in game that
// the script puts on E:. Each picture is the window's whole rectangle, title bar included, saved
// as a BMP in pictures\ beside this program; the script makes the guides' PNGs from them or
// compares them with the committed ones. The cases run in the order written, on one trainer.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "see_through.h"

namespace e2e {
namespace {

constexpr wchar_t kPlaneDone[] = L"坦克已经变成飞机啦!~~";
// The game as the script lays it out on the fixed drive E:.
constexpr wchar_t kGameExe[] = L"E:\\Games\\Grand Theft Auto Vice City\\gta-vc.exe";

// The preview's car (assets/make_preview.py): its body colour, and where its front is in the
// 176-pixel-wide animation, 4 pixels further each frame.
constexpr COLORREF kCar = RGB(255, 0, 200);
constexpr int kGifWidth = 176;
constexpr double kCarFrontAtFirstFrame = 27;

RECT window_on_screen(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

COLORREF colour(std::uint32_t p) {
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

class GuidePictures : public OneTrainer {
  protected:
    // What lies behind the window, seen through the slogan: one colour that the window never
    // shows, which the script paints as a desktop.
    static void SetUpTestSuite() {
        OneTrainer::SetUpTestSuite();
        behind_ = new Backdrop;
        raise();
    }
    static void TearDownTestSuite() {
        delete behind_;
        behind_ = nullptr;
        OneTrainer::TearDownTestSuite();
    }

    // The window back on top: Wine maps the backdrop, made after it, above it.
    static void raise() {
        SetWindowPos(main_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    static std::wstring path_of(const wchar_t* name) {
        const std::wstring folder = build_dir() + L"pictures\\";
        CreateDirectoryW(folder.c_str(), nullptr);
        return folder + name + L".bmp";
    }

    // The window active, as the player sees it after a click in it, and the pointer away from
    // it; saved once the picture has stayed the same for longer than the mouse's hover time.
    // Wine tells a control that the pointer has left it at its mouse-tracking timer, which runs
    // at that period (400 ms): a picture still for 100 ms showed a button just clicked hot.
    void save(const wchar_t* name) {
        raise();
        SetForegroundWindow(main_);
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == main_; }, 5s))
            << "the trainer's window did not become active";
        SetCursorPos(0, 0);
        UINT hover_ms = 400;
        SystemParametersInfoW(SPI_GETMOUSEHOVERTIME, 0, &hover_ms, 0);
        const auto settled = std::chrono::milliseconds(hover_ms) + 200ms;
        const RECT r = window_on_screen(main_);
        std::vector<std::uint32_t> now = screen_pixels(r);
        auto since = std::chrono::steady_clock::now();
        ASSERT_TRUE(wait_until(
            [&] {
                pump(50ms);
                std::vector<std::uint32_t> next = screen_pixels(r);
                if (next != now) {
                    now = std::move(next);
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since > settled;
            },
            10s))
            << "the window kept changing";
        save_bmp(now, r.right - r.left, r.bottom - r.top, path_of(name));
    }

    void press(int id) {
        HWND b = at(id);
        RECT r;
        GetClientRect(b, &r);
        click(b, {r.right / 2, r.bottom / 2});
    }

    // The preview's frame in a picture of the window, from the car's front (its back is off the
    // picture in the first frames); -1 without a car.
    int frame_in(const std::vector<std::uint32_t>& pixels, const RECT& window) const {
        const RECT box = client_on_screen(at(kPicture));
        const int w = window.right - window.left;
        int front = -1, n = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const COLORREF c = colour(
                    pixels[static_cast<std::size_t>(y - window.top) * w + (x - window.left)]);
                if (std::abs(GetRValue(c) - GetRValue(kCar)) <= 40 &&
                    std::abs(GetGValue(c) - GetGValue(kCar)) <= 40 &&
                    std::abs(GetBValue(c) - GetBValue(kCar)) <= 40) {
                    front = std::max<int>(front, x - box.left);
                    ++n;
                }
            }
        }
        if (n < 20) return -1;
        const double gif_front = (front + 1.0) * kGifWidth / (box.right - box.left);
        return static_cast<int>(std::lround((gif_front - kCarFrontAtFirstFrame) / 4));
    }

    inline static Backdrop* behind_ = nullptr;
};

TEST_F(GuidePictures, HotkeysPage) {
    select_page(0);
    save(L"page0-hotkeys");
}

TEST_F(GuidePictures, LinksPageWithTheSloganShown) {
    select_page(2);
    press(kButton1);
    ASSERT_TRUE(wait_until([&] { return IsWindowVisible(at(kSlogan)) != FALSE; }, 5s))
        << "a click on " << component_name(kButton1) << " did not show the slogan";
    save(L"page2-links");
}

TEST_F(GuidePictures, PatchPage) {
    select_page(3);
    save(L"page3-patch");
}

// The run ends with the game on E: rewritten: the status line says so, the game is the one found
// on the last drive searched, and both buttons work again.
TEST_F(GuidePictures, PatchPageAfterARun) {
    select_page(3);
    press(kPlaneButton);
    ASSERT_TRUE(wait_until(
        [&] {
            return text_of(at(kStatus)) == kPlaneDone && text_of(at(kLabel2)) == kGameExe &&
                   IsWindowEnabled(at(kPlaneButton)) && IsWindowEnabled(at(kTankButton));
        },
        30s))
        << "the run did not end with the game rewritten; status: \"" << utf8(text_of(at(kStatus)))
        << "\", found: \"" << utf8(text_of(at(kLabel2))) << "\"";
    save(L"page3-patched");
}

// The preview's first frame, caught as it comes round again (a frame lasts 50 ms, a loop 2.1 s).
TEST_F(GuidePictures, PreviewPageFirstFrame) {
    select_page(1);
    raise();
    SetForegroundWindow(main_);
    const RECT r = window_on_screen(main_);
    std::vector<std::uint32_t> pixels;
    ASSERT_TRUE(wait_until(
        [&] {
            pixels = screen_pixels(r);
            return frame_in(pixels, r) == 0;
        },
        15s))
        << "the preview's first frame was never on screen";
    save_bmp(pixels, r.right - r.left, r.bottom - r.top, path_of(L"page1-preview"));
}

}  // namespace
}  // namespace e2e
