// The ink of a screen area: where its dark pixels lie, as lines of text and rules.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"

namespace e2e {

// Where a picture holds dark pixels: the ink of the black texts, without the light backgrounds
// and the greyish-blue borders around them. Faint text has little ink.
class Ink {
  public:
    // darker: how dark a pixel must be in each channel to count; a smoothed stroke one pixel
    // thin, such as an underscore's, is mid-grey.
    Ink(int width, int height, const std::uint32_t* pixels, int darker = 96)
        : w_(width), h_(height) {
        ink_.resize(static_cast<std::size_t>(w_) * h_);
        for (std::size_t i = 0; i < ink_.size(); ++i) {
            const std::uint32_t p = pixels[i];
            ink_[i] = static_cast<int>((p >> 16) & 0xFF) < darker &&
                      static_cast<int>((p >> 8) & 0xFF) < darker &&
                      static_cast<int>(p & 0xFF) < darker;
        }
    }
    static Ink of_screen(const RECT& r, int darker = 96) {
        const auto pixels = screen_pixels(r);
        return Ink(r.right - r.left, r.bottom - r.top, pixels.data(), darker);
    }

    // The lines of text, top down: each a run of rows holding ink, [first, last).
    std::vector<std::pair<int, int>> lines() const {
        std::vector<std::pair<int, int>> out;
        for (int y = 0; y < h_; ++y) {
            if (!row_has_ink(y)) continue;
            if (!out.empty() && out.back().second == y) {
                ++out.back().second;
            } else {
                out.push_back({y, y + 1});
            }
        }
        return out;
    }

    // A line's columns from its first ink to its last, each top down as '#' (ink) and '.'.
    // Where the line lies does not matter; what is drawn does.
    std::vector<std::string> text_of_line(std::size_t index) const {
        const auto all = lines();
        if (index >= all.size()) return {};
        std::vector<std::string> cols(static_cast<std::size_t>(w_));
        for (int x = 0; x < w_; ++x) {
            for (int y = all[index].first; y < all[index].second; ++y)
                cols[x] += at(x, y) ? '#' : '.';
        }
        const auto inked = [](const std::string& c) { return c.find('#') != std::string::npos; };
        cols.erase(cols.begin(), std::find_if(cols.begin(), cols.end(), inked));
        cols.erase(std::find_if(cols.rbegin(), cols.rend(), inked).base(), cols.end());
        return cols;
    }
    std::vector<std::string> first_line() const { return text_of_line(0); }

    // The horizontal rules: runs of rows each holding a stretch of ink at least `length` long,
    // which no text has. Underscores leave a pixel or two between them.
    std::size_t rules(int length) const {
        constexpr int kGap = 2;
        std::size_t count = 0;
        bool in_rule = false;
        for (int y = 0; y < h_; ++y) {
            int start = -1, last = -kGap - 2, longest = 0;
            for (int x = 0; x < w_; ++x) {
                if (!at(x, y)) continue;
                if (x - last > kGap + 1) start = x;
                last = x;
                longest = std::max(longest, x - start + 1);
            }
            const bool rule = longest >= length;
            count += rule && !in_rule;
            in_rule = rule;
        }
        return count;
    }

  private:
    bool at(int x, int y) const { return ink_[static_cast<std::size_t>(y) * w_ + x]; }
    bool row_has_ink(int y) const {
        for (int x = 0; x < w_; ++x) {
            if (at(x, y)) return true;
        }
        return false;
    }

    int w_, h_;
    std::vector<bool> ink_;
};

}  // namespace e2e
