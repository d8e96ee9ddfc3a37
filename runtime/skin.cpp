// The XP-style skin: draws the thread's buttons, group boxes and tab controls in a colour scheme.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace detail {

struct Scheme {
    COLORREF face_top, face_bottom;  // buttons and unselected tabs
    COLORREF pressed_top, pressed_bottom;
    COLORREF border, hot, focus;
    COLORREF body_top, body_bottom, body_border;  // the tab control's page area
    COLORREF strip;                               // behind the tabs
    COLORREF accent;                              // top edge of the selected tab
    COLORREF frame;                               // group box
    COLORREF text, disabled_text, disabled_border, disabled_face;
};

// What the skin draws of a window it has taken over.
enum class Drawn : DWORD_PTR { Button, TabControl };

// The skin in force: its scheme, the hook that takes over new windows, and the windows it draws.
struct Skin {
    const Scheme* scheme = nullptr;
    HHOOK hook = nullptr;
    std::map<HWND, Drawn> windows;
};

void SkinDeleter::operator()(Skin* skin) const {
    delete skin;
}

}  // namespace detail

namespace {

using detail::Drawn;
using detail::scaled;
using detail::Scheme;
using detail::Skin;
using detail::state;

constexpr UINT_PTR kSkinSubclass = 0x5C1;
constexpr wchar_t kHotProp[] = L"VcSkinHot";

// 1 blue, 2 olive, 3 silver, after the three schemes of the XP desktop.
constexpr Scheme kSchemes[] = {
    {RGB(255, 255, 255), RGB(214, 220, 236), RGB(200, 208, 228), RGB(238, 241, 250),
     RGB(0, 60, 116), RGB(248, 179, 48), RGB(120, 150, 210), RGB(252, 252, 254), RGB(236, 240, 250),
     RGB(127, 157, 185), RGB(236, 233, 216), RGB(255, 200, 60), RGB(208, 208, 191), RGB(0, 0, 0),
     RGB(161, 161, 146), RGB(201, 199, 186), RGB(245, 244, 234)},
    {RGB(255, 255, 250), RGB(222, 226, 200), RGB(206, 212, 180), RGB(240, 242, 228), RGB(55, 98, 6),
     RGB(232, 172, 60), RGB(150, 176, 110), RGB(253, 253, 248), RGB(238, 240, 226),
     RGB(146, 158, 118), RGB(236, 233, 216), RGB(255, 196, 70), RGB(190, 196, 160), RGB(0, 0, 0),
     RGB(161, 161, 146), RGB(201, 199, 186), RGB(245, 244, 234)},
    {RGB(255, 255, 255), RGB(214, 213, 226), RGB(196, 195, 212), RGB(236, 236, 244),
     RGB(100, 100, 126), RGB(255, 190, 70), RGB(150, 160, 200), RGB(253, 253, 255),
     RGB(231, 230, 239), RGB(145, 144, 168), RGB(224, 223, 231), RGB(255, 190, 70),
     RGB(181, 180, 200), RGB(0, 0, 0), RGB(161, 161, 166), RGB(196, 196, 206), RGB(242, 242, 246)},
};

// The classes the skin takes over: the standard controls this runtime creates. Push buttons and
// group boxes are both of the class "Button"; its other styles keep their own look.
constexpr std::pair<const wchar_t*, Drawn> kSkinnedClasses[] = {
    {L"Button", Drawn::Button},
    {WC_TABCONTROLW, Drawn::TabControl},
};

Skin& skin() {
    auto& s = state().skin;
    if (!s) s.reset(new Skin);
    return *s;
}

std::wstring class_of(HWND hwnd) {
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// What the skin draws of a window of this class; nothing when it doesn't take the class over.
std::optional<Drawn> drawn_for(HWND hwnd) {
    const std::wstring name = class_of(hwnd);
    for (const auto& [skinned, drawn] : kSkinnedClasses) {
        if (_wcsicmp(name.c_str(), skinned) == 0) return drawn;
    }
    return std::nullopt;
}

COLORREF mix(COLORREF a, COLORREF b, int num, int den) {
    if (den <= 0) return a;
    auto ch = [&](int x, int y) { return x + (y - x) * num / den; };
    return RGB(ch(GetRValue(a), GetRValue(b)), ch(GetGValue(a), GetGValue(b)),
               ch(GetBValue(a), GetBValue(b)));
}

void fill(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

// Vertical gradient over r, from top at row `from` to bottom at row `to` (in r's coordinates).
void gradient(HDC dc, const RECT& r, COLORREF top, COLORREF bottom, int from, int to) {
    for (int y = r.top; y < r.bottom; ++y) {
        const int t = std::clamp(y - from, 0, std::max(to - from, 1));
        fill(dc, {r.left, y, r.right, y + 1}, mix(top, bottom, t, std::max(to - from, 1)));
    }
}

// A rounded frame of a line as thick as one pixel at 96 DPI.
void round_frame(HDC dc, const RECT& r, COLORREF colour, int radius) {
    const int width = scaled(1);
    const detail::GdiObject<HPEN> wide(width > 1 ? CreatePen(PS_INSIDEFRAME, width, colour)
                                                 : nullptr);
    SetDCPenColor(dc, colour);
    const detail::Selection pen(dc,
                                wide ? static_cast<HGDIOBJ>(wide.get()) : GetStockObject(DC_PEN));
    const detail::Selection brush(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, r.left, r.top, r.right, r.bottom, radius, radius);
}

HFONT font_of(HWND hwnd) {
    HFONT f = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    return f ? f : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

std::wstring text_of(HWND hwnd) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, s.data(), static_cast<int>(s.size()))));
    return s;
}

