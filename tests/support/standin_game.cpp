// Stand-in for the game: takes the focus and logs every key event its window receives.
//   standin_game.exe <log file> <window title>
// One line per event: "<vk hex> <down|up> ctrl=<0|1> shift=<0|1> alt=<0|1> extra=<hex>".
// extra is the event's dwExtraInfo, so a test can tell its own injected keys from the trainer's.
#include <windows.h>
// shellapi.h needs windows.h first.
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

HANDLE g_log = INVALID_HANDLE_VALUE;

bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

void log_key(WPARAM vk, bool up) {
    char line[128];
    const int n = std::snprintf(line, sizeof line, "%02X %s ctrl=%d shift=%d alt=%d extra=%llX\n",
                                static_cast<unsigned>(vk), up ? "up" : "down", held(VK_CONTROL),
                                held(VK_SHIFT), held(VK_MENU),
                                static_cast<unsigned long long>(GetMessageExtraInfo()));
    DWORD written = 0;
    WriteFile(g_log, line, static_cast<DWORD>(n), &written, nullptr);
}

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: log_key(wparam, false); return 0;
        case WM_KEYUP:
        case WM_SYSKEYUP: log_key(wparam, true); return 0;
        case WM_DESTROY: PostQuitMessage(0); return 0;
        default: return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc < 3) return 2;
    g_log = CreateFileW(argv[1], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (g_log == INVALID_HANDLE_VALUE) return 3;

    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = inst;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = L"StandinGame";
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, wc.lpszClassName, argv[2], WS_OVERLAPPEDWINDOW, 0, 0, 320, 200,
                                nullptr, nullptr, inst, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CloseHandle(g_log);
    return 0;
}
