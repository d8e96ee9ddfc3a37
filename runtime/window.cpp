// Builds the main window and its components from the template: their classes, their window
// procedures, and the runtime's state that they share.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <cassert>
#include <string>
#include <string_view>
#include <utility>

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
            case WM_WINDOWPOSCHANGED:
                if (c->entry->kind == Kind::PictureBox &&
                    (reinterpret_cast<const WINDOWPOS*>(lparam)->flags &
                     (SWP_SHOWWINDOW | SWP_HIDEWINDOW))) {
                    detail::pictures_screen_changed();
                }
                break;
            case WM_SETFONT: SetPropW(hwnd, L"VcFont", reinterpret_cast<HANDLE>(wparam)); return 0;
            case WM_GETFONT: return reinterpret_cast<LRESULT>(GetPropW(hwnd, L"VcFont"));
            case WM_TIMER: {
                if (c->entry->kind == Kind::PictureBox) {
                    detail::picture_tick(hwnd);
                    return 0;
                }
                const LRESULT r = DefWindowProcW(hwnd, msg, wparam, lparam);
                if (wparam == kTimerId && c->entry->events.tick) c->entry->events.tick();
                return r;
            }
            case detail::kMsgPictureDecoded:
                if (c->entry->kind == Kind::PictureBox) detail::picture_decoded(hwnd);
                return 0;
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
        case WM_SIZE:
        case WM_MOVE:
            // Minimised, restored or moved out from under a window: an animation on show stops or
            // goes on.
            detail::pictures_screen_changed();
            break;
        case WM_ACTIVATE:
            // Another window came in front, or this one did: by the time the watch's message
            // comes, the window that took the activation is in front.
            detail::cover_may_have_changed();
            break;
        case detail::kMsgCoverMayHaveChanged: detail::pictures_screen_changed(); return 0;
        case detail::kMsgPumpMark: detail::pump_mark_reached(wparam); return 0;
        case WM_DPICHANGED:
            detail::lay_out_again(HIWORD(wparam), reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: break;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

bool register_classes(HINSTANCE inst) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = main_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    wc.hIcon = wc.hIconSm = detail::class_icon(inst);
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
        if (state().dpi != detail::kTemplateDpi) detail::set_tab_padding(c.hwnd);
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

// Shows the window exactly when its own flag is set and its page (if any) is the selected one.
void apply_visibility(const ComponentState& c) {
    if (!c.hwnd || c.entry->kind == Kind::Timer) return;
    ShowWindow(c.hwnd, c.visible && on_shown_page(c) ? SW_SHOWNA : SW_HIDE);
}

void load_main_window() {
    auto& s = state();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    if (!register_classes(inst)) load_failed();
    // The window opens centred on the primary screen, whose DPI is the system's.
    lay_out_at(system_dpi());
    const int width = scaled(s.window_template->width);
    const int height = scaled(s.window_template->height);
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
    if (const int dpi = window_dpi(s.main); dpi != s.dpi) lay_out_again(dpi, nullptr);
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

}  // namespace rt
