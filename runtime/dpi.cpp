// The screen's DPI, as Windows 10, Windows 8.1 and Windows 7 each can tell it.
#include <windows.h>

#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

// Windows 7 has neither call, so neither may be imported: an import it lacks stops the exe from
// starting there at all. Each is looked up in user32 once.
template <class Fn>
Fn user32_call(const char* name) {
    return exported<Fn>(GetModuleHandleW(L"user32.dll"), name);
}

// A screen DC's LOGPIXELSY: the system's DPI on every Windows (and Wine's LogPixels).
int screen_dc_dpi() {
    const WindowDc screen = WindowDc::client(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kTemplateDpi;
}

}  // namespace

int system_dpi() {
    using Fn = UINT(WINAPI*)();
    static const auto get_dpi_for_system = user32_call<Fn>("GetDpiForSystem");
    const int dpi = get_dpi_for_system ? static_cast<int>(get_dpi_for_system()) : 0;
    return dpi > 0 ? dpi : screen_dc_dpi();
}

int window_dpi(HWND hwnd) {
    using Fn = UINT(WINAPI*)(HWND);
    static const auto get_dpi_for_window = user32_call<Fn>("GetDpiForWindow");
    const int dpi = get_dpi_for_window ? static_cast<int>(get_dpi_for_window(hwnd)) : 0;
    return dpi > 0 ? dpi : system_dpi();
}

}  // namespace rt::detail