// Paint into an off-screen bitmap of the client area, then copy it at once: no flicker.
class Buffer {
  public:
    Buffer(HDC target, const RECT& client)
        : target_(target),
          size_{client.right, client.bottom},
          dc_(CreateCompatibleDC(target)),
          bitmap_(CreateCompatibleBitmap(target, std::max<int>(size_.cx, 1),
                                         std::max<int>(size_.cy, 1))),
          selected_(dc_.get(), bitmap_.get()) {}
    ~Buffer() { BitBlt(target_, 0, 0, size_.cx, size_.cy, dc_.get(), 0, 0, SRCCOPY); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    HDC dc() const { return dc_.get(); }

  private:
    HDC target_;
    SIZE size_;
    detail::MemoryDc dc_;
    detail::GdiObject<HBITMAP> bitmap_;
    detail::Selection selected_;
};

// Children that paint all of their own rectangle need not be painted under.
void exclude_opaque_children(HWND parent, HDC dc) {
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || (GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) continue;
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
}

// ---- tab control ----

RECT tab_body(HWND tab) {
    RECT client;
    GetClientRect(tab, &client);
    RECT item{};
    const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    int top = 0;
    for (int i = 0; i < count; ++i) {
        if (SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item))) {
            top = std::max(top, static_cast<int>(item.bottom));
        }
    }
    return {0, top, client.right, client.bottom};
}

// The page area's background, for any rectangle given in the tab control's coordinates.
void paint_body_background(HWND tab, HDC dc, const RECT& r, POINT origin) {
    const Scheme& s = *skin().scheme;
    const RECT body = tab_body(tab);
    RECT area = r;
    OffsetRect(&area, origin.x, origin.y);
    gradient(dc, area, s.body_top, s.body_bottom, body.top + origin.y, body.bottom + origin.y);
}

