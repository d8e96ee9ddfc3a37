// Shared state of the runtime's translation units (never included by the system's code).
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "runtime/template.h"

namespace rt::detail {

// Private message a label receives to raise its feedback event: wParam and lParam are the two ints.
inline constexpr UINT kMsgFeedback = WM_APP + 1;

struct ComponentState {
    const ComponentSpec* spec = nullptr;
    HWND hwnd = nullptr;
    bool visible = false;
    bool disabled = false;
    std::wstring caption;
    int interval = 0;
    bool timer_armed = false;
};

struct State {
    const WindowSpec* spec = nullptr;
    HWND main = nullptr;
    HFONT gui_font = nullptr;
    std::vector<ComponentState> components;
    void (*exit_routine)() = nullptr;
};

State& state();
ComponentState* find(HWND hwnd);

}  // namespace rt::detail
