// The message loop, and the event pump for the work that runs inside a handler.
#include <windows.h>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {

using detail::state;

int run() {
    auto& s = state();
    detail::load_main_window();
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