void draw_tab_item(HDC dc, HWND tab, int index, const RECT& rect, bool selected, bool hot) {
    const Scheme& s = *skin().scheme;
    RECT r = rect;
    if (selected) InflateRect(&r, scaled(2), 0), r.top -= scaled(2);
    const RECT body = tab_body(tab);
    r.bottom = body.top + (selected ? scaled(1) : 0);
    const int radius = scaled(5);
    const detail::GdiObject<HRGN> clip(
        CreateRoundRectRgn(r.left, r.top, r.right + 1, r.bottom + scaled(4), radius, radius));
    SelectClipRgn(dc, clip.get());
    if (selected) {
        fill(dc, r, s.body_top);
    } else {
        gradient(dc, r, s.face_top, hot ? mix(s.face_bottom, s.hot, 1, 4) : s.face_bottom, r.top,
                 r.bottom);
    }
    SelectClipRgn(dc, nullptr);
    RECT frame = r;
    frame.bottom += scaled(4);
    round_frame(dc, frame, s.body_border, radius);
    const int line = scaled(1);
    if (selected || hot) {
        const COLORREF accent = selected ? s.accent : mix(s.accent, s.face_top, 1, 2);
        fill(dc, {r.left + scaled(2), r.top, r.right - scaled(2), r.top + line},
             mix(accent, s.body_border, 1, 2));
        fill(dc, {r.left + line, r.top + line, r.right - line, r.top + scaled(3)}, accent);
    }
    if (selected) fill(dc, {r.left + line, body.top, r.right - line, body.top + line}, s.body_top);
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    RECT tr = r;
    tr.top += scaled(selected ? 2 : 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, IsWindowEnabled(tab) ? s.text : s.disabled_text);
    DrawTextW(dc, text, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void paint_tab(HWND tab, HDC target) {
    const Scheme& s = *skin().scheme;
    RECT client;
    GetClientRect(tab, &client);
    Buffer buffer(target, client);
    HDC dc = buffer.dc();
    const RECT body = tab_body(tab);
    fill(dc, {0, 0, client.right, body.top}, s.strip);
    paint_body_background(tab, dc, body, {0, 0});
    const int line = scaled(1);
    fill(dc, {body.left, body.top, body.right, body.top + line}, s.body_border);
    fill(dc, {body.left, body.bottom - line, body.right, body.bottom},
         mix(s.body_border, s.body_bottom, 1, 3));
    fill(dc, {body.left, body.top, body.left + line, body.bottom}, s.body_border);
    fill(dc, {body.right - line, body.top, body.right, body.bottom},
         mix(s.body_border, s.body_bottom, 1, 3));

    const detail::Selection font_in(dc, font_of(tab));
    const int count = static_cast<int>(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0));
    const int selected = static_cast<int>(SendMessageW(tab, TCM_GETCURSEL, 0, 0));
    const int hot = static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(tab, kHotProp))) - 1;
    RECT item{};
    // The selected tab last, so that it overlaps its neighbours.
    for (int i = 0; i < count; ++i) {
        if (i == selected) continue;
        if (SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(i),
                         reinterpret_cast<LPARAM>(&item))) {
            draw_tab_item(dc, tab, i, item, false, i == hot);
        }
    }
    if (selected >= 0 && SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(selected),
                                      reinterpret_cast<LPARAM>(&item))) {
        draw_tab_item(dc, tab, selected, item, true, false);
    }
    exclude_opaque_children(tab, target);
}

