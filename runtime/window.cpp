// Builds the main window and its components from the template, runs the message loop, and pumps
// events for the work that runs inside a handler.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace detail {

State& state() {
    static State s;
    return s;
}

ComponentState* find(HWND hwnd) {
    for (auto& c : state().components) {
        if (c.hwnd == hwnd) return &c;
    }
    return nullptr;
}

}  // namespace detail

namespace {

using detail::ComponentState;
using detail::state;

using detail::kMainClass;
constexpr wchar_t kLabelClass[] = L"VcLabel";
constexpr wchar_t kTransparentLabelClass[] = L"VcTransparentLabel";
constexpr wchar_t kPictureClass[] = L"VcPictureBox";
constexpr wchar_t kTimerClass[] = L"VcTimer";
constexpr UINT_PTR kTimerId = 1000;

ComponentState* named_state(const wchar_t* name) {
    if (!name) return nullptr;
    for (auto& c : state().components) {
        if (std::wstring_view(c.entry->name) == name) return &c;
    }
    return nullptr;
}

HWND parent_hwnd(const ComponentState& c) {
    if (!c.entry->parent) return state().main;
    const ComponentState* p = named_state(c.entry->parent);
    return p ? p->hwnd : nullptr;
}

bool on_shown_page(const ComponentState& c) {
    if (c.entry->page < 0) return true;
    const ComponentState* tab = named_state(c.entry->parent);
    return !tab || !tab->hwnd ||
           static_cast<int>(SendMessageW(tab->hwnd, TCM_GETCURSEL, 0, 0)) == c.entry->page;
}

// Hides the old page before showing the new one, then repaints the whole tab control: the
// group boxes and see-through labels of a page do not paint their own background.
void refresh_pages() {
    const auto& comps = state().components;
    for (bool showing : {false, true}) {
        for (const auto& c : comps) {
            if (c.entry->page < 0 || !c.hwnd || c.entry->kind == Kind::Timer) continue;
            if ((c.visible && on_shown_page(c)) == showing) detail::apply_visibility(c);
        }
    }
    for (const auto& c : comps) {
        if (c.entry->kind == Kind::TabControl && c.hwnd) {
            RedrawWindow(c.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }
}

// Messages a component's parent receives on behalf of its children.
bool handle_child_notification(UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_COMMAND && HIWORD(wparam) == BN_CLICKED) {
        ComponentState* c = detail::find(reinterpret_cast<HWND>(lparam));
        if (c && c->entry->kind == Kind::Button && c->entry->events.click) c->entry->events.click();
        return c != nullptr;
    }
    if (msg == WM_NOTIFY) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lparam);
        ComponentState* c = detail::find(hdr->hwndFrom);
        if (c && c->entry->kind == Kind::TabControl && hdr->code == TCN_SELCHANGE) {
            if (c->entry->events.page_changed) c->entry->events.page_changed();
            refresh_pages();
            return true;
        }
    }
    return false;
}

// WM_SETCURSOR: the component's own cursor over its client area.
bool set_cursor(const ComponentState& c, LPARAM lparam) {
    if (LOWORD(lparam) != HTCLIENT) return false;
    SetCursor(LoadCursorW(nullptr, c.entry->cursor == Cursor::Hand ? IDC_HAND : IDC_ARROW));
    return true;
}

// Windows' standard controls among the components get their cursor and their children's
// notifications through this subclass; the runtime's own classes handle them in drawn_proc.
LRESULT CALLBACK component_subclass(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                    DWORD_PTR ref) {
    const auto* c = reinterpret_cast<const ComponentState*>(ref);
    switch (msg) {
        case WM_SETCURSOR:
            if (c && set_cursor(*c, lparam)) return TRUE;
            break;
        case WM_COMMAND:
        case WM_NOTIFY:
            if (handle_child_notification(msg, wparam, lparam)) return 0;
            break;
        default: break;
    }
    return DefSubclassProc(hwnd, msg, wparam, lparam);
}

HFONT font_for(const ComponentTemplate& entry) {
    if (!entry.font) return state().text_font;
    LOGFONTW lf{};
    lf.lfHeight = detail::font_height(entry.font->height, state().dpi);
    lf.lfWeight = entry.font->weight;
    // The template gives size, weight and face; the rest are the runtime's normal settings.
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = 0;
    lf.lfClipPrecision = 0;
    lf.lfQuality = PROOF_QUALITY;
    lf.lfPitchAndFamily = 0;
    lstrcpynW(lf.lfFaceName, entry.font->face ? entry.font->face : L"", LF_FACESIZE);
    return state().keep(detail::GdiObject<HFONT>(CreateFontIndirectW(&lf)));
}

