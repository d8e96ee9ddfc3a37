// The shape of a window template: the main window's settings and its components, as data.
#pragma once

#include <cstdint>
#include <span>

namespace rt {

enum class Kind : std::uint8_t {
    TabControl,
    GroupBox,
    Button,
    Label,
    TransparentLabel,
    PictureBox,
    Timer,
};

enum class Cursor : std::uint8_t { Arrow, Hand };

enum class Border : std::uint8_t { None, Single, Sunken, Shallow };

enum class Align : std::uint8_t { Left, Center };

// The handlers a component can have; a null pointer means the event is not handled.
struct Events {
    void (*click)() = nullptr;
    void (*tick)() = nullptr;
    void (*page_changed)() = nullptr;
    int (*feedback)(int, int) = nullptr;
};

// A component's own font: its size, weight and face. The runtime chooses the rest of the
// LOGFONT (any character set, proof quality) when it creates the font.
struct FontTemplate {
    int height = 0;
    int weight = 400;
    const wchar_t* face = nullptr;
};

inline constexpr std::uint32_t kBlack = 0x000000;

struct ComponentTemplate {
    Kind kind;
    const wchar_t* name;
    const wchar_t* parent;  // nullptr: the main window
    int page;               // page of the parent tab control, -1 when the parent is no tab control
    int left, top, width, height;
    bool visible;
    const wchar_t* text = L"";
    Border border = Border::None;
    Cursor cursor = Cursor::Arrow;
    Align align = Align::Left;
    std::uint32_t text_color = kBlack;
    const FontTemplate* font = nullptr;  // nullptr: the window's text font
    int interval = 0;                    // timers only
    Events events = {};
};

// A TrueType font the program carries as an RCDATA resource, and the name of its face.
struct CarriedFont {
    const wchar_t* resource = nullptr;
    const wchar_t* face = nullptr;
};

struct WindowTemplate {
    const wchar_t* title;
    int width, height;    // outer size
    const wchar_t* icon;  // resource name
    void (*created)();
    void (*shown)();
    // The window has been laid out again for another screen scale (dragged to another screen, or
    // the scale changed): every size the program wrote keeps its length at the new scale; a size
    // that should follow the window is written again here.
    void (*dpi_changed)() = nullptr;
    std::span<const ComponentTemplate> components;
    // The texts' font: DEFAULT_GUI_FONT where Windows draws them in it, else this face, else an
    // installed Chinese face.
    CarriedFont text_face = {};
};

}  // namespace rt
