// The main window's look: the calligraphy font, the skin and colour key when shown.
#include "ui/appearance.h"

#include <cstdint>

#include "runtime/runtime.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr wchar_t kFontPath[] = L"C:\\WINDOWS\\Fonts\\Calimor.ttf";
constexpr int kXpScheme = 3;
constexpr std::uint32_t kColourKey = 0x00FF00;  // pure green, RGB(0, 255, 0)

}  // namespace

void write_font_file() {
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

void fill_client_area() {
    const auto main = rt::Component::main_window();
    const auto tabs = rt::Component::named(kTabs);
    // The tab control lies at (0, 0): with the client's size it covers the whole client area.
    rt::set_height(tabs, rt::get_client_height(main));
    rt::set_width(tabs, rt::get_client_width(main));
}

void apply_appearance() {
    fill_client_area();
    rt::set_xp_style(kXpScheme);
    rt::set_colour_key(rt::Component::main_window(), kColourKey);
}

}  // namespace ui