// Each component's font at the window's DPI.
void choose_fonts() {
    for (auto& c : state().components) c.font = font_for(*c.entry);
}

// What a component's text needs of its rectangle at the window's DPI: a button its caption on one
// line inside the skin's inset, a label every line of its text down to the last one's characters
// (as labels.cpp shows a text whole). A text set later is not measured.
detail::Extent text_needs(const ComponentState& c, const detail::Box& box) {
    const ComponentTemplate& t = *c.entry;
    const bool label = t.kind == Kind::Label || t.kind == Kind::TransparentLabel;
    if (!t.text || !*t.text || (t.kind != Kind::Button && !label)) return {};
    // Nor a text in a face of its own, which the program may make available only later (the
    // calligraphy, when first shown): Wine keeps the stand-in face of a font used before that.
    if (t.font) return {};
    const detail::MemoryDc dc(CreateCompatibleDC(nullptr));
    if (!dc) return {};
    const detail::Selection font_in(dc.get(), c.font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc.get(), &tm);
    if (t.kind == Kind::Button) {
        RECT r{};
        DrawTextW(dc.get(), t.text, -1, &r, DT_SINGLELINE | DT_CALCRECT);
        using detail::kButtonInsetX, detail::kButtonInsetY, detail::kButtonPush;
        return {r.right + 2 * detail::scaled(kButtonInsetX) + detail::scaled(kButtonPush),
                r.bottom + 2 * detail::scaled(kButtonInsetY) + detail::scaled(kButtonPush)};
    }
    RECT r{0, 0, box.width(), 0};
    UINT flags = DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT;
    if (t.align == Align::Center) flags |= DT_CENTER;
    DrawTextW(dc.get(), t.text, -1, &r, flags);
    const int pitch = std::max<int>(tm.tmHeight, 1);
    const int lines = std::max<int>((r.bottom + pitch - 1) / pitch, 1);
    // A border takes its width on each side.
    const int border =
        t.border == Border::None ? 0 : 2 * detail::system_metric(SM_CYEDGE, state().dpi);
    return {0, (lines - 1) * pitch + tm.tmAscent + border};
}

// Every component's rectangle at the window's DPI, with the fonts it has at it.
std::vector<detail::Box> lay_out() {
    const auto& comps = state().components;
    return detail::layout(state().window_template->components, state().dpi,
                          [&](const ComponentTemplate& t, const detail::Box& box) {
                              const auto i = static_cast<std::size_t>(
                                  &t - state().window_template->components.data());
                              return text_needs(comps[i], box);
                          });
}

