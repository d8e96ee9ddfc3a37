// The picture box's animation under Wine, in process: it plays only while the box is on screen.
// On another page of its tab control, with its window minimised, or behind windows that cover
// the whole of it, it is parked: no frame is put on show and the box gets no paint; back on
// screen it goes on from where it stopped. The windows in front are the test's own, on a thread
// of their own, or another program's (cover_game.exe), which Wine tells the trainer nothing of.
// While it plays, a walk's pumping moves it, and each pump comes back, however slow the paints. The
// tests run once the window is shown, on the GUI thread, with the message loop pumped around each
// wait.
#include <gtest/gtest.h>
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <thread>

#include "cover_game.h"
#include "in_window.h"
#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace {

void on_page_changed();
void run_tests_when_shown();

// How long the animation may take to go on (decoding its 42 frames first): under qemu (the x86
// exe) decoding takes seconds.
constexpr DWORD kPlayLimitMs = sizeof(void*) == 4 ? 60000 : 10000;
// How long a change of what covers the window may take to be seen where no event tells of it:
// the window looks every 2 s while covered and every second while it plays; the rest is slack
// for a loaded machine, and for qemu.
constexpr DWORD kCoverLimitMs = sizeof(void*) == 4 ? 15000 : 5000;

const rt::ComponentTemplate kComponents[] = {
    {.kind = rt::Kind::TabControl,
     .name = L"tabs",
     .parent = nullptr,
     .page = -1,
     .left = 0,
     .top = 0,
     .width = 360,
     .height = 300,
     .visible = true,
     .text = L"first\nsecond",
     .events = {.page_changed = on_page_changed}},
    {.kind = rt::Kind::PictureBox,
     .name = L"box",
     .parent = L"tabs",
     .page = 1,
     .left = 16,
     .top = 24,
     .width = 320,
     .height = 248,
     .visible = true},
};

const rt::WindowTemplate kWindow = {
    .title = L"picture test",
    .width = 380,
    .height = 340,
    .icon = nullptr,
    .created = run_tests_when_shown,
    .shown = nullptr,
    .components = kComponents,
};

std::span<const std::byte> preview_gif() {
    HRSRC found = FindResourceW(nullptr, L"PREVIEW_GIF", MAKEINTRESOURCEW(10));  // RT_RCDATA
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {};
    return {static_cast<const std::byte*>(bytes), SizeofResource(nullptr, found)};
}

HWND handle_of(rt::Component c) {
    return reinterpret_cast<HWND>(rt::get_window_handle(c));
}

// As the trainer's page handler: each selection of the second page loads the animation anew.
void on_page_changed() {
    if (rt::current_page(rt::Component::named(L"tabs")) == 1) {
        rt::set_picture(rt::Component::named(L"box"), preview_gif());
    }
}

// The tests need the window on screen, which it is not yet in its creation event.
void CALLBACK run_tests_timer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    in_window::run_tests_in_window();
}
void run_tests_when_shown() {
    SetTimer(nullptr, 0, 0, run_tests_timer);
}

using in_window::pump_for;
using in_window::pump_until;

