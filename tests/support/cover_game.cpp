// Stand-in for a full-screen game beside another window of its own (a launcher, a browser),
// doing what a player's programs do in front of the trainer, when told.
//   cover_game.exe <name>
// Its windows, titled "<name> full" (top-most, the whole screen, hidden at first), "<name> small"
// (16 x 16 at the screen's corner, shown) and "<name> overlay" (top-most, the whole screen,
// layered and click-through, as the overlays of games and launchers, hidden at first), all on
// one thread. A command is a message sent to the full-screen window, answered once it is done:
//   kShowFull       show it (restored, if minimised) and make it the foreground window
//   kFocusSmall     make the small window the foreground window
//   kMinimiseFull   minimise it without activating another window
//   kHideFull       hide it
//   kMoveFull       move it to the screen point in lParam (x, y) and shrink it to 100 x 100,
//                   without activating it
//   kShowOverlay    show the overlay without activating it
// WM_CLOSE to the full-screen window ends the program.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <string>

#include "cover_game.h"

namespace {

HWND g_small = nullptr, g_overlay = nullptr;

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    using namespace cover_game;
    switch (msg) {
        case kShowFull:
            ShowWindow(hwnd, IsIconic(hwnd) ? SW_RESTORE : SW_SHOW);
            SetForegroundWindow(hwnd);
            return 1;
        case kFocusSmall: return SetForegroundWindow(g_small);
        case kMinimiseFull: return ShowWindow(hwnd, SW_SHOWMINNOACTIVE), 1;
        case kHideFull: return ShowWindow(hwnd, SW_HIDE), 1;
        case kMoveFull:
            return SetWindowPos(hwnd, nullptr, static_cast<short>(LOWORD(lparam)),
                                static_cast<short>(HIWORD(lparam)), 100, 100,
                                SWP_NOACTIVATE | SWP_NOZORDER);
        case kShowOverlay: return ShowWindow(g_overlay, SW_SHOWNOACTIVATE), 1;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

HWND make(const wchar_t* cls, const std::wstring& title, DWORD ex, RECT r) {
    return CreateWindowExW(ex, cls, title.c_str(), WS_POPUP, r.left, r.top, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 2) return 2;
    const std::wstring name = argv[1];

    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = L"CoverGameFull";
    RegisterClassW(&wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"CoverGameOther";
    RegisterClassW(&wc);

    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    g_small = make(L"CoverGameOther", name + L" small", 0, {0, 0, 16, 16});
    g_overlay = make(L"CoverGameOther", name + L" overlay",
                     WS_EX_TOPMOST | WS_EX_LAYERED | WS_EX_TRANSPARENT, screen);
    const HWND full = make(L"CoverGameFull", name + L" full", WS_EX_TOPMOST, screen);
    if (!g_small || !g_overlay || !full) return 1;
    SetLayeredWindowAttributes(g_overlay, 0, 64, LWA_ALPHA);
    ShowWindow(g_small, SW_SHOWNOACTIVATE);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
