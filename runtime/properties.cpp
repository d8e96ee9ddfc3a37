// The typed property calls of the main window and its components, and their window handles.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <string>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

using detail::ComponentState;
using detail::state;

constexpr int kMaxExtent = 32627;

ComponentState* component_at(Component c) {
    auto& comps = state().components;
    if (c.index() < 0 || c.index() >= static_cast<int>(comps.size())) return nullptr;
    return &comps[static_cast<std::size_t>(c.index())];
}

HWND hwnd_of(Component c) {
    return reinterpret_cast<HWND>(get_window_handle(c));
}

// A transparent label has no background of its own: what lies behind must be repainted.
void invalidate_behind(const ComponentState& c) {
    if (c.entry->kind != Kind::TransparentLabel) {
        InvalidateRect(c.hwnd, nullptr, TRUE);
        return;
    }
    HWND parent = GetParent(c.hwnd);
    RECT r;
    GetWindowRect(c.hwnd, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

// Sets the outer width or height, clamped; the other one and the position stay.
void resize(Component c, int value, bool width) {
    HWND h = hwnd_of(c);
    if (!h) return;
    RECT r{};
    GetWindowRect(h, &r);
    const int v = std::clamp(value, 0, kMaxExtent);
    // Kept through a change of the screen's scale, which lays out everything else anew.
    if (ComponentState* st = component_at(c)) {
        (width ? st->written_width : st->written_height) = {v, state().dpi};
    }
    SetWindowPos(h, nullptr, 0, 0, width ? v : r.right - r.left, width ? r.bottom - r.top : v,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

WindowHandle get_window_handle(Component c) {
    if (c.is_main()) return reinterpret_cast<WindowHandle>(state().main);
    const ComponentState* st = component_at(c);
    return st ? reinterpret_cast<WindowHandle>(st->hwnd) : 0;
}

int get_client_width(Component c) {
    RECT r{};
    GetClientRect(hwnd_of(c), &r);
    return r.right - r.left;
}

int get_client_height(Component c) {
    RECT r{};
    GetClientRect(hwnd_of(c), &r);
    return r.bottom - r.top;
}

std::wstring caption(Component c) {
    if (c.is_main()) {
        wchar_t buf[256] = {};
        GetWindowTextW(state().main, buf, 256);
        return buf;
    }
    const ComponentState* st = component_at(c);
    return st ? st->caption : std::wstring();
}

void set_caption(Component c, std::wstring_view text) {
    set_caption(c, text, PathSpan{});
}

void set_caption(Component c, std::wstring_view text, PathSpan path) {
    if (c.is_main()) {
        SetWindowTextW(state().main, std::wstring(text).c_str());
        return;
    }
    ComponentState* st = component_at(c);
    if (!st) return;
    st->caption.assign(text);
    st->path = path.begin < text.size()
                   ? PathSpan{path.begin, std::min(path.length, text.size() - path.begin)}
                   : PathSpan{};
    if (st->hwnd) {
        SetWindowTextW(st->hwnd, st->caption.c_str());
        invalidate_behind(*st);
    }
}

bool visible(Component c) {
    if (c.is_main()) return IsWindowVisible(state().main) != FALSE;
    const ComponentState* st = component_at(c);
    return st && st->visible;
}

void set_visible(Component c, bool v) {
    if (c.is_main()) {
        ShowWindow(state().main, v ? SW_SHOW : SW_HIDE);
        return;
    }
    ComponentState* st = component_at(c);
    if (!st) return;
    st->visible = v;
    detail::apply_visibility(*st);
}

void set_disabled(Component c, bool d) {
    if (HWND h = hwnd_of(c)) EnableWindow(h, !d);
}

void set_width(Component c, int w) {
    resize(c, w, true);
}

void set_height(Component c, int h) {
    resize(c, h, false);
}

int current_page(Component c) {
    const ComponentState* st = component_at(c);
    if (!st || !st->hwnd || st->entry->kind != Kind::TabControl) return -1;
    return static_cast<int>(SendMessageW(st->hwnd, TCM_GETCURSEL, 0, 0));
}

int interval(Component c) {
    const ComponentState* st = component_at(c);
    return st ? st->interval : 0;
}

void set_interval(Component c, int ms) {
    ComponentState* st = component_at(c);
    if (!st || st->entry->kind != Kind::Timer) return;
    if (ms < 0) ms = 0;
    // An unchanged value keeps the running timer and its phase.
    if (ms == st->interval) return;
    st->interval = ms;
    if (st->hwnd) detail::arm_timer(*st);
}

}  // namespace rt