// Paints the box receives, counted by a subclass in front of the runtime's own procedure, which
// also makes each take g_paint_ms longer: a machine slower to paint than the frames go.
int g_paints = 0;
DWORD g_paint_ms = 0;
LRESULT CALLBACK count_paints(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                              DWORD_PTR) {
    if (msg == WM_PAINT) {
        ++g_paints;
        if (g_paint_ms) Sleep(g_paint_ms);
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

// A window of another thread in front of the test's window, made the foreground window, as a
// game is: top-most, over the given part of the screen. It stands until the object is gone.
class WindowInFront {
  public:
    explicit WindowInFront(RECT r) : thread_([this, r] { run(r); }) {
        WaitForSingleObject(ready_.get(), 10000);
    }
    ~WindowInFront() {
        if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        thread_.join();
    }
    HWND hwnd() const { return hwnd_; }

  private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
        if (msg == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    void run(RECT r) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = L"PictureTestInFront";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"in front", WS_POPUP, r.left,
                                r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                wc.hInstance, nullptr);
        if (hwnd_) {
            ShowWindow(hwnd_, SW_SHOW);
            SetForegroundWindow(hwnd_);
        }
        SetEvent(ready_.get());
        MSG msg;
        while (hwnd_ && GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    }

    rt::detail::UniqueHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    HWND hwnd_ = nullptr;
    std::thread thread_;
};

class PictureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        main_ = handle_of(rt::Component::main_window());
        tabs_ = handle_of(rt::Component::named(L"tabs"));
        box_ = handle_of(rt::Component::named(L"box"));
        ASSERT_TRUE(main_ && tabs_ && box_);
        ASSERT_FALSE(preview_gif().empty()) << "the test's GIF resource";
        ASSERT_TRUE(SetWindowSubclass(box_, count_paints, 1, 0));
    }
    void TearDown() override {
        RemoveWindowSubclass(box_, count_paints, 1);
        if (IsIconic(main_)) ShowWindow(main_, SW_RESTORE);
        select_page(0);
    }

    // As a click on the page's tab: the selection, then the control's notice to its parent.
    void select_page(int page) {
        SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(page), 0);
        NMHDR hdr{tabs_, static_cast<UINT_PTR>(GetDlgCtrlID(tabs_)),
                  static_cast<UINT>(TCN_SELCHANGE)};
        SendMessageW(GetParent(tabs_), WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
    }

    unsigned frames() const { return rt::detail::picture_frames_passed(box_); }

    // Frames go on and the box is painted with them, within `ms`; how long it took.
    DWORD expect_playing(const char* when, DWORD ms = kPlayLimitMs) {
        const DWORD began = GetTickCount();
        const unsigned frames_before = frames();
        const int paints_before = g_paints;
        EXPECT_TRUE(pump_until([&] { return frames() >= frames_before + 3; }, ms))
            << when << ": the animation did not go on in " << ms << " ms ("
            << frames() - frames_before << " frames)";
        EXPECT_TRUE(pump_until([&] { return g_paints > paints_before; }, ms))
            << when << ": the box was not painted";
        return GetTickCount() - began;
    }

    // Nothing moves for the time of 12 frames: no frame put on show, no paint. What the change of
    // screen itself brings (the frame under way, a last paint) is let settle first.
    void expect_parked(const char* when) {
        pump_for(200);
        const unsigned frames_before = frames();
        const int paints_before = g_paints;
        pump_for(600);
        EXPECT_EQ(frames() - frames_before, 0u) << when << ": frames went on off screen";
        EXPECT_EQ(g_paints - paints_before, 0) << when << ": the box was painted off screen";
    }

    // Within `ms`, nothing moves for the time of 12 frames; how long it took to stand still.
    DWORD expect_parks_within(const char* when, DWORD ms) {
        const DWORD began = GetTickCount();
        while (true) {
            const DWORD still_from = GetTickCount();
            const unsigned frames_before = frames();
            const int paints_before = g_paints;
            pump_for(600);
            if (frames() == frames_before && g_paints == paints_before) {
                return still_from - began;
            }
            if (GetTickCount() - began >= ms) {
                ADD_FAILURE() << when << ": frames went on off screen for " << ms << " ms";
                return ms;
            }
        }
    }

    // The trainer's window is the active one, as when the player has just used it.
    void activate_main() {
        SetForegroundWindow(main_);
        ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == main_; }, 5000));
    }

    HWND main_ = nullptr, tabs_ = nullptr, box_ = nullptr;
};

TEST_F(PictureTest, PlaysOnlyWhileTheBoxIsOnScreen) {
    ASSERT_TRUE(pump_until([&] { return IsWindowVisible(main_) != 0; }, kPlayLimitMs));
    select_page(1);
    ASSERT_TRUE(IsWindowVisible(box_));
    expect_playing("shown on its page");

    select_page(0);
    ASSERT_FALSE(IsWindowVisible(box_));
    expect_parked("on another page");

    select_page(1);
    expect_playing("back on its page");

    ShowWindow(main_, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(main_));
    expect_parked("minimised");

    ShowWindow(main_, SW_RESTORE);
    ASSERT_FALSE(IsIconic(main_));
    expect_playing("restored");
}

