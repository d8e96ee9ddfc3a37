// The watch on what covers the main window (a full-screen game in front of it), for the picture
// boxes, which play only where they can be seen.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>
#include <vector>

#include "runtime/cover.h"
#include "runtime/handles.h"

namespace rt::detail {

// Whether the main window is covered whole by the windows in front of it (cover.h has the rule).
// It looks at the z-order when asked: the system's events ask (windows shown, hidden,
// minimised, restored, cloaked or made foreground, the covering windows moved, a covering
// window's thread ended), the main window asks when it is activated, deactivated or moved, a
// playing picture asks once a second on its frame's timer, and while the window is covered a
// slow timer checks every 2 s that the windows covering it stand as they did, and looks where
// one does not. Wine 8 raises none of those events for another program's windows
// but their creation, so there the looks of the playing picture find a cover that comes while
// another program is active, and the slow timer finds one that is minimised, hidden or moved
// aside; where the events come (Windows), they decide at once. Each ask reaches the main window
// as a message, one for a burst. Nothing is watched while no picture wants to play.
class CoverWatch {
  public:
    CoverWatch() = default;
    CoverWatch(const CoverWatch&) = delete;
    CoverWatch& operator=(const CoverWatch&) = delete;
    ~CoverWatch() { stop(); }

    bool covered() const { return covered_; }

    // Looks anew and watches while `wanted`; otherwise stops watching and counts as uncovered.
    void update(bool wanted);

    // Whether a playing picture's frame should look again: a second since the last look.
    bool look_due(ULONGLONG now) const { return watching_ && now - looked_at_ >= kPlayingLookMs; }

    // Asks the main window to look again, by a message; asks before it has looked make one.
    // Any thread may ask.
    void ask();

    // The covered window's timer fired: it looks again where a window that covered it has
    // changed.
    void look_again_if_cover_changed();

  private:
    // How often a playing picture looks, on the frames it shows anyway, and how often the covered
    // window checks on the windows covering it, on a timer of its own: a cover that comes or goes
    // unannounced is seen within 2 s. Under Wine 8 each firing of that timer wakes the GUI thread
    // one to three times (its Linux thread's context switches: 0.5 to 0.8 a second for a timer that
    // does nothing).
    static constexpr ULONGLONG kPlayingLookMs = 1000;
    static constexpr UINT kCoveredLookMs = 2000;

    // A thread whose windows cover part of the main window, and the wait for its end. The wait
    // is let go before the thread's handle is closed.
    struct ThreadEnd {
        std::uint32_t id = 0;
        UniqueHandle thread;
        RegisteredWait wait;
    };
    // A hook on the moves of one process's windows.
    struct Moves {
        std::uint32_t id = 0;
        WinEventHook hook;
    };

    void start();
    void stop();
    void follow(const Cover& cover);
    void set_covered_timer(bool on);

    static void CALLBACK on_event(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                                  DWORD);
    static void CALLBACK on_thread_end(void* watch, BOOLEAN);
    static void CALLBACK on_covered_timer(HWND, UINT, UINT_PTR, DWORD);

    std::vector<WinEventHook> hooks_;
    std::vector<Moves> moves_;
    std::vector<ThreadEnd> ends_;
    // The windows that cover the main window whole, and where each stood, while it is covered.
    std::vector<std::pair<HWND, ScreenRect>> covering_;
    bool watching_ = false;
    bool covered_ = false;
    bool timer_on_ = false;
    ULONGLONG looked_at_ = 0;
    std::atomic<bool> asked_{false};
};

}  // namespace rt::detail
