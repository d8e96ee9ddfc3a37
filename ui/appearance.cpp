// The main window's look: the calligraphy font, the skin and colour key when shown.
#include "ui/appearance.h"

#include <windows.h>

#include "runtime/runtime.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr wchar_t kFontPath[] = L"C:\\WINDOWS\\Fonts\\Calimor.ttf";
constexpr int kXpScheme = 3;
constexpr COLORREF kColourKey = RGB(0, 255, 0);
constexpr BYTE kAlpha = 244;  // ignored: LWA_COLORKEY alone is set

using GetWindowLongAFn = LONG(WINAPI*)(HWND, int);
using SetWindowLongAFn = LONG(WINAPI*)(HWND, int, LONG);
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// Each is looked up by name at its first call, as on systems that may lack it.
template <class Fn>
Fn command(const char* name) {
    return reinterpret_cast<Fn>(rt::find_command(name));
}

HWND main_handle() {
    return reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::main_window()));
}

}  // namespace

void install_font() {
    const auto font = rt::resource_bytes(kCalligraphyResource);
    // The result is not examined: without a font folder start-up goes on, silently. A file that
    // already holds these bytes is left alone: reading it costs less than writing it anew.
    if (!rt::file_holds(kFontPath, font)) rt::write_file(kFontPath, font);
}

void load_calligraphy_face() {
    // The file alone is not registered with Windows; this makes the face usable here anyway
    // (and does nothing when the window's texts needed the face already).
    rt::add_private_font(rt::resource_bytes(kCalligraphyResource));
}

void apply_appearance() {
    const auto main = rt::Component::main_window();
    const auto tabs = rt::Component::named(kTabs);
    // The tab control lies at (0, 0): with the client's size it covers the whole client area.
    rt::set_height(tabs, rt::get_client_height(main));
    rt::set_width(tabs, rt::get_client_width(main));
    rt::set_xp_style(kXpScheme);

    static const auto get_window_long = command<GetWindowLongAFn>("GetWindowLongA");
    const LONG ex = get_window_long(main_handle(), GWL_EXSTYLE);
    static const auto set_window_long = command<SetWindowLongAFn>("SetWindowLongA");
    set_window_long(main_handle(), GWL_EXSTYLE, rt::bit_or(ex, WS_EX_LAYERED));
    static const auto set_layered =
        command<SetLayeredWindowAttributesFn>("SetLayeredWindowAttributes");
    set_layered(main_handle(), kColourKey, kAlpha, LWA_COLORKEY);
}

}  // namespace ui