// Behind a window over the whole screen that took the foreground, as a full-screen game does, it
// is parked; once that window is gone, it goes on, though the trainer is not made active again
// (another window has the foreground). A window over half of it parks nothing.
TEST_F(PictureTest, ParkedWhileAWindowInFrontCoversTheWholeWindow) {
    select_page(1);
    expect_playing("shown on its page");
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    std::optional<WindowInFront> game(std::in_place, screen);
    ASSERT_TRUE(game->hwnd());
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game->hwnd(); }, 5000));
    expect_parked("behind a full-screen window");
    // A small window away from the trainer takes the foreground, so that the full-screen
    // window's going activates nothing of the trainer's: its thread ends with it, as a game's
    // does, and that alone tells.
    const WindowInFront elsewhere({0, 0, 16, 16});
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == elsewhere.hwnd(); }, 5000));
    expect_parked("behind a full-screen window, a small one in front");
    game.reset();
    expect_playing("once the full-screen window was gone");
    EXPECT_NE(GetActiveWindow(), main_) << "the trainer was made active again: not the test's case";

    RECT window;
    GetWindowRect(main_, &window);
    window.right = (window.left + window.right) / 2;
    const WindowInFront half(window);
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == half.hwnd(); }, 5000));
    pump_for(200);
    expect_playing("behind a window over half of it");
}

// Another program's full-screen game comes in front of the active trainer and parks it. The
// player goes to a small window of the same program, away from the trainer (a browser beside the
// game), and the full-screen window gives way while its thread lives on: minimised, hidden, or
// moved aside and shrunk. The preview plays again, though the trainer is not made active, and
// though under Wine no event tells of the change.
TEST_F(PictureTest, PlaysAgainOnceAnotherProgramsFullScreenWindowGivesWay) {
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    struct Case {
        const char* what;
        UINT command;
        LPARAM lparam;
    };
    const Case cases[] = {
        {"the full-screen window minimised", cover_game::kMinimiseFull, 0},
        {"the full-screen window hidden", cover_game::kHideFull, 0},
        {"the full-screen window moved to a corner and shrunk to 100 x 100", cover_game::kMoveFull,
         MAKELPARAM(cx - 100, cy - 100)},
    };
    RECT window;
    GetWindowRect(main_, &window);
    ASSERT_LT(window.right, cx - 100) << "the corner the window is moved to is over the trainer";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const cover_game::Game game(L"picture test game", kPlayLimitMs);
        ASSERT_TRUE(game.running()) << "cover_game.exe did not show its windows";
        activate_main();
        select_page(1);
        expect_playing("shown on its page");
        ASSERT_TRUE(game.tell(cover_game::kShowFull));
        ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game.full(); }, 5000));
        const DWORD parked_in = expect_parks_within("behind the full-screen window", kCoverLimitMs);
        ASSERT_TRUE(game.tell(cover_game::kFocusSmall));
        ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game.side(); }, 5000));
        expect_parked("behind the full-screen window, the game's small window in front");
        ASSERT_TRUE(game.tell(c.command, c.lparam));
        const DWORD playing_in = expect_playing(c.what, kCoverLimitMs);
        EXPECT_NE(GetActiveWindow(), main_) << "the trainer was made active: not the test's case";
        std::printf("%s: parked in %lu ms, playing again in %lu ms\n", c.what, parked_in,
                    playing_in);
        select_page(0);
    }
}

// A full-screen game that comes while another program is active (started from its launcher after
// the trainer): the trainer is not deactivated by it, and parks all the same. It plays again when
// the game ends.
TEST_F(PictureTest, ParkedBehindAFullScreenWindowThatCameWhileAnotherProgramWasActive) {
    const cover_game::Game game(L"picture test launcher", kPlayLimitMs);
    ASSERT_TRUE(game.running()) << "cover_game.exe did not show its windows";
    select_page(1);
    expect_playing("shown on its page");
    ASSERT_TRUE(game.tell(cover_game::kFocusSmall));
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game.side(); }, 5000));
    expect_playing("another program active, nothing in front");
    ASSERT_TRUE(game.tell(cover_game::kShowFull));
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game.full(); }, 5000));
    const DWORD parked_in = expect_parks_within(
        "behind a full-screen window that came while another program was active", kCoverLimitMs);
    std::printf("came while another program was active: parked in %lu ms\n", parked_in);
}

