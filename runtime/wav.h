// The chunk walk over a RIFF/WAVE file held in memory: finds what playback needs, reads nothing else.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

namespace rt {

// Views into the bytes given to find_wave_parts; valid as long as those bytes are.
struct WaveParts {
    std::span<const std::byte> format;   // the "fmt " payload
    std::span<const std::byte> samples;  // the "data" payload
};

// The "fmt " and "data" payloads of a RIFF/WAVE file, or nothing when the bytes are no wave sound.
std::optional<WaveParts> find_wave_parts(std::span<const std::byte> file);

}  // namespace rt
