// GIF animations decoded whole, for the picture box's player (runtime only).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rt::detail {

struct Frame {
    std::vector<std::uint32_t> pixels;  // the whole logical screen after this frame, BGRX
    DWORD delay_ms;
};

struct Animation {
    int width = 0;
    int height = 0;
    std::vector<Frame> frames;
};

bool is_gif(std::span<const std::byte> bytes);

// Every frame composed onto the logical screen, as a player shows them in file order; null when
// the bytes can't be decoded. Joins the calling thread to COM for the call; slow, so the player
// calls it from its own thread.
std::shared_ptr<const Animation> decode_gif(std::span<const std::byte> bytes);

}  // namespace rt::detail