// An overlay over the whole screen in front of the trainer (layered and click-through, as games
// and their launchers put up) lets the trainer show through: it parks nothing, whether the
// trainer is active or not.
TEST_F(PictureTest, AnOverlayOverTheWholeScreenParksNothing) {
    const cover_game::Game game(L"picture test overlay", kPlayLimitMs);
    ASSERT_TRUE(game.running()) << "cover_game.exe did not show its windows";
    activate_main();
    select_page(1);
    expect_playing("shown on its page");
    ASSERT_TRUE(game.tell(cover_game::kShowOverlay));
    ASSERT_TRUE(IsWindowVisible(game.overlay()));
    // Long enough for the window to have looked at what is in front of it while it plays.
    pump_for(1500);
    expect_playing("behind the overlay, the trainer active");
    ASSERT_TRUE(game.tell(cover_game::kFocusSmall));
    ASSERT_TRUE(pump_until([&] { return GetForegroundWindow() == game.side(); }, 5000));
    pump_for(1500);
    expect_playing("behind the overlay, another program active");
}

// Back on screen it goes on from where it was parked: the frame on show when it went, for the
// rest of that frame's time, then the next; not the frames that the time off screen would have
// brought. Frames are counted by their places in the film, so a jump over 20 counts 20.
TEST_F(PictureTest, BackOnScreenItGoesOnFromWhereItWasParked) {
    select_page(1);
    ASSERT_TRUE(pump_until([&] { return frames() >= 5; }, kPlayLimitMs));
    ShowWindow(main_, SW_MINIMIZE);
    ASSERT_TRUE(pump_until([&] { return IsIconic(main_) != 0; }, kPlayLimitMs));
    pump_for(200);
    const unsigned parked = frames();
    pump_for(1000);
    const DWORD restored_at = GetTickCount();
    ShowWindow(main_, SW_RESTORE);
    ASSERT_TRUE(pump_until([&] { return frames() > parked; }, kPlayLimitMs));
    // The next frame, perhaps one more, and those of the time since the restore (under qemu the
    // window's repaint takes a few hundred ms); the second it was off screen would have brought
    // 20 more.
    const unsigned bound = 2 + (GetTickCount() - restored_at) / 50;
    EXPECT_LE(frames() - parked, bound)
        << "frames the time off screen would have brought came back";
}

// A patch run's walk keeps the GUI thread busy and only lets the runtime dispatch what waits
// between its folders: the animation goes on meanwhile, and leaves the walk time to go on too.
// Here each paint of the box takes longer than a frame, so a paint or a timer is always due, as
// under qemu: process_events must still come back. If a call does not, a watchdog ends the
// program.
TEST_F(PictureTest, GoesOnWhileTheGuiThreadIsBusyInAWalkAndLetsItGoOn) {
    select_page(1);
    ASSERT_TRUE(pump_until([&] { return frames() >= 1; }, kPlayLimitMs));
    g_paint_ms = 60;
    const rt::detail::UniqueHandle returned(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    ASSERT_TRUE(returned);
    std::atomic<bool> finished{false};
    std::thread watchdog([&] {
        while (WaitForSingleObject(returned.get(), kPlayLimitMs) == WAIT_OBJECT_0) {
            if (finished) return;
        }
        std::fprintf(stderr,
                     "process_events did not return in %lu ms while the preview played "
                     "with paints slower than its frames: the animation keeps the GUI thread to "
                     "itself\n",
                     kPlayLimitMs);
        std::fflush(stderr);
        std::_Exit(1);
    });
    const unsigned before = frames();
    const DWORD began = GetTickCount();
    bool answering = true;
    while (answering && frames() < before + 3 && GetTickCount() - began < kPlayLimitMs) {
        Sleep(20);  // a folder's listing
        answering = rt::process_events();
        SetEvent(returned.get());
    }
    finished = true;
    g_paint_ms = 0;
    SetEvent(returned.get());
    watchdog.join();
    ASSERT_TRUE(answering);
    EXPECT_GE(frames() - before, 3u) << "the animation stood still while the GUI thread was busy";
}

}  // namespace

int main(int argc, char** argv) {
    return in_window::run_in_window(argc, argv, kWindow);
}
