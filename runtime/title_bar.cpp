// The main window's title under Wine.
//
// Where Wine draws a window's frame itself (no window manager, or one told not to decorate), it
// paints the title bar inside the program, in the caption font (Tahoma) and through the prefix's
// font links. Where nothing links a Chinese face to Tahoma, as in a plain prefix, the title's
// Chinese characters come out as boxes. So while Wine paints the frame, the window answers Wine's
// WM_GETTEXT with no text, and Wine paints the bar, the icon and the buttons with no title on it.
// Wine asks just after it has painted the bar and the buttons, for the title it would draw next:
// the title is drawn then, where Wine would have put it, in the face of the window's texts and
// the caption's own colours. Tahoma's title is never drawn, so it can't show between the two.
// Nothing else is drawn between the bar and its title: Wine copies the window's picture to the
// screen whenever a thread of the process waits for messages, and drawn after the whole frame
// paint, the title was missing from the bar on screen now and then under qemu.
//
// Only Wine's painter gets the empty answer: a WM_GETTEXT that another thread or program sends
// gets the title at any moment, a paint's included. Wine's painter asks from the window's own
// thread, and the one sure sign of that is what a WH_CALLWNDPROC hook is told for each sent
// message; so the hook is on while Wine paints. InSendMessageEx can't tell them apart under
// Wine, which keeps its answer per thread rather than per message: its painter's question in a
// paint made for another thread's message (a SetWindowText from outside, an activation by
// another program) comes out as ISMEX_SEND or ISMEX_NOTIFY, as that message's would. Answered
// with the title, that question put Tahoma's title under ours. WM_GETTEXTLENGTH is never asked by
// the painter and always gets the length. Other programs' GetWindowText reads Wine's server,
// which keeps the title unchanged.
#include <windows.h>

#include <utility>

#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

// Tells the watch's owner who sent each WM_GETTEXT that reaches a window of the thread: the hook
// is told, per message, whether this thread sent it. Noted after the hooks further down the
// chain have run, so that a message they send can't take this one's place.
LRESULT CALLBACK note_sender(int code, WPARAM sent_by_this_thread, LPARAM lparam) {
    const LRESULT next = CallNextHookEx(nullptr, code, sent_by_this_thread, lparam);
    if (code == HC_ACTION) {
        const auto& sent = *reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (sent.message == WM_GETTEXT) {
            state().title_bar.question = {sent.hwnd, sent.wParam, sent_by_this_thread == 0};
        }
    }
    return next;
}

// For the life of one frame paint: the flag raised, the region noted, the thread's sent
// messages watched. A paint that starts inside another (Wine's painting may send the window one
// of the four messages again) puts back what the outer one had, so it can't end the outer one's
// early. Where the watch can't be set, every question in the paint is taken for Wine's: a
// moment's empty answer rather than Tahoma's boxes.
class FramePaint {
  public:
    FramePaint(TitleBar& bar, HRGN region)
        : bar_(bar), was_painting_(bar.painting_frame), was_region_(bar.painting_region) {
        bar_.painting_frame = true;
        bar_.painting_region = region;
        if (!bar_.sender_watch) {
            bar_.sender_watch =
                SetWindowsHookExW(WH_CALLWNDPROC, note_sender, nullptr, GetCurrentThreadId());
            watching_ = bar_.sender_watch != nullptr;
        }
    }
    ~FramePaint() {
        if (watching_) {
            UnhookWindowsHookEx(bar_.sender_watch);
            bar_.sender_watch = nullptr;
            bar_.question = {};
        }
        bar_.painting_region = was_region_;
        bar_.painting_frame = was_painting_;
    }
    FramePaint(const FramePaint&) = delete;
    FramePaint& operator=(const FramePaint&) = delete;

  private:
    TitleBar& bar_;
    bool was_painting_;
    HRGN was_region_;
    bool watching_ = false;
};

// Whether the WM_GETTEXT the window procedure has now is one that another thread sent, as the
// watch saw it just before. What it saw is used once.
bool asked_by_another_thread(TitleBar& bar, HWND hwnd, WPARAM size) {
    const TitleBar::Question q = std::exchange(bar.question, {});
    return q.from_another_thread && q.hwnd == hwnd && q.size == size;
}

