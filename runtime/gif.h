// GIF animations decoded whole, for the picture box's player (runtime only).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace rt::detail {

// The whole logical screen after a frame, top-down. A screen of at most 256 colours is kept as a
// byte per pixel, in rows of a multiple of 4 bytes, and its palette: a quarter of the memory of
// the colours themselves. One frame that covers the whole screen from one colour table and has no
// transparent pixels leaves no more (each of the preview's does so); a frame with transparent
// pixels keeps what was beneath them, which may bring the screen over 256.
struct Frame {
    std::vector<std::uint8_t> indices;   // empty when the colours are kept instead
    std::vector<std::uint32_t> palette;  // BGRX, as RGBQUAD lays them out
    std::vector<std::uint32_t> pixels;   // BGRX, where the screen has more than 256 colours
    DWORD delay_ms = 0;
};

struct Animation {
    int width = 0;
    int height = 0;
    std::vector<Frame> frames;
};

bool is_gif(std::span<const std::byte> bytes);

// Every frame composed onto the logical screen, as a player shows them in file order; null when
// the bytes can't be decoded, or when the screen or its frames would take more memory than a
// picture box should (gif.cpp's bounds). Joins the calling thread to COM for the call; slow, so the
// player calls it from its own thread.
std::shared_ptr<const Animation> decode_gif(std::span<const std::byte> bytes);

}  // namespace rt::detail
