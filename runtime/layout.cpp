// The window template laid out for a screen's DPI (platform-free: unit-tested natively).
#include "runtime/layout.h"

#include <algorithm>
#include <cstdlib>

namespace rt::detail {

int scale(int v, int dpi) {
    const long long scaled = (std::llabs(v) * 1LL * dpi + kTemplateDpi / 2) / kTemplateDpi;
    return static_cast<int>(v < 0 ? -scaled : scaled);
}

Box scale_box(int left, int top, int width, int height, int dpi) {
    return {scale(left, dpi), scale(top, dpi), scale(left + width, dpi), scale(top + height, dpi)};
}

int font_height(int height, int dpi) {
    constexpr int kPointsPerInch = 72;
    const int pixels = std::abs(height);
    const int points = (pixels * kPointsPerInch + kTemplateDpi / 2) / kTemplateDpi;
    const auto at = [](int pt, int d) { return (pt * d + kPointsPerInch / 2) / kPointsPerInch; };
    if (at(points, kTemplateDpi) != pixels) return scale(height, dpi);
    const int scaled = at(points, dpi);
    return height < 0 ? -scaled : scaled;
}

std::vector<Box> layout(std::span<const ComponentTemplate> components, int dpi,
                        const Needs& needs) {
    std::vector<Box> boxes;
    boxes.reserve(components.size());
    for (const ComponentTemplate& c : components) {
        Box box = scale_box(c.left, c.top, c.width, c.height, dpi);
        if (dpi != kTemplateDpi && needs) {
            const Extent need = needs(c, box);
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