LRESULT CALLBACK drawn_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    ComponentState* c = detail::find(hwnd);
    if (c) {
        switch (msg) {
            case WM_PAINT:
                if (c->entry->kind == Kind::Label || c->entry->kind == Kind::TransparentLabel) {
                    detail::paint_label(hwnd, *c);
                    return 0;
                }
                if (c->entry->kind == Kind::PictureBox) {
                    const detail::PaintScope paint(hwnd);
                    detail::paint_picture(hwnd, paint.dc());
                    return 0;
                }
                break;
            case WM_SETCURSOR:
                if (set_cursor(*c, lparam)) return TRUE;
                break;
            case WM_ERASEBKGND:
                // Both paint all they show in WM_PAINT.
                if (c->entry->kind == Kind::TransparentLabel ||
                    c->entry->kind == Kind::PictureBox) {
                    return 1;
                }
                break;
            case WM_SETFONT: SetPropW(hwnd, L"VcFont", reinterpret_cast<HANDLE>(wparam)); return 0;
            case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropW(hwnd, L"VcFont"));
            case WM_TIMER: {
                const LRESULT r = DefWindowProcW(hwnd, msg, wparam, lparam);
                if (wparam == kTimerId && c->entry->events.tick) c->entry->events.tick();
                return r;
            }
            case detail::kMsgFeedback:
                if (c->entry->events.feedback) {
                    return c->entry->events.feedback(static_cast<int>(wparam),
                                                     static_cast<int>(lparam));
                }
                return 0;
            case WM_DESTROY:
                if (c->entry->kind == Kind::PictureBox) detail::stop_picture(hwnd);
                if (c->timer_armed) KillTimer(hwnd, kTimerId);
                c->timer_armed = false;
                RemovePropW(hwnd, L"VcFont");
                break;
            default: break;
        }
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (LRESULT result = 0; detail::title_bar_message(hwnd, msg, wparam, lparam, result)) {
        return result;
    }
    switch (msg) {
        case WM_SHOWWINDOW:
            if (wparam && state().window_template->shown) state().window_template->shown();
            break;
        case WM_COMMAND:
        case WM_NOTIFY:
            if (handle_child_notification(msg, wparam, lparam)) return 0;
            break;
        case WM_DPICHANGED:
            detail::lay_out_again(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// The template's icon is 32 pixels at 96 DPI.
constexpr int kIconSize = 32;

// Of the sizes the icon resource holds, the one nearest to `wanted`: an icon drawn from its own
// pixels, never one stretched from another size.
int nearest_icon_size(HINSTANCE inst, const wchar_t* icon, int wanted) {
    HRSRC found = FindResourceW(inst, icon, RT_GROUP_ICON);
    HGLOBAL loaded = found ? LoadResource(inst, found) : nullptr;
    const auto* dir = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(inst, found) : 0;
    // A header of three words, then an entry of 14 bytes per image, whose first byte is its width
    // (0 for 256).
    constexpr DWORD kHeader = 6, kEntry = 14;
    if (!dir || size < kHeader) return wanted;
    const int count = dir[4] | dir[5] << 8;
    int best = wanted;
    for (int i = 0; i < count && kHeader + kEntry * (i + 1) <= size; ++i) {
        const int width = dir[kHeader + kEntry * i] ? dir[kHeader + kEntry * i] : 256;
        if (best == wanted || std::abs(width - wanted) < std::abs(best - wanted)) best = width;
    }
    return best;
}

// The template's icon at its size nearest to `size`, made for this window alone; null without one.
detail::Icon load_icon(HINSTANCE inst, int size) {
    const wchar_t* icon = state().window_template->icon;
    if (!icon) return nullptr;
    const int nearest = nearest_icon_size(inst, icon, size);
    return detail::Icon(
        static_cast<HICON>(LoadImageW(inst, icon, IMAGE_ICON, nearest, nearest, 0)));
}

// The window's icons at its DPI: the title bar's and the task bar's. The old ones go once the
// window holds the new ones.
void set_icons(int dpi) {
    auto& s = state();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    detail::Icon big = load_icon(inst, detail::scaled(kIconSize));
    detail::Icon small = load_icon(inst, detail::system_metric(SM_CXSMICON, dpi));
    if (!big || !small) return;
    SendMessageW(s.main, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(s.main, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    s.big_icon = std::move(big);
    s.small_icon = std::move(small);
}

bool register_classes(HINSTANCE inst) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = main_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    const wchar_t* icon = state().window_template->icon;
    const int size = icon ? nearest_icon_size(inst, icon, detail::scaled(kIconSize)) : kIconSize;
    wc.hIcon =
        static_cast<HICON>(LoadImageW(inst, icon, IMAGE_ICON, size, size, icon ? 0 : LR_SHARED));
    wc.hIconSm = wc.hIcon;
    if (!RegisterClassExW(&wc)) return false;

    wc.hIcon = wc.hIconSm = nullptr;
    wc.lpfnWndProc = drawn_proc;
    wc.lpszClassName = kLabelClass;
    if (!RegisterClassExW(&wc)) return false;
    wc.lpszClassName = kPictureClass;
    if (!RegisterClassExW(&wc)) return false;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = kTransparentLabelClass;
    if (!RegisterClassExW(&wc)) return false;
    wc.lpszClassName = kTimerClass;
    return RegisterClassExW(&wc) != 0;
}

// The tab control's room around a tab's title: Windows' own at 96 DPI, which it doesn't scale.
constexpr int kTabPaddingX = 6, kTabPaddingY = 3;

void set_tab_padding(HWND tab) {
    SendMessageW(tab, TCM_SETPADDING, 0,
                 MAKELPARAM(detail::scaled(kTabPaddingX), detail::scaled(kTabPaddingY)));
}

bool create_component(ComponentState& c, int id, const detail::Box& box, HINSTANCE inst) {
    const ComponentTemplate& s = *c.entry;
    const wchar_t* cls = kLabelClass;
    DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
    DWORD ex = 0;
    const bool system_class =
        s.kind == Kind::TabControl || s.kind == Kind::GroupBox || s.kind == Kind::Button;
    switch (s.kind) {
        case Kind::TabControl:
            cls = WC_TABCONTROLW;
            style = WS_CHILD;
            break;
        case Kind::GroupBox:
            cls = L"BUTTON";
            style |= BS_GROUPBOX | BS_LEFT;
            break;
        case Kind::Button:
            cls = L"BUTTON";
            style |= BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE | WS_TABSTOP;
            break;
        case Kind::Label: cls = kLabelClass; break;
        case Kind::TransparentLabel:
            cls = kTransparentLabelClass;
            ex |= WS_EX_TRANSPARENT;
            break;
        case Kind::PictureBox: cls = kPictureClass; break;
        case Kind::Timer: cls = kTimerClass; break;
    }
    switch (s.border) {
        case Border::Single: style |= WS_BORDER; break;
        case Border::Sunken: ex |= WS_EX_CLIENTEDGE; break;
        case Border::Shallow: ex |= WS_EX_STATICEDGE; break;
        case Border::None: break;
    }
    // Shown from the start when it would be shown anyway: the main window is not visible yet.
    if (s.kind != Kind::Timer && c.visible && on_shown_page(c)) style |= WS_VISIBLE;
    const wchar_t* text = s.kind == Kind::TabControl ? L"" : s.text;
    c.hwnd = CreateWindowExW(ex, cls, text, style, box.left, box.top, box.width(), box.height(),
                             parent_hwnd(c), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                             inst, nullptr);
    if (!c.hwnd) return false;
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
    // A subclass costs every message of the window a property lookup (a wineserver round trip
    // under Wine), on the animation's paints too: the runtime's own classes do without.
    if (system_class) {
        SetWindowSubclass(c.hwnd, component_subclass, 1, reinterpret_cast<DWORD_PTR>(&c));
    }
    if (s.kind == Kind::TabControl) {
        if (state().dpi != detail::kTemplateDpi) set_tab_padding(c.hwnd);
        // The tab control's text lists its pages, one per line.
        std::wstring_view pages(s.text);
        int index = 0;
        while (!pages.empty()) {
            const auto end = pages.find(L'\n');
            std::wstring title(pages.substr(0, end));
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = title.data();
            SendMessageW(c.hwnd, TCM_INSERTITEMW, index++, reinterpret_cast<LPARAM>(&item));
            pages = end == std::wstring_view::npos ? std::wstring_view{} : pages.substr(end + 1);
        }
        SendMessageW(c.hwnd, TCM_SETCURSEL, 0, 0);
    }
    if (s.kind == Kind::Timer) detail::arm_timer(c);
    return true;
}

// How many parents lie between the component and the main window; -1 when a parent is missing.
int depth(const ComponentState& c) {
    int levels = 0;
    for (const ComponentState* p = &c; p->entry->parent; ++levels) {
        p = named_state(p->entry->parent);
        if (!p || levels > static_cast<int>(state().components.size())) return -1;
    }
    return levels;
}

// Children need their parent first, and the template lists siblings in stacking order, the first
// on top. Created level by level and in the template's order, each new child lies below its
// siblings: the order comes out right with no restacking, and each is visible from the start.
bool create_components(HINSTANCE inst) {
    auto& comps = state().components;
    std::size_t created = 0;
    for (int level = 0; created < comps.size(); ++level) {
        bool any = false;
        for (std::size_t i = 0; i < comps.size(); ++i) {
            ComponentState& c = comps[i];
            const int d = depth(c);
            if (d < 0) return false;
            if (d != level) continue;
            any = true;
            if (!create_component(c, static_cast<int>(i) + 1, state().boxes[i], inst)) return false;
            ++created;
        }
        if (!any) return false;
    }
    return true;
}

[[noreturn]] void load_failed() {
    MessageBoxW(nullptr, L"运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n", L"错误",
                MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

}  // namespace

namespace detail {

void lay_out_again(int dpi, const RECT* window) {
    auto& s = state();
    if (!s.main || dpi <= 0) return;
    // The fonts in use go once every window has its new one.
    const std::vector<GdiObject<HFONT>> old_fonts = std::move(s.fonts);
    s.fonts.clear();
    s.dpi = dpi;
    s.text_font = choose_text_font(*s.window_template, dpi);
    s.title_font = choose_title_font(s.text_font, dpi);
    choose_fonts();
    s.boxes = lay_out();

    RECT r{};
    if (window) {
        r = *window;
    } else {
        RECT was{};
        GetWindowRect(s.main, &was);
        const int w = scaled(s.window_template->width), h = scaled(s.window_template->height);
        r.left = (was.left + was.right - w) / 2;
        r.top = (was.top + was.bottom - h) / 2;
        r.right = r.left + w;
        r.bottom = r.top + h;
    }
    SendMessageW(s.main, WM_SETFONT, reinterpret_cast<WPARAM>(s.text_font), FALSE);
    set_icons(dpi);
    SetWindowPos(s.main, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    for (std::size_t i = 0; i < s.components.size(); ++i) {
        ComponentState& c = s.components[i];
        if (!c.hwnd) continue;
        SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(c.font), FALSE);
        if (c.entry->kind == Kind::TabControl) set_tab_padding(c.hwnd);
        const Box& b = s.boxes[i];
        SetWindowPos(c.hwnd, nullptr, b.left, b.top, c.written_width.at(dpi, b.width()),
                     c.written_height.at(dpi, b.height()), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (s.window_template->dpi_changed) s.window_template->dpi_changed();
    RedrawWindow(s.main, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// Shows the window exactly when its own flag is set and its page (if any) is the selected one.
void apply_visibility(const ComponentState& c) {
    if (!c.hwnd || c.entry->kind == Kind::Timer) return;
    ShowWindow(c.hwnd, c.visible && on_shown_page(c) ? SW_SHOWNA : SW_HIDE);
}

void arm_timer(ComponentState& c) {
    if (c.timer_armed) KillTimer(c.hwnd, kTimerId);
    c.timer_armed = false;
    if (c.interval > 0) {
        // SetTimer's result is not examined: a refused timer still counts as armed.
        SetTimer(c.hwnd, kTimerId, static_cast<UINT>(c.interval), nullptr);
        c.timer_armed = true;
    }
}

}  // namespace detail

Component Component::named(std::wstring_view name) {
    const auto& comps = state().components;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        if (name == comps[i].entry->name) return Component(static_cast<int>(i));
    }
    // The trainer's features name only the template's components: a miss is a misspelt name.
    assert(!"Component::named: the template has no component of this name");
    return Component(static_cast<int>(comps.size()));
}

void initialise(const WindowTemplate& window) {
    auto& s = state();
    s.window_template = &window;
    s.components.clear();
    for (const auto& c : window.components) {
        ComponentState st;
        st.entry = &c;
        st.visible = c.visible;
        st.caption = c.kind == Kind::TabControl ? L"" : c.text;
        st.interval = c.interval > 0 ? c.interval : 0;
        s.components.push_back(std::move(st));
    }
    INITCOMMONCONTROLSEX icc{};
    icc.dwSize = sizeof icc;
    icc.dwICC = ICC_TAB_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&icc);
}

void set_exit_routine(void (*routine)()) {
    state().exit_routine = routine;
}

int run() {
    auto& s = state();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // The window opens centred on the primary screen, whose DPI is the system's.
    s.dpi = detail::system_dpi();
    if (!register_classes(inst)) load_failed();
    s.text_font = detail::choose_text_font(*s.window_template, s.dpi);
    s.title_font = detail::choose_title_font(s.text_font, s.dpi);
    choose_fonts();
    s.boxes = lay_out();
    const int width = detail::scaled(s.window_template->width);
    const int height = detail::scaled(s.window_template->height);
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    s.main = CreateWindowExW(0, kMainClass, s.window_template->title,
                             WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN, left, top,
                             width, height, nullptr, nullptr, inst, nullptr);
    if (!s.main) load_failed();
    SendMessageW(s.main, WM_SETFONT, reinterpret_cast<WPARAM>(s.text_font), FALSE);
    if (!create_components(inst)) {
        DestroyWindow(s.main);
        load_failed();
    }
    // Unless the primary screen's scale changed since logon, when Windows opens the window at
    // the screen's new DPI.
    if (const int dpi = detail::window_dpi(s.main); dpi != s.dpi) {
        detail::lay_out_again(dpi, nullptr);
    }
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

bool process_events() {
    if (state().quitting) return false;
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // Put it back for the message loop, which ends the program once the handler that
            // pumped here has returned.
            PostQuitMessage(static_cast<int>(msg.wParam));
            state().quitting = true;
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return true;
}

bool quitting() {
    return state().quitting;
}

}  // namespace rt
