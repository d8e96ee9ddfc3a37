// libFuzzer target for the RIFF/WAVE chunk walk: whatever the bytes, it must neither read outside
// them nor hand back parts that lie outside them or that playback could not use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "runtime/wav.h"

namespace {

// A chunk payload lies behind the RIFF header and the first chunk header (offset 20 or later)
// and ends within the bytes.
bool inside(std::span<const std::byte> part, std::span<const std::byte> file) {
    const auto begin = reinterpret_cast<std::uintptr_t>(file.data());
    const auto at = reinterpret_cast<std::uintptr_t>(part.data());
    return at >= begin + 20 && at - begin <= file.size() &&
           part.size() <= file.size() - (at - begin);
}

// Reads every byte, so AddressSanitizer reports a part that reaches past the input.
unsigned touch(std::span<const std::byte> part) {
    unsigned sum = 0;
    for (std::byte b : part) sum += std::to_integer<unsigned>(b);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> file(reinterpret_cast<const std::byte*>(data), size);
    const auto parts = rt::find_wave_parts(file);
    if (!parts) return 0;
    if (size < 36 || parts->samples.empty() || !inside(parts->format, file) ||
        !inside(parts->samples, file)) {
        std::abort();
    }
    volatile unsigned sink = touch(parts->format) + touch(parts->samples);
    (void)sink;
    return 0;
}
