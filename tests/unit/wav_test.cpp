// The RIFF/WAVE chunk walk: what it takes from a file, what it refuses, and that it never reads
// past the bytes it is given (the buffers are exactly sized, so AddressSanitizer sees any overrun).
#include "runtime/wav.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Builds the number byte by byte, lowest first, so the result doesn't depend on the host's byte
// order: 1000 (0x3E8) becomes E8 03 00 00.
std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

// A chunk as it lies in the file; size defaults to the payload's length.
std::string chunk(const std::string& id, const std::string& payload,
                  std::optional<std::uint32_t> size = {}) {
    // A given size goes into the header only, and the payload keeps its real length, so a test can
    // make the header lie. No pad byte is added after an odd payload.
    return id + le32(size.value_or(static_cast<std::uint32_t>(payload.size()))) + payload;
}

// The length 16 is needed because the bytes contain zeros; without it the string would end at the
// first one.
const std::string kFmt =
    std::string("\x01\x00\x01\x00\x80\x3e\x00\x00\x00\x7d\x00\x00\x02\x00\x10\x00", 16);
// As long as kFmt but different in content, so a test can tell which of two fmt chunks was taken.
const std::string kOtherFmt =
    std::string("\x01\x00\x02\x00\x44\xac\x00\x00\x10\xb1\x02\x00\x04\x00\x10\x00", 16);

// "RIFF", the RIFF size (by default what follows it), "WAVE", then the chunks.
std::string riff(const std::string& chunks, std::optional<std::uint32_t> size = {},
                 const std::string& form = "WAVE") {
    // The size counts the form type but not the first eight bytes: with kFmt and four sample bytes
    // it is 4 + 24 + 12 = 40, in a file of 48.
    const std::string body = form + chunks;
    return "RIFF" + le32(size.value_or(static_cast<std::uint32_t>(body.size()))) + body;
}

// The bytes on the heap in a block of exactly their size.
struct Bytes {
    // A std::string keeps a terminating zero behind its text, so reading one byte too far there
    // would go unnoticed; this block ends at the last byte.
    explicit Bytes(const std::string& s) : size(s.size()), data(new std::byte[s.size()]) {
        std::memcpy(data.get(), s.data(), s.size());
    }
    // The view is valid only while this object lives.
    std::span<const std::byte> span() const { return {data.get(), size}; }
    std::size_t size;
    std::unique_ptr<std::byte[]> data;
};