int tab_at(HWND tab, LPARAM lparam) {
    TCHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    return static_cast<int>(SendMessageW(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

void set_hot_tab(HWND tab, int index) {
    if (static_cast<int>(reinterpret_cast<INT_PTR>(GetPropW(tab, kHotProp))) - 1 == index) return;
    SetPropW(tab, kHotProp, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(index + 1)));
    RECT strip = tab_body(tab);
    strip.bottom = strip.top + 1;
    strip.top = 0;
    InvalidateRect(tab, &strip, FALSE);
}

// ---- parent background for controls on a page ----

HWND skinned_tab_above(HWND hwnd) {
    for (HWND p = GetParent(hwnd); p; p = GetParent(p)) {
        const auto found = skin().windows.find(p);
        if (found != skin().windows.end() && found->second == Drawn::TabControl) return p;
    }
    return nullptr;
}

void paint_parent_background(HWND hwnd, HDC dc, const RECT& r) {
    if (HWND tab = skinned_tab_above(hwnd)) {
        RECT in_tab = r;
        MapWindowPoints(hwnd, tab, reinterpret_cast<POINT*>(&in_tab), 2);
        paint_body_background(tab, dc, in_tab, {r.left - in_tab.left, r.top - in_tab.top});
    } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    }
}

// ---- buttons and group boxes ----

LONG button_type(HWND hwnd) {
    return GetWindowLongW(hwnd, GWL_STYLE) & BS_TYPEMASK;
}

bool draws_button(HWND hwnd) {
    const LONG type = button_type(hwnd);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_GROUPBOX;
}

void paint_push_button(HWND hwnd, HDC target) {
    const Scheme& s = *skin().scheme;
    RECT client;
    GetClientRect(hwnd, &client);
    Buffer buffer(target, client);
    HDC dc = buffer.dc();
    paint_parent_background(hwnd, dc, client);

    const bool enabled = IsWindowEnabled(hwnd);
    const bool pushed = enabled && (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED);
    const bool hot = enabled && GetPropW(hwnd, kHotProp);
    const bool focused = enabled && GetFocus() == hwnd;
    RECT face = client;
    const int radius = scaled(6);
    const detail::GdiObject<HRGN> clip(
        CreateRoundRectRgn(face.left, face.top, face.right + 1, face.bottom + 1, radius, radius));
    SelectClipRgn(dc, clip.get());
    if (!enabled) {
        fill(dc, face, s.disabled_face);
    } else if (pushed) {
        gradient(dc, face, s.pressed_top, s.pressed_bottom, face.top, face.bottom);
    } else {
        gradient(dc, face, s.face_top, s.face_bottom, face.top + face.bottom / 3, face.bottom);
    }
    SelectClipRgn(dc, nullptr);
    if (enabled && (hot || focused) && !pushed) {
        RECT ring = client;
        const int line = scaled(1);
        InflateRect(&ring, -line, -line);
        round_frame(dc, ring, hot ? s.hot : s.focus, scaled(4));
        InflateRect(&ring, -line, -line);
        round_frame(dc, ring, mix(hot ? s.hot : s.focus, s.face_top, 1, 2), scaled(3));
    }
    round_frame(dc, client, enabled ? s.border : s.disabled_border, radius);

    const detail::Selection font_in(dc, font_of(hwnd));
    const std::wstring text = text_of(hwnd);
    RECT tr = client;
    InflateRect(&tr, -scaled(detail::kButtonInsetX), -scaled(detail::kButtonInsetY));
    RECT measure = tr;
    DrawTextW(dc, text.c_str(), -1, &measure, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int h = measure.bottom - measure.top;
    tr.top += std::max<int>((tr.bottom - tr.top - h) / 2, 0);
    if (pushed) OffsetRect(&tr, scaled(detail::kButtonPush), scaled(detail::kButtonPush));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, enabled ? s.text : s.disabled_text);
    DrawTextW(dc, text.c_str(), -1, &tr, DT_CENTER | DT_WORDBREAK);
}

void paint_group_box(HWND hwnd, HDC target) {
    const Scheme& s = *skin().scheme;
    RECT client;
    GetClientRect(hwnd, &client);
    {
        Buffer buffer(target, client);
        HDC dc = buffer.dc();
        paint_parent_background(hwnd, dc, client);
        const detail::Selection font_in(dc, font_of(hwnd));
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        RECT frame = client;
        frame.top += tm.tmHeight / 2;
        round_frame(dc, frame, s.frame, scaled(6));
        const std::wstring text = text_of(hwnd);
        if (!text.empty()) {
            RECT tr{scaled(8), 0, client.right - scaled(8), tm.tmHeight};
            DrawTextW(dc, text.c_str(), -1, &tr, DT_SINGLELINE | DT_CALCRECT);
            RECT gap{tr.left - scaled(2), tr.top,
                     std::min<LONG>(tr.right + scaled(2), client.right - scaled(6)), tr.bottom};
            paint_parent_background(hwnd, dc, gap);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, IsWindowEnabled(hwnd) ? s.text : s.disabled_text);
            DrawTextW(dc, text.c_str(), -1, &tr, DT_SINGLELINE);
        }
        exclude_opaque_children(hwnd, target);
    }
}

