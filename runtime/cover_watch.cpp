// The watch on what covers the main window: the facts gathered from the z-order, the system's
// events and waits that ask for a new look, and the timer that asks while the window is covered.
#include "runtime/cover_watch.h"

#include <utility>

#include "runtime/internal.h"

namespace rt::detail {
namespace {

// EVENT_OBJECT_CLOAKED and _UNCLOAKED, of Windows 8 and later.
constexpr DWORD kObjectCloaked = 0x8017, kObjectUncloaked = 0x8018;
// The main window's timer that asks for a look while it is covered; it has no other.
constexpr UINT_PTR kCoveredLookTimer = 1;
// The walk up the z-order is bounded, as the order may change under it and lead it round: no
// desktop has this many windows in front of one (it is Windows' default quota of windows for a
// whole process).
constexpr int kMostWindowsInFront = 10000;

// Hidden by the system though shown (another virtual desktop, a suspended app): Windows 8 and
// later.
bool cloaked(HWND hwnd) {
    using GetAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
    static const auto get =
        exported<GetAttribute>(system_library(L"dwmapi.dll"), "DwmGetWindowAttribute");
    constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED
    DWORD value = 0;
    return get && SUCCEEDED(get(hwnd, kCloaked, &value, sizeof value)) && value != 0;
}

ScreenRect screen_rect(const RECT& r) {
    return {r.left, r.top, r.right, r.bottom};
}

// What the system tells of a window in front. Of a hidden one nothing more is asked: it hides
// nothing whatever else it is.
FrontWindow front_window(HWND hwnd) {
    FrontWindow w;
    w.visible = IsWindowVisible(hwnd) != 0;
    if (!w.visible) return w;
    RECT r;
    if (GetWindowRect(hwnd, &r)) w.rect = screen_rect(r);
    w.minimised = IsIconic(hwnd) != 0;
    const auto ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    w.layered = (ex & WS_EX_LAYERED) != 0;
    w.click_through = (ex & WS_EX_TRANSPARENT) != 0;
    w.cloaked = cloaked(hwnd);
    DWORD pid = 0;
    w.thread = GetWindowThreadProcessId(hwnd, &pid);
    w.process = pid;
    return w;
}

// The windows in front of the main window, nearest first, and what the system tells of each.
struct InFront {
    std::vector<HWND> windows;
    std::vector<FrontWindow> facts;
};
InFront windows_in_front(HWND main) {
    InFront in_front;
    int n = 0;
    for (HWND h = GetWindow(main, GW_HWNDPREV); h && n < kMostWindowsInFront;
         h = GetWindow(h, GW_HWNDPREV), ++n) {
        in_front.windows.push_back(h);
        in_front.facts.push_back(front_window(h));
    }
    return in_front;
}

// Whether a window that covered part of the main window stands as it did: shown, not minimised,
// in its place. Two questions to the system, where a whole look asks several of every window in
// front.
bool stands_as_it_did(HWND hwnd, const ScreenRect& was) {
    const auto style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    RECT r;
    return (style & WS_VISIBLE) && !(style & WS_MINIMIZE) && GetWindowRect(hwnd, &r) &&
           screen_rect(r) == was;
}

}  // namespace

void CoverWatch::update(bool wanted) {
    asked_ = false;
    if (!wanted) {
        stop();
        return;
    }
    if (!watching_) start();
    looked_at_ = GetTickCount64();
    const HWND main = state().main;
    RECT r;
    Cover cover;
    covering_.clear();
    if (main && GetWindowRect(main, &r)) {
        const InFront in_front = windows_in_front(main);
        cover = cover_of(screen_rect(r), in_front.facts);
        if (cover.whole) {
            for (const std::size_t i : cover.windows) {
                covering_.emplace_back(in_front.windows[i], in_front.facts[i].rect);
            }
        }
    }
    covered_ = cover.whole;
    follow(cover);
    set_covered_timer(covered_);
}

// While the windows that cover the main window stand as they did, it stays covered: a window
// that comes in front can't uncover it, and the main window's own moves and activation ask for a
// whole look. Only a change of theirs needs one.
void CoverWatch::look_again_if_cover_changed() {
    for (const auto& [hwnd, rect] : covering_) {
        if (!stands_as_it_did(hwnd, rect)) {
            pictures_screen_changed();
            return;
        }
    }
}

void CoverWatch::ask() {
    if (!asked_.exchange(true)) PostMessageW(state().main, kMsgCoverMayHaveChanged, 0, 0);
}

// Changes that can cover or uncover the window, of any process but this one, whose own changes
// reach its windows as messages. A hook that can't be set leaves the looks of the playing
// picture and the covered window's timer to find what it would have told.
void CoverWatch::start() {
    watching_ = true;
    constexpr std::pair<DWORD, DWORD> kRanges[] = {
        {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
        {EVENT_SYSTEM_MOVESIZEEND, EVENT_SYSTEM_MOVESIZEEND},
        {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
        {EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE},
        {kObjectCloaked, kObjectUncloaked},
    };
    for (const auto& [first, last] : kRanges) {
        WinEventHook hook(SetWinEventHook(first, last, nullptr, on_event, 0, 0,
                                          WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS));
        if (hook) hooks_.push_back(std::move(hook));
    }
}

void CoverWatch::stop() {
    hooks_.clear();
    follow({});
    set_covered_timer(false);
    covering_.clear();
    watching_ = false;
    covered_ = false;
}

// While the window is covered whole: the moves and resizes of the covering processes' windows,
// where a hook on every process's locations would also wake for every move of the mouse pointer;
// and the end of each covering thread, as a window goes with its thread (a game that ends). A
// hook or a wait that can't be set is left to the covered window's timer.
void CoverWatch::follow(const Cover& cover) {
    const std::vector<std::uint32_t> none;
    follow_only(moves_, covered_ ? cover.processes : none, [](std::uint32_t pid) {
        WinEventHook hook(SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                          nullptr, on_event, pid, 0, WINEVENT_OUTOFCONTEXT));
        return hook ? std::optional<Moves>(Moves{pid, std::move(hook)}) : std::nullopt;
    });
    follow_only(ends_, covered_ ? cover.threads : none, [this](std::uint32_t tid) {
        ThreadEnd end{tid, UniqueHandle(OpenThread(SYNCHRONIZE, FALSE, tid)), nullptr};
        HANDLE wait = nullptr;
        if (!end.thread ||
            !RegisterWaitForSingleObject(&wait, end.thread.get(), on_thread_end, this, INFINITE,
                                         WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
            return std::optional<ThreadEnd>();
        }
        end.wait.reset(wait);
        return std::optional<ThreadEnd>(std::move(end));
    });
}

void CoverWatch::set_covered_timer(bool on) {
    if (on == timer_on_) return;
    const HWND main = state().main;
    if (on) {
        timer_on_ = SetTimer(main, kCoveredLookTimer, kCoveredLookMs, on_covered_timer) != 0;
    } else {
        KillTimer(main, kCoveredLookTimer);
        timer_on_ = false;
    }
}

// Only top-level windows: not the caret, the pointer, a window's parts or its child windows.
void CALLBACK CoverWatch::on_event(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                                   DWORD) {
    if (hwnd && object == OBJID_WINDOW && child == CHILDID_SELF &&
        GetAncestor(hwnd, GA_ROOT) == hwnd) {
        cover_may_have_changed();
    }
}

// In the system's wait thread.
void CALLBACK CoverWatch::on_thread_end(void* watch, BOOLEAN) {
    static_cast<CoverWatch*>(watch)->ask();
}

// On the GUI thread, in the main window's WM_TIMER.
void CALLBACK CoverWatch::on_covered_timer(HWND, UINT, UINT_PTR, DWORD) {
    covered_timer_fired();
}

}  // namespace rt::detail
