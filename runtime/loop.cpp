// The message loop, and the event pump for the work that runs inside a handler.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {

using detail::state;

int run() {
    auto& s = state();
    detail::load_main_window();
    if (s.window_template->created) s.window_template->created();
    ShowWindow(s.main, SW_SHOW);
    UpdateWindow(s.main);

    MSG msg;
    int code = 0;
    while (true) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            code = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0) break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    detail::stop_sounds();
    if (s.exit_routine) s.exit_routine();
    s.text_font = nullptr;
    s.title_font = nullptr;
    s.fonts.clear();
    s.big_icon.reset();
    s.small_icon.reset();
    return code;
}

namespace {

// Windows' own timers (WM_SYSTIMER: a caret's blink), which follow WM_TIMER's range.
constexpr UINT kSystemTimer = 0x0118;

// Dispatches one message, as the message loop would; false for the quit message, which it puts
// back for the message loop, which ends the program once the handler that pumped here has
// returned.
bool dispatch(const MSG& msg) {
    if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));
        state().quitting = true;
        return false;
    }
    if (!msg.hwnd && msg.message == detail::kMsgPumpMark) {
        detail::pump_mark_reached(msg.wParam);
        return true;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    return true;
}

// Dispatches the messages of a range that Windows makes when it is asked (paints, timers) once
// per window and timer; one that comes again (its handler took longer than its period, or left
// the window to paint) is the last.
bool dispatch_round(UINT first, UINT last) {
    std::vector<std::pair<HWND, WPARAM>> seen;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, first, last, PM_REMOVE)) {
        const std::pair<HWND, WPARAM> which{msg.hwnd, msg.message == WM_PAINT ? 0 : msg.wParam};
        const bool again = std::find(seen.begin(), seen.end(), which) != seen.end();
        if (!dispatch(msg)) return false;
        if (again) break;
        seen.push_back(which);
    }
    return true;
}

}  // namespace

namespace detail {

void pump_mark_reached(WPARAM serial) {
    PumpMarks& marks = state().pump_marks;
    if (serial > marks.reached) marks.reached = serial;
}

}  // namespace detail

bool process_events() {
    auto& s = state();
    if (s.quitting) return false;
    const DWORD called = GetTickCount();
    MSG msg;
    // Most calls of a walk find nothing waiting: one look, as cheap as a call can be, tells so.
    // It sees all that the rest would dispatch (a sent message is handled inside it, a quit
    // returned), and what it finds is the first of what was waiting.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return true;
    if (!dispatch(msg)) return false;
    // The posted messages that were waiting: those in front of a mark posted now, which comes
    // back after them however many are posted meanwhile (a handler that pumps messages itself
    // passes the mark on through the main window). Where no mark can be posted (a full queue),
    // as many as a queue holds.
    const WPARAM mark = ++s.pump_marks.posted;
    const bool marked =
        s.main ? PostMessageW(s.main, detail::kMsgPumpMark, mark, 0)
               : PostThreadMessageW(GetCurrentThreadId(), detail::kMsgPumpMark, mark, 0);
    constexpr int kQueueLimit = 10000;
    for (int n = 0; s.pump_marks.reached < mark && (marked || n < kQueueLimit); ++n) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
        if (!dispatch(msg)) return false;
    }
    // Input comes after posted messages: what was waiting when called, and at most one more.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE | PM_QS_INPUT)) {
        if (!dispatch(msg)) return false;
        if (static_cast<LONG>(msg.time - called) > 0) break;
    }
    // Paints and timers are made only when nothing else waits, and can always be due (a paint
    // that takes a frame's time): one round of each.
    if (!dispatch_round(WM_PAINT, WM_PAINT) || !dispatch_round(WM_TIMER, kSystemTimer)) {
        return false;
    }
    // Closed meanwhile: the quit message waits for the message loop.
    if (s.main && !IsWindow(s.main)) {
        s.quitting = true;
        return false;
    }
    return true;
}

bool quitting() {
    return state().quitting;
}

}  // namespace rt