// The box painted over its see-through children where it painted (painted, in its client
// coordinates; null: all of it): let them draw their text again there, and only there. Text
// drawn again where nothing was painted under it would lie on its own smoothed edges, which
// then darken at every redraw.
void redraw_see_through_children(HWND box, HRGN painted) {
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (!IsWindowVisible(c) || !(GetWindowLongW(c, GWL_EXSTYLE) & WS_EX_TRANSPARENT)) continue;
        if (!painted) {
            InvalidateRect(c, nullptr, FALSE);
            continue;
        }
        RECT r;
        GetWindowRect(c, &r);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
        const detail::GdiObject<HRGN> part(CreateRectRgn(0, 0, 0, 0));
        if (!part || CombineRgn(part.get(), painted, nullptr, RGN_COPY) == ERROR) continue;
        OffsetRgn(part.get(), -r.left, -r.top);
        InvalidateRgn(c, part.get(), FALSE);
    }
}

// WM_PAINT paints between BeginPaint and EndPaint; WM_PRINTCLIENT into the DC it brings.
void paint_or_print(HWND hwnd, UINT msg, WPARAM wparam, void (*paint)(HWND, HDC)) {
    if (msg == WM_PRINTCLIENT) {
        paint(hwnd, reinterpret_cast<HDC>(wparam));
        return;
    }
    const detail::PaintScope scope(hwnd);
    paint(hwnd, scope.dc());
}

// A group box's paint, and its see-through children's where it covered them: its update
// region, or all of it when printed.
void paint_or_print_group_box(HWND hwnd, UINT msg, WPARAM wparam) {
    detail::GdiObject<HRGN> painted;
    if (msg == WM_PAINT) {
        painted.reset(CreateRectRgn(0, 0, 0, 0));
        if (painted && GetUpdateRgn(hwnd, painted.get(), FALSE) == ERROR) painted.reset();
    }
    paint_or_print(hwnd, msg, wparam, paint_group_box);
    redraw_see_through_children(hwnd, painted.get());
}

void repaint_now(HWND hwnd) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

void track_leave(HWND hwnd) {
    TRACKMOUSEEVENT t{};
    t.cbSize = sizeof t;
    t.dwFlags = TME_LEAVE;
    t.hwndTrack = hwnd;
    TrackMouseEvent(&t);
}

LRESULT button_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
        case WM_PRINTCLIENT:
            if (button_type(hwnd) == BS_GROUPBOX) {
                paint_or_print_group_box(hwnd, msg, wparam);
            } else {
                paint_or_print(hwnd, msg, wparam, paint_push_button);
            }
            return 0;
        case WM_MOUSEMOVE:
            if (button_type(hwnd) != BS_GROUPBOX && !GetPropW(hwnd, kHotProp)) {
                SetPropW(hwnd, kHotProp, reinterpret_cast<HANDLE>(1));
                track_leave(hwnd);
                InvalidateRect(hwnd, nullptr, FALSE);
            }
            break;
        case WM_MOUSELEAVE:
            RemovePropW(hwnd, kHotProp);
            InvalidateRect(hwnd, nullptr, FALSE);
            break;
        // Windows' button draws itself at once on these; draw over it right after.
        case BM_SETSTATE:
        case BM_SETCHECK:
        case BM_SETSTYLE:
        case WM_ENABLE:
        case WM_SETTEXT:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONUP:
        case WM_CAPTURECHANGED:
        case WM_UPDATEUISTATE: {
            const LRESULT r = DefSubclassProc(hwnd, msg, wparam, lparam);
            if (IsWindowVisible(hwnd)) repaint_now(hwnd);
            return r;
        }
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

