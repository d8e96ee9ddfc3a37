// The window template laid out for a screen's DPI: its 96-DPI numbers scaled where they are read.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "runtime/template.h"

namespace rt::detail {

// The DPI the template's numbers are given at: 100 % on Windows, LogPixels 96 under Wine.
inline constexpr int kTemplateDpi = 96;

// A length given at from_dpi (the template's, unless said) at dpi: v × dpi / from_dpi to the
// nearest pixel, halves away from zero (as MulDiv rounds).
int scale(int v, int dpi, int from_dpi = kTemplateDpi);

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const Box&) const = default;
};

// A rectangle of the template (position and outer size at 96 DPI) at dpi. Its edges are scaled,
// not its size: two components whose edges meet at 96 DPI still meet at any other.
Box scale_box(int left, int top, int width, int height, int dpi);

// A font's height (a LOGFONT height at 96 DPI, negative for the character height) at dpi. A
// height that a whole point size gives at 96 DPI (-11 is 8 points) keeps that point size, as
// Windows sizes its own fonts; any other is scaled as a length.
int font_height(int height, int dpi);
// A font that the system makes in whole points at its own DPI, in the same points at dpi: in one
// step from the height the system gives, so that no rounding by way of another DPI loses a pixel.
// The stock GUI font is one: its size is the system's, read from its LOGFONT, not ours (on Western
// Windows and in Wine 8 points: 13 pixels at 120 DPI on Windows, 14 under Wine; 16 at 144 on
// Windows, 17 under Wine; other systems' GUI fonts, a Chinese one's say, may have other sizes).
int system_font_height(int height, int system_dpi, int dpi);
// The character height (negative) of a size in whole points at dpi.
int point_height(int points, int dpi);

// The least outer width and height a component's text needs in a rectangle at the DPI; 0 where
// it needs nothing.
struct Extent {
    int width = 0, height = 0;
};
// Called with the component's index in the template and its scaled rectangle.
using Needs = std::function<Extent(std::size_t index, const Box& scaled)>;

// Every component's rectangle at dpi, in template order, relative to its parent's client area.
// Fonts come in whole pixels and their glyphs don't grow in proportion, so at another DPI a text
// may need more room than its scaled rectangle has: there the component gives way, never the
// text. A button grows about its centre, a label downwards. At 96 DPI the rectangles are the
// template's own, and nothing is measured.
std::vector<Box> layout(std::span<const ComponentTemplate> components, int dpi, const Needs& needs);

}  // namespace rt::detail
