// Whether the windows in front of the main window cover it whole, as a rule of plain facts (the
// rectangles and kinds of the windows), free of Windows so that it is tested natively; and the
// bookkeeping of what the cover watch follows while the window is covered.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace rt::detail {

// A rectangle of the screen: left and top inside, right and bottom outside, as Windows' RECT.
struct ScreenRect {
    long left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// A top-level window in front of the main window, as the system tells of it.
struct FrontWindow {
    ScreenRect rect;
    bool visible = true;
    bool minimised = false;
    bool layered = false;        // may let what lies behind show through (colour key, alpha)
    bool click_through = false;  // WS_EX_TRANSPARENT: the overlays of games and launchers
    bool cloaked = false;        // shown, but hidden by the system (another virtual desktop)
    std::uint32_t process = 0;
    std::uint32_t thread = 0;
};

// Whether a window hides what lies behind it. A layered or click-through window may let it show
// through, and neither counts, so that a box that can be seen plays.
bool hides_behind(const FrontWindow& w);

// What covers the main window: whether the windows in front leave nothing of it, and of those
// that hide a part of it, up to the one that covered the last of it, their places in the list
// given and their processes and threads (in z-order, each once).
struct Cover {
    bool whole = false;
    std::vector<std::size_t> windows;
    std::vector<std::uint32_t> processes;
    std::vector<std::uint32_t> threads;
};

// The main window's rectangle less those of the windows in front of it that hide what lies
// behind, given nearest first. An empty main rectangle is never covered; nor is one whose
// uncovered part breaks into more pieces than anyone would arrange on purpose (where in doubt,
// it plays).
Cover cover_of(ScreenRect main, std::span<const FrontWindow> in_front);

// Keeps in `followed` one item for each id of `wanted` that `make` can follow, and no other:
// items whose id is no longer wanted are dropped (their owners let go of what they hold), and
// `make(id)`, which gives an Item or nothing, is asked for each wanted id not yet followed. Item
// has an `id`.
template <class Item, class Make>
void follow_only(std::vector<Item>& followed, std::span<const std::uint32_t> wanted, Make make) {
    const auto is_wanted = [&](std::uint32_t id) {
        return std::find(wanted.begin(), wanted.end(), id) != wanted.end();
    };
    std::erase_if(followed, [&](const Item& item) { return !is_wanted(item.id); });
    for (const std::uint32_t id : wanted) {
        const bool known = std::any_of(followed.begin(), followed.end(),
                                       [&](const Item& item) { return item.id == id; });
        if (known) continue;
        if (std::optional<Item> item = make(id)) followed.push_back(std::move(*item));
    }
}

}  // namespace rt::detail
