// Whether the windows in front of the main window cover it whole: rectangles taken from
// rectangles.
#include "runtime/cover.h"

namespace rt::detail {
namespace {

// More pieces than this left of the main window and the rule gives up, counting it uncovered:
// windows that leave so many gaps between them are no game in front of it, and each window's
// cut is then bounded.
constexpr std::size_t kMostPieces = 256;

bool overlap(const ScreenRect& a, const ScreenRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What is left of `r` outside `cut`, as up to four rectangles appended to `out`: the bands above
// and below the cut, then the parts beside it between those bands.
void subtract(const ScreenRect& r, const ScreenRect& cut, std::vector<ScreenRect>& out) {
    if (!overlap(r, cut)) {
        out.push_back(r);
        return;
    }
    const long top = std::max(r.top, cut.top), bottom = std::min(r.bottom, cut.bottom);
    const ScreenRect pieces[] = {
        {r.left, r.top, r.right, top},
        {r.left, bottom, r.right, r.bottom},
        {r.left, top, std::max(r.left, cut.left), bottom},
        {std::min(r.right, cut.right), top, r.right, bottom},
    };
    for (const ScreenRect& p : pieces) {
        if (!p.empty()) out.push_back(p);
    }
}

void add_once(std::vector<std::uint32_t>& list, std::uint32_t id) {
    if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id);
}

}  // namespace

bool hides_behind(const FrontWindow& w) {
    return w.visible && !w.minimised && !w.layered && !w.click_through && !w.cloaked &&
           !w.rect.empty();
}

Cover cover_of(ScreenRect main, std::span<const FrontWindow> in_front) {
    Cover cover;
    if (main.empty()) return cover;
    std::vector<ScreenRect> left{main}, next;
    for (std::size_t i = 0; i < in_front.size(); ++i) {
        const FrontWindow& w = in_front[i];
        if (!hides_behind(w) || !overlap(w.rect, main)) continue;
        cover.windows.push_back(i);
        add_once(cover.processes, w.process);
        add_once(cover.threads, w.thread);
        next.clear();
        for (const ScreenRect& r : left) subtract(r, w.rect, next);
        left.swap(next);
        if (left.empty()) {
            cover.whole = true;
            return cover;
        }
        if (left.size() > kMostPieces) return cover;
    }
    return cover;
}

}  // namespace rt::detail
