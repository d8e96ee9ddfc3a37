// The frame on show as a function of the clock: on time, late, after whole loops, parked and back.
#include "runtime/film.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using rt::detail::Film;
using rt::detail::frame_delay_ms;

// Three frames of unequal delays: spans [0, 50), [50, 150), [150, 180) of a 180 ms loop.
const std::vector<std::uint32_t> kDelays = {50, 100, 30};
constexpr std::uint64_t kStart = 1'000'000;

Film playing_from(std::uint64_t start) {
    Film film(kDelays);
    film.play(start);
    return film;
}

TEST(Film, TheFrameOnShowIsTheOneWhoseSpanHoldsTheTimeInTheLoop) {
    struct Case {
        const char* what;
        std::uint64_t after;  // ms since the start
        std::uint64_t frame;
        std::size_t index;
        std::uint32_t left_ms;
    };
    const Case cases[] = {
        {"at the start", 0, 0, 0, 50},
        {"on time for the second frame", 50, 1, 1, 100},
        {"late by part of a frame", 70, 1, 1, 80},
        {"the last moment of a frame", 149, 1, 1, 1},
        {"late by several frames: the ones missed are skipped", 170, 2, 2, 10},
        {"into the second loop", 190, 3, 0, 40},
        {"after 1000 whole loops", 180'000 + 60, 3001, 1, 90},
        // 2^32 ms is 23,860,929 loops and 76 ms.
        {"after 49.7 days, past a 32-bit tick count", 4'294'967'296ull, 23'860'929ull * 3 + 1, 1,
         74},
    };
    for (const Case& c : cases) {
        const Film film = playing_from(kStart);
        const auto at = film.at(kStart + c.after);
        EXPECT_EQ(at.frame, c.frame) << c.what;
        EXPECT_EQ(at.index, c.index) << c.what;
        EXPECT_EQ(at.left_ms, c.left_ms) << c.what;
    }
}

TEST(Film, ADelayOfZeroIsReadAsTheUsualFiftyMilliseconds) {
    EXPECT_EQ(frame_delay_ms(0), 50u);
    EXPECT_EQ(frame_delay_ms(1), 10u);
    EXPECT_EQ(frame_delay_ms(7), 70u);
    // The preview: 42 frames of delay 0 loop in 2.1 s, a frame every 50 ms.
    const std::vector<std::uint32_t> preview(42, frame_delay_ms(0));
    Film film(preview);
    EXPECT_EQ(film.loop_ms(), 2100u);
    film.play(kStart);
    EXPECT_EQ(film.at(kStart + 2099).index, 41u);
    EXPECT_EQ(film.at(kStart + 2100).index, 0u);
    EXPECT_EQ(film.at(kStart + 525).index, 10u);
    // A delay of 0 ms, which no GIF gives, still makes a loop with a length.
    const std::vector<std::uint32_t> none = {0, 0};
    Film instant(none);
    instant.play(kStart);
    EXPECT_EQ(instant.loop_ms(), 2u);
    EXPECT_EQ(instant.at(kStart + 1).index, 1u);
}

TEST(Film, ParkedItStandsStillAndBackOnScreenGoesOnFromWhereItStopped) {
    Film film(kDelays);
    EXPECT_TRUE(film.parked());
    EXPECT_EQ(film.at(kStart).index, 0u) << "a new film waits at its first frame";

    film.play(kStart);
    film.park(kStart + 70);  // 20 ms into the second frame
    for (const std::uint64_t later : {70u, 1'000u, 3'600'000u}) {
        const auto at = film.at(kStart + later);
        EXPECT_EQ(at.frame, 1u) << later << " ms after the start, parked";
        EXPECT_EQ(at.left_ms, 80u) << later << " ms after the start, parked";
    }
    film.park(kStart + 5000);  // parking again changes nothing
    film.play(kStart + 10'000);
    film.play(kStart + 20'000);  // nor does playing again
    // The second frame's remaining 80 ms, then the third: not the frames the time away would
    // have brought.
    EXPECT_EQ(film.at(kStart + 10'000).frame, 1u);
    EXPECT_EQ(film.at(kStart + 10'000).left_ms, 80u);
    EXPECT_EQ(film.at(kStart + 10'079).frame, 1u);
    EXPECT_EQ(film.at(kStart + 10'080).frame, 2u);
    EXPECT_EQ(film.at(kStart + 10'110).frame, 3u);
}

}  // namespace
