// The main window's look: the calligraphy font, the skin and colour key when shown.
#pragma once

namespace ui {

// The RCDATA resource that holds the calligraphy font (make_font.py).
inline constexpr wchar_t kCalligraphyResource[] = L"CALIMOR_TTF";

// Last step of the creation event: writes the calligraphy font into Windows' font folder.
void write_font_file();
// Makes the carried calligraphy face usable by this program's texts; called before the slogan
// first shows, as loading the face costs start-up time that most runs never need.
void load_calligraphy_face();
// Shown event: the tab control fills the client area, the skin goes on, green becomes see-through.
void apply_appearance();
// The window laid out for another scale: the tab control fills its new client area.
void fill_client_area();

}  // namespace ui