// Where Wine puts the title, in window coordinates: inside the dialog frame, on the bar one
// caption high less its bottom line, past the icon, short of the buttons, two pixels in.
RECT title_place(HWND hwnd) {
    RECT window{};
    GetWindowRect(hwnd, &window);
    const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
    const int frame_x = GetSystemMetrics(SM_CXDLGFRAME);
    const int frame_y = GetSystemMetrics(SM_CYDLGFRAME);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    RECT r{frame_x, frame_y, window.right - window.left - frame_x, frame_y + caption - 1};
    r.left += GetSystemMetrics(SM_CXSMICON) + 2 + 2;
    r.right -= caption - 1;  // the close button
    if (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) r.right -= 2 * (GetSystemMetrics(SM_CXSIZE) + 1);
    return r;
}

// WM_NCPAINT's wParam for the whole frame, in place of a region.
HRGN whole_frame() {
    return reinterpret_cast<HRGN>(1);
}

// The frame's DC, clipped to `update` (a region in screen coordinates, or whole_frame()).
WindowDc frame_dc(HWND hwnd, HRGN update) {
    if (update == whole_frame()) return WindowDc::window(hwnd);
    // GetDCEx takes the region it is given: a copy.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    if (clip && CombineRgn(clip, update, nullptr, RGN_COPY) == ERROR) {
        DeleteObject(clip);
        clip = nullptr;
    }
    if (!clip) return {};
    return WindowDc::ex(hwnd, clip, DCX_WINDOW | DCX_INTERSECTRGN);
}

// The title on the bar Wine is painting, inside `update` (a region in screen coordinates, or
// whole_frame()): beyond it the bar still holds the title drawn before, and a second
// smoothed copy over it would thicken its edges.
void draw_title(HWND hwnd, HFONT font, HRGN update) {
    if (!IsWindowVisible(hwnd)) return;
    wchar_t title[256];
    const int length = static_cast<int>(
        DefWindowProcW(hwnd, WM_GETTEXT, ARRAYSIZE(title), reinterpret_cast<LPARAM>(title)));
    if (length <= 0) return;
    WindowDc dc = frame_dc(hwnd, update);
    if (!dc) return;
    RECT place = title_place(hwnd);
    IntersectClipRect(dc.get(), place.left, place.top, place.right, place.bottom);
    const Selection font_in(dc.get(), font);
    SetTextColor(dc.get(), GetSysColor(state().title_bar.active ? COLOR_CAPTIONTEXT
                                                                : COLOR_INACTIVECAPTIONTEXT));
    SetBkMode(dc.get(), TRANSPARENT);
    DrawTextW(dc.get(), title, length, &place, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_LEFT);
}

constexpr int kTitlePoints = 9;

}  // namespace

// The face of the window's texts at 9 points, the size of Windows' own titles: at the texts' 11
// pixels the name's densest characters (罪, 盗) run their strokes together in a title's colours.
// Null on Windows, and where the texts have no face of their own: Wine's caption font then draws
// the title.
HFONT choose_title_font(HFONT text_font, int dpi) {
    if (!running_under_wine() || !text_font || text_font == GetStockObject(DEFAULT_GUI_FONT)) {
        return nullptr;
    }
    LOGFONTW lf{};
    if (!GetObjectW(text_font, sizeof lf, &lf)) return nullptr;
    lf.lfHeight = point_height(kTitlePoints, dpi);
    GdiObject<HFONT> font(CreateFontIndirectW(&lf));
    return font ? state().keep(std::move(font)) : nullptr;
}

bool title_bar_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
    const HFONT font = state().title_font;
    if (!font) return false;
    TitleBar& bar = state().title_bar;
    // Wine paints the frame on these four, and on no other message of the window.
    switch (msg) {
        case WM_GETTEXT: {
            if (!bar.painting_frame) return false;
            const bool another_thread = asked_by_another_thread(bar, hwnd, wparam);
            if (another_thread) return false;
            draw_title(hwnd, font, bar.painting_region);
            if (wparam > 0) reinterpret_cast<wchar_t*>(lparam)[0] = L'\0';
            result = 0;
            return true;
        }
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_SETTEXT:
        case WM_SETICON: break;
        default: return false;
    }
    if (msg == WM_NCACTIVATE) bar.active = wparam != FALSE;
    const FramePaint paint(bar, msg == WM_NCPAINT ? reinterpret_cast<HRGN>(wparam) : whole_frame());
    result = DefWindowProcW(hwnd, msg, wparam, lparam);
    return true;
}

}  // namespace rt::detail
