// The runtime's GIF decoding under Wine, in process: pictures whose screen or frames would take
// more memory than a picture box should are refused before anything is allocated for them.
#include "runtime/gif.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// A GIF89a of the given logical screen holding `frames` frames of frame_width x frame_height at
// the top-left corner, 10 ms each. Their image data is one pixel's worth, as a file can say that a
// frame is large and hold almost nothing.
std::vector<std::byte> gif(unsigned width, unsigned height, unsigned frames,
                           unsigned frame_width = 1, unsigned frame_height = 1) {
    std::string s("GIF89a");
    s += le16(width);
    s += le16(height);
    // A global colour table of two colours: black and white.
    s.append("\x80\x00\x00", 3);
    s.append("\x00\x00\x00\xFF\xFF\xFF", 6);
    for (unsigned i = 0; i < frames; ++i) {
        s.append("\x21\xF9\x04\x00\x01\x00\x00\x00", 8);  // a delay of 10 ms
        s.append("\x2C\x00\x00\x00\x00", 5);              // at the top-left corner
        s += le16(frame_width);
        s += le16(frame_height);
        s.push_back('\0');
        // LZW with 2-bit codes: one sub-block holding clear (4), index 1, end (5).
        s.append("\x02\x02\x4C\x01\x00", 5);
    }
    s.push_back('\x3B');
    const auto* first = reinterpret_cast<const std::byte*>(s.data());
    return {first, first + s.size()};
}

TEST(Gif, PicturesWithinTheBoundsAreDecoded) {
    struct Case {
        const char* what;
        std::vector<std::byte> bytes;
        int width, height;
        std::size_t frames;
    } const cases[] = {
        {"a dot", gif(1, 1, 1), 1, 1, 1},
        {"two frames on a screen of 1024 x 1024", gif(1024, 1024, 2), 1024, 1024, 2},
    };
    for (const Case& c : cases) {
        const auto anim = rt::detail::decode_gif(c.bytes);
        ASSERT_NE(anim, nullptr) << c.what << ": not decoded";
        EXPECT_EQ(anim->width, c.width) << c.what;
        EXPECT_EQ(anim->height, c.height) << c.what;
        EXPECT_EQ(anim->frames.size(), c.frames) << c.what;
    }
}

// A few bytes of file may name a screen of 65535 x 65535 pixels: 16 GB to compose it on.
TEST(Gif, PicturesBeyondTheBoundsAreRefused) {
    struct Case {
        const char* what;
        std::vector<std::byte> bytes;
    } const cases[] = {
        {"a screen of 65535 x 65535", gif(65535, 65535, 1)},
        {"a screen of 4097 x 4096", gif(4097, 4096, 1)},
        {"a frame of 65535 x 65535 on a screen of 1 x 1", gif(1, 1, 1, 65535, 65535)},
        {"a frame of 65535 x 65535 with no screen size", gif(0, 0, 1, 65535, 65535)},
        {"17 frames of 4096 x 4096, 272 MB together", gif(4096, 4096, 17)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::detail::decode_gif(c.bytes), nullptr) << c.what << ": decoded all the same";
    }
}

}  // namespace
