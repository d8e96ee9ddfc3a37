// The event order of simulate_key, kept apart from keybd_event so it can be checked anywhere.
#pragma once

#include <array>
#include <cstdint>

namespace rt {

struct KeyEvent {
    std::uint8_t vk;
    bool up;
    bool operator==(const KeyEvent&) const = default;
};

// Presses first, second and third (skipping zeros, but always the first), then releases them in
// the same order, not reversed. Only the low byte of each key counts.
template <typename Sink>
void for_each_key_event(int first, int second, int third, Sink&& sink) {
    const std::array<int, 3> keys = {first, second, third};
    for (bool up : {false, true}) {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto vk = static_cast<std::uint8_t>(keys[i] & 0xFF);
            if (i == 0 || vk != 0) sink(KeyEvent{vk, up});
        }
    }
}

}  // namespace rt