LRESULT tab_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_ERASEBKGND: return 1;
        case WM_PAINT:
        case WM_PRINTCLIENT: paint_or_print(hwnd, msg, wparam, paint_tab); return 0;
        case WM_MOUSEMOVE: {
            const LRESULT r = DefSubclassProc(hwnd, msg, wparam, lparam);
            if (!GetPropW(hwnd, kHotProp)) track_leave(hwnd);
            set_hot_tab(hwnd, tab_at(hwnd, lparam));
            return r;
        }
        case WM_MOUSELEAVE: set_hot_tab(hwnd, -1); break;
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK skin_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                           DWORD_PTR drawn) {
    if (msg == WM_NCDESTROY) {
        skin().windows.erase(hwnd);
        RemovePropW(hwnd, kHotProp);
        RemoveWindowSubclass(hwnd, skin_proc, kSkinSubclass);
        return DefSubclassProc(hwnd, msg, wparam, lparam);
    }
    if (skin().scheme) {
        switch (static_cast<Drawn>(drawn)) {
            case Drawn::TabControl: return tab_message(hwnd, msg, wparam, lparam);
            case Drawn::Button:
                // The style decides, and BM_SETSTYLE may change it.
                if (draws_button(hwnd)) return button_message(hwnd, msg, wparam, lparam);
                break;
        }
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

void attach(HWND hwnd) {
    if (skin().windows.count(hwnd)) return;
    const std::optional<Drawn> drawn = drawn_for(hwnd);
    if (!drawn) return;
    if (SetWindowSubclass(hwnd, skin_proc, kSkinSubclass, static_cast<DWORD_PTR>(*drawn))) {
        skin().windows.emplace(hwnd, *drawn);
    }
}

BOOL CALLBACK attach_child(HWND hwnd, LPARAM) {
    attach(hwnd);
    return TRUE;
}

BOOL CALLBACK attach_tree(HWND hwnd, LPARAM) {
    attach(hwnd);
    EnumChildWindows(hwnd, attach_child, 0);
    return TRUE;
}

BOOL CALLBACK redraw_tree(HWND hwnd, LPARAM) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    return TRUE;
}

// Windows the thread creates later are skinned as they are created.
LRESULT CALLBACK on_thread_message(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION) {
        const auto* m = reinterpret_cast<const CWPSTRUCT*>(lparam);
        if (m->message == WM_CREATE) attach(m->hwnd);
    }
    return CallNextHookEx(nullptr, code, wparam, lparam);
}

void remove_skin() {
    Skin& s = skin();
    if (s.hook) UnhookWindowsHookEx(s.hook);
    s.hook = nullptr;
    const std::map<HWND, Drawn> windows = std::move(s.windows);
    s.windows.clear();
    for (const auto& [h, drawn] : windows) {
        if (!IsWindow(h)) continue;
        RemoveWindowSubclass(h, skin_proc, kSkinSubclass);
        RemovePropW(h, kHotProp);
    }
    s.scheme = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), redraw_tree, 0);
}

}  // namespace

int set_xp_style(int scheme) {
    remove_skin();
    if (scheme < 1 || scheme > 3) return 0;
    Skin& s = skin();
    s.scheme = &kSchemes[scheme - 1];
    s.hook = SetWindowsHookExW(WH_CALLWNDPROC, on_thread_message, nullptr, GetCurrentThreadId());
    EnumThreadWindows(GetCurrentThreadId(), attach_tree, 0);
    EnumThreadWindows(GetCurrentThreadId(), redraw_tree, 0);
    return scheme;
}

}  // namespace rt
