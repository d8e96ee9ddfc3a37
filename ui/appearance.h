// The main window's look: the calligraphy font at creation, the skin and colour key when shown.
#pragma once

namespace ui {

// The RCDATA resource that holds the calligraphy font (make_font.py).
inline constexpr wchar_t kCalligraphyResource[] = L"CALIMOR_TTF";

// Last step of the creation event: writes the calligraphy font into the system font folder.
void install_font();
// Shown event: the tab control fills the client area, the skin goes on, green becomes see-through.
void apply_appearance();

}  // namespace ui
