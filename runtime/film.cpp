// An animation's frames as a function of the clock.
#include "runtime/film.h"

#include <algorithm>

namespace rt::detail {

std::uint32_t frame_delay_ms(unsigned hundredths) {
    return hundredths ? hundredths * 10u : 50u;
}

Film::Film(std::span<const std::uint32_t> delays_ms) {
    std::uint64_t end = 0;
    ends_.reserve(delays_ms.size());
    for (const std::uint32_t d : delays_ms) {
        end += std::max<std::uint32_t>(d, 1);
        ends_.push_back(end);
    }
}

FilmPosition Film::at(std::uint64_t now) const {
    if (ends_.empty()) return {};
    const std::uint64_t elapsed = parked_ ? elapsed_ : now - start_;
    const std::uint64_t in_loop = elapsed % loop_ms();
    // The first frame whose span ends after the moment.
    const auto end = std::upper_bound(ends_.begin(), ends_.end(), in_loop);
    const auto index = static_cast<std::size_t>(end - ends_.begin());
    return {.frame = elapsed / loop_ms() * ends_.size() + index,
            .index = index,
            .left_ms = static_cast<std::uint32_t>(*end - in_loop)};
}

void Film::park(std::uint64_t now) {
    if (parked_) return;
    parked_ = true;
    elapsed_ = now - start_;
}

void Film::play(std::uint64_t now) {
    if (!parked_) return;
    parked_ = false;
    start_ = now - elapsed_;
}

}  // namespace rt::detail
