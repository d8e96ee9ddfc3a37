// The window template laid out for a screen's DPI (platform-free: unit-tested natively).
#include "runtime/layout.h"

#include <algorithm>
#include <cstdlib>

namespace rt::detail {

namespace {

constexpr int kPointsPerInch = 72;

// v × num / den to the nearest whole number, halves away from zero; num and den positive.
int rounded(int v, int num, int den) {
    const long long r = (std::llabs(v) * 1LL * num + den / 2) / den;
    return static_cast<int>(v < 0 ? -r : r);
}

}  // namespace

int scale(int v, int dpi, int from_dpi) {
    return rounded(v, dpi, from_dpi);
}

Box scale_box(int left, int top, int width, int height, int dpi) {
    return {scale(left, dpi), scale(top, dpi), scale(left + width, dpi), scale(top + height, dpi)};
}

int font_height(int height, int dpi) {
    const int pixels = std::abs(height);
    const int points = rounded(pixels, kPointsPerInch, kTemplateDpi);
    if (rounded(points, kTemplateDpi, kPointsPerInch) != pixels) return scale(height, dpi);
    const int scaled = rounded(points, dpi, kPointsPerInch);
    return height < 0 ? -scaled : scaled;
}

int system_font_height(int height, int system_dpi, int dpi) {
    // Halves go down: Wine scales the stock font's 96-DPI pixels as a length, 8.25 points, which
    // is 17 pixels at 144 DPI, 8.5 points.
    const long long points =
        (std::llabs(height) * 1LL * kPointsPerInch + system_dpi / 2 - 1) / system_dpi;
    return point_height(static_cast<int>(points), dpi);
}

int point_height(int points, int dpi) {
    return -rounded(points, dpi, kPointsPerInch);
}

std::vector<Box> layout(std::span<const ComponentTemplate> components, int dpi,
                        const Needs& needs) {
    std::vector<Box> boxes;
    boxes.reserve(components.size());
    for (std::size_t i = 0; i < components.size(); ++i) {
        const ComponentTemplate& c = components[i];
        Box box = scale_box(c.left, c.top, c.width, c.height, dpi);
        if (dpi != kTemplateDpi && needs) {
            const Extent need = needs(i, box);
            if (c.kind == Kind::Button && need.width > box.width()) {
                const int grow = need.width - box.width();
                box.left -= grow / 2;
                box.right += grow - grow / 2;
            }
            if (c.kind == Kind::Button && need.height > box.height()) {
                const int grow = need.height - box.height();
                box.top -= grow / 2;
                box.bottom += grow - grow / 2;
            }
            if ((c.kind == Kind::Label || c.kind == Kind::TransparentLabel) &&
                need.height > box.height()) {
                box.bottom = box.top + need.height;
            }
        }
        boxes.push_back(box);
    }
    return boxes;
}

}  // namespace rt::detail
