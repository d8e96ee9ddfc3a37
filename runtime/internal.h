// Shared state of the runtime's translation units (never included by the system's code).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/handles.h"
#include "runtime/template.h"

namespace rt::detail {

// The main window's class: the window loader registers it, a second start looks for it.
inline constexpr wchar_t kMainClass[] = L"VcTrainerMain";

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
    // The font of the window's texts: DEFAULT_GUI_FONT, or one of `fonts` where it can't draw them.
    HFONT text_font = nullptr;
    // Every font the runtime created; released once the windows that use them are gone.
    std::vector<GdiObject<HFONT>> fonts;
    std::vector<ComponentState> components;
    void (*exit_routine)() = nullptr;
};

State& state();
ComponentState* find(HWND hwnd);

// Stops every sound still playing and waits until each has released its device.
void stop_sounds();

// A full drive path in the "\\?\" form that passes the MAX_PATH limit; others unchanged.
std::wstring extended_path(std::wstring_view path);

// The picture box's side of its picture: its paint, and stopping its animation thread.
void paint_picture(HWND box, HDC dc);
void stop_picture(HWND box);

// Draws text of the layered window's colour key so that every text pixel is exactly the key
// (see-through); false, drawing nothing, when colour is not the key of the label's window.
bool draw_key_coloured_text(HWND label, HDC dc, std::wstring_view text, RECT& r, UINT flags,
                            COLORREF colour);

}  // namespace rt::detail
