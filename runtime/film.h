// An animation's frames as a function of the clock: which frame is on show at a moment, free of
// Windows so that the rule is tested natively. The picture box's player asks it at each tick.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace rt::detail {

// How long a GIF frame stays on show, for its graphic-control delay in hundredths of a second. A
// delay of 0, which GIF writers use for "as fast as the viewer goes", is read as 50 ms.
std::uint32_t frame_delay_ms(unsigned hundredths);

// Where a film is: the frame on show and how long it stays.
struct FilmPosition {
    std::uint64_t frame = 0;    // frames since the film's first, over every loop
    std::size_t index = 0;      // the frame on show: frame modulo the number of frames
    std::uint32_t left_ms = 0;  // until the next frame begins
};

// Frames laid end to end by their delays into a loop that repeats without end. The frame on show
// at time t is the one whose span in the loop holds (t - start) mod loop, so a film that is shown
// late (the thread was busy, a paint was slow, the machine slept) goes on where the clock says,
// skipping what it missed. Parked, its clock stands still: it keeps its position in the loop and
// goes on from there. Times are milliseconds of one monotonic clock.
class Film {
  public:
    // Each delay in ms; a delay of 0 counts as 1 ms, so that the loop has a length. A new film is
    // parked at its first frame.
    explicit Film(std::span<const std::uint32_t> delays_ms);

    std::uint64_t loop_ms() const { return ends_.empty() ? 0 : ends_.back(); }
    bool parked() const { return parked_; }

    // Where the film is at `now`: where the clock says while it plays, where it stopped while it
    // is parked.
    FilmPosition at(std::uint64_t now) const;
    // Stops the clock at `now`; nothing while parked.
    void park(std::uint64_t now);
    // Starts the clock again at `now`, from where it stopped; nothing while playing.
    void play(std::uint64_t now);

  private:
    std::vector<std::uint64_t> ends_;  // where each frame's span ends in the loop
    bool parked_ = true;
    std::uint64_t start_ = 0;    // when the film was at its first frame, while it plays
    std::uint64_t elapsed_ = 0;  // how far it had gone when it was parked
};

}  // namespace rt::detail
