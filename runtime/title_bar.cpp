// The main window's title under Wine.
//
// Where Wine draws a window's frame itself (no window manager, or one told not to decorate), it
// paints the title bar inside the program, in the caption font (Tahoma) and through the prefix's
// font links. Where nothing links a Chinese face to Tahoma, as in a plain prefix, the title's
// Chinese characters come out as boxes. So while Wine paints the frame, the window answers its
// WM_GETTEXT with no text, and Wine paints the bar, the icon and the buttons with no title on it;
// then the title is drawn on the bar where Wine would have put it, in the face of the window's
// texts and the caption's own colours. Tahoma's title is never drawn, so it can't show between
// the two. Only the window's own thread, inside those paints, gets the empty answer: other
// programs read the title from Wine's server, which keeps it unchanged, and so do a second
// start's search and the desktop's window list.
#include <windows.h>

#include <utility>

#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

// Raises a flag for the life of the scope, then puts back what it was: a frame paint that starts
// inside another (Wine's painting may send the window one of the four messages again) must not
// lower it for the rest of the outer one.
class RaisedFlag {
  public:
    explicit RaisedFlag(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~RaisedFlag() { flag_ = was_; }
    RaisedFlag(const RaisedFlag&) = delete;
    RaisedFlag& operator=(const RaisedFlag&) = delete;

  private:
    bool& flag_;
    bool was_;
};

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

// The title on the bar Wine has just painted, inside `update` (a region in screen coordinates, or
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
    dc.select(font);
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
        case WM_GETTEXT:
            if (!bar.painting_frame) return false;
            if (wparam > 0) reinterpret_cast<wchar_t*>(lparam)[0] = L'\0';
            result = 0;
            return true;
        case WM_NCPAINT:
        case WM_NCACTIVATE:
        case WM_SETTEXT:
        case WM_SETICON: break;
        default: return false;
    }
    if (msg == WM_NCACTIVATE) bar.active = wparam != FALSE;
    {
        const RaisedFlag painting(bar.painting_frame);
        result = DefWindowProcW(hwnd, msg, wparam, lparam);
    }
    // With -1 in lParam, WM_NCACTIVATE only records the state and paints nothing.
    if (msg == WM_NCACTIVATE && lparam == -1) return true;
    if (msg == WM_SETTEXT && !result) return true;
    draw_title(hwnd, font, msg == WM_NCPAINT ? reinterpret_cast<HRGN>(wparam) : whole_frame());
    return true;
}

}  // namespace rt::detail
