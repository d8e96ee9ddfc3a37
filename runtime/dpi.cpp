// The screen's DPI and metrics at it, as Windows 10, Windows 8.1 and Windows 7 each can tell them.
#include <windows.h>

#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

// Windows 8.1's per-screen DPI: MONITOR_DPI_TYPE's effective DPI, the one a window is laid out at.
constexpr int kEffectiveDpi = 0;

// Windows 7 has none of the calls below and Windows 8.1 only GetDpiForMonitor, so none may be
// imported: an import a system lacks stops the exe from starting there at all. Each is looked up
// by name where it is needed.
HMODULE user32() {
    return GetModuleHandleW(L"user32.dll");
}

// shcore.dll is Windows 8.1's and later: null on Windows 7. Loaded at the first need, for the
// rest of the process: a library belongs to the whole process.
HMODULE shcore() {
    static const HMODULE library = system_library(L"shcore.dll");
    return library;
}

// A screen DC's LOGPIXELSY: the system's DPI on every Windows (and Wine's LogPixels).
int screen_dc_dpi() {
    const WindowDc screen = WindowDc::client(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
    return dpi > 0 ? dpi : kTemplateDpi;
}

// The DPI of the screen the window is on, as Windows 8.1 tells it; 0 where it can't.
int monitor_dpi(HWND hwnd) {
    using Fn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    const auto get_dpi_for_monitor = exported<Fn>(shcore(), "GetDpiForMonitor");
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    UINT x = 0, y = 0;
    if (!get_dpi_for_monitor || !monitor ||
        FAILED(get_dpi_for_monitor(monitor, kEffectiveDpi, &x, &y))) {
        return 0;
    }
    return static_cast<int>(y);
}

}  // namespace

int system_dpi() {
    using Fn = UINT(WINAPI*)();
    const auto get_dpi_for_system = exported<Fn>(user32(), "GetDpiForSystem");
    const int dpi = get_dpi_for_system ? static_cast<int>(get_dpi_for_system()) : 0;
    return dpi > 0 ? dpi : screen_dc_dpi();
}

int window_dpi(HWND hwnd) {
    using Fn = UINT(WINAPI*)(HWND);
    const auto get_dpi_for_window = exported<Fn>(user32(), "GetDpiForWindow");
    int dpi = get_dpi_for_window ? static_cast<int>(get_dpi_for_window(hwnd)) : 0;
    if (dpi <= 0) dpi = monitor_dpi(hwnd);
    return dpi > 0 ? dpi : system_dpi();
}

int system_metric(int index, int dpi) {
    using Fn = int(WINAPI*)(int, UINT);
    if (const auto for_dpi = exported<Fn>(user32(), "GetSystemMetricsForDpi")) {
        return for_dpi(index, static_cast<UINT>(dpi));
    }
    // Before Windows 10 the metrics are the system DPI's.
    return scale(GetSystemMetrics(index), dpi, system_dpi());
}

}  // namespace rt::detail