// Copies by length, so zero bytes are kept and compared too.
std::string text(std::span<const std::byte> b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// Refused files leave format and samples empty, as the loop never compares them.
struct Case {
    const char* what;
    std::string file;
    bool plays;
    std::string format = {};
    std::string samples = {};
};

TEST(FindWaveParts, TakesTheFormatAndSamplesThatTheChunkRulesPointTo) {
    const std::string list = chunk("LIST", "INFO" + chunk("IART", std::string("Kestad\0\0", 8)));
    // The fmt chunk ends at 12 + 8 + 16 = 36, which explains several cases. A RIFF size of 8 + 16
    // covers just that chunk, so data behind it isn't reached. After the three-byte junk chunk,
    // data starts at 47, not 48. For the size 0xFFFFFFF8, adding the 8-byte header in 32 bits
    // gives 0, and the walk would return to the same chunk forever.
    const Case cases[] = {
        {"fmt, fact, data, then a LIST chunk: the LIST bytes are no samples",
         riff(chunk("fmt ", kFmt) + chunk("fact", le32(2)) + chunk("data", "abcd") + list), true,
         kFmt, "abcd"},
        {"data before fmt", riff(chunk("data", "abcd") + chunk("fmt ", kFmt)), true, kFmt, "abcd"},
        {"a later fmt before data replaces the earlier one",
         riff(chunk("fmt ", kOtherFmt) + chunk("fmt ", kFmt) + chunk("data", "abcd")), true, kFmt,
         "abcd"},
        {"the walk stops once both are met: a second data chunk is not read",
         riff(chunk("fmt ", kFmt) + chunk("data", "abcd") + chunk("data", "WXYZ")), true, kFmt,
         "abcd"},
        {"no pad byte is skipped behind an odd-sized chunk",
         riff(chunk("fmt ", kFmt) + chunk("junk", "xyz") + chunk("data", "abcd")), true, kFmt,
         "abcd"},
        {"a data chunk whose size runs past the end of the bytes",
         riff(chunk("fmt ", kFmt) + chunk("data", "abcdef", 1000)), false},
        {"a data chunk one byte longer than the bytes left",
         riff(chunk("fmt ", kFmt) + chunk("data", "abcdef", 7)), false},
        {"no data chunk", riff(chunk("fmt ", kFmt) + chunk("LIST", "INFO")), false},
        {"no fmt chunk",
         riff(chunk("fact", le32(2)) + chunk("data", "abcd") + chunk("LIST", "INFO")), false},
        {"an empty data chunk",
         riff(chunk("fmt ", kFmt) + chunk("data", "") + chunk("LIST", "INFO")), false},
        {"not RIFF", "RIFX" + riff(chunk("fmt ", kFmt) + chunk("data", "abcd")).substr(4), false},
        {"not WAVE", riff(chunk("fmt ", kFmt) + chunk("data", "abcd"), {}, "AVI "), false},
        {"shorter than 36 bytes", riff(chunk("fmt ", kFmt)).substr(0, 35), false},
        {"the walk ends once it has covered the RIFF size, counted from offset 12",
         riff(chunk("fmt ", kFmt) + chunk("data", "abcd"), 8 + 16), false},
        {"a RIFF size past the end of the bytes: the walk stops at their end",
         riff(chunk("fmt ", kFmt) + chunk("LIST", "INFOabcd"), 100000), false},
        {"a chunk header cut short at the end", riff(chunk("fmt ", kFmt) + "dat", 100000), false},
        {"a fmt chunk whose size runs past the end of the bytes",
         riff(chunk("data", "abcd") + chunk("fmt ", kFmt.substr(0, 8), 16)), false},
        {"a chunk size near 4 GiB does not wrap the walk around",
         riff(chunk("fmt ", kFmt) + chunk("junk", "", 0xFFFFFFF8u) + chunk("data", "abcd"),
              0xFFFFFFFFu),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Must outlive parts, whose spans point into this block.
        const Bytes file(c.file);
        const auto parts = rt::find_wave_parts(file.span());
        // A mismatch ends the whole test, so later cases don't run.
        ASSERT_EQ(parts.has_value(), c.plays);
        if (!parts) continue;
        EXPECT_EQ(text(parts->format), c.format);
        EXPECT_EQ(text(parts->samples), c.samples);
    }
}

TEST(FindWaveParts, TheVoicePromptAssetGivesItsPcmFormatAndExactlyItsDataChunk) {
    // Binary mode keeps Windows from translating line ends or stopping at a 0x1A byte.
    std::ifstream in(VOICE_PROMPT_WAV, std::ios::binary);
    ASSERT_TRUE(in) << VOICE_PROMPT_WAV;
    const Bytes file(std::string(std::istreambuf_iterator<char>(in), {}));
    const auto parts = rt::find_wave_parts(file.span());
    ASSERT_TRUE(parts);
    EXPECT_EQ(text(parts->format), kFmt);  // PCM, mono, 16,000 Hz, 32,000 bytes/s, 2, 16 bits
    // Compares addresses, so the samples must be a view into the file's bytes, not a copy. A
    // 16-byte fmt and a 4-byte fact chunk before data give this offset: 12 + 24 + 12 + 8 = 56.
    EXPECT_EQ(parts->samples.data(), file.span().data() + 56);
    // At 32,000 bytes per second this is about 47.4 seconds of sound.
    EXPECT_EQ(parts->samples.size(), 1515904u);
}

}  // namespace
