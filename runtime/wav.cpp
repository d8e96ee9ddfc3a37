// The RIFF/WAVE chunk walk of play_sound.
#include "runtime/wav.h"

#include <cstdint>
#include <cstring>

namespace rt {
namespace {

std::uint32_t u32_at(std::span<const std::byte> b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | std::to_integer<std::uint32_t>(b[at + i]);
    return v;
}

bool id_at(std::span<const std::byte> b, std::size_t at, const char (&id)[5]) {
    return std::memcmp(b.data() + at, id, 4) == 0;
}

}  // namespace

std::optional<WaveParts> find_wave_parts(std::span<const std::byte> file) {
    constexpr std::size_t kFirstChunk = 12;
    constexpr std::size_t kHeader = 8;
    if (file.size() < 36 || !id_at(file, 0, "RIFF") || !id_at(file, 8, "WAVE")) return std::nullopt;
    const std::uint64_t riff_size = u32_at(file, 4);

    std::optional<std::span<const std::byte>> format, samples;
    // 64-bit, so a chunk size near 4 GiB cannot wrap the position around.
    std::uint64_t pos = kFirstChunk;
    while (!(format && samples) && pos - kFirstChunk < riff_size) {
        // A RIFF size larger than the bytes held must not lead the walk past their end.
        if (pos > file.size() || file.size() - pos < kHeader) break;
        const auto at = static_cast<std::size_t>(pos);
        const std::uint64_t size = u32_at(file, at + 4);
        const std::size_t payload = at + kHeader;
        const std::size_t held = file.size() - payload;
        const bool is_format = id_at(file, at, "fmt ");
        if (is_format || id_at(file, at, "data")) {
            // A size that runs past the end of the bytes marks a damaged file: it is refused
            // whole rather than played cut short.
            if (size > held) return std::nullopt;
            (is_format ? format : samples) = file.subspan(payload, static_cast<std::size_t>(size));
        }
        pos += kHeader + size;
    }
    if (!format || !samples || samples->empty()) return std::nullopt;
    return WaveParts{*format, *samples};
}

}  // namespace rt
