// The two auto modes of the real trainer under Wine: Shift+X and Shift+C switch a repeating cheat.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "harness.h"

namespace e2e {
namespace {

struct Mode {
    WORD key;
    std::string_view letters;
    int period_ms;
};

const Mode kHealth{'X', "ASPIRINE", 300};
const Mode kClearWanted{'C', "LEAVEMEALONE", 500};

// Splits the trainer's event stream into whole sequences of the given modes; fails on anything
// else, including a sequence broken by another. A stream read while a sequence is being typed
// may end in the first part of one; that part is not counted unless all must be whole.
std::vector<std::string_view> blocks_of(const std::vector<KeyEvent>& events,
                                        std::initializer_list<Mode> modes, bool all_whole = false) {
    const auto pairs = as_pairs(events);
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < pairs.size()) {
        bool matched = false;
        for (const Mode& m : modes) {
            const auto want = expected_events(m.letters);
            if (at + want.size() <= pairs.size() &&
                std::equal(want.begin(), want.end(), pairs.begin() + static_cast<long>(at))) {
                out.push_back(m.letters);
                at += want.size();
                matched = true;
                break;
            }
        }
        if (!matched) {
            const bool typing =
                !all_whole && std::any_of(modes.begin(), modes.end(), [&](const Mode& m) {
                    const auto want = expected_events(m.letters);
                    return pairs.size() - at < want.size() &&
                           std::equal(pairs.begin() + static_cast<long>(at), pairs.end(),
                                      want.begin());
                });
            if (!typing) ADD_FAILURE() << "events from " << at << " are no whole sequence";
            break;
        }
    }
    return out;
}

std::size_t count_of(const std::vector<std::string_view>& blocks, std::string_view letters) {
    return static_cast<std::size_t>(std::count(blocks.begin(), blocks.end(), letters));
}

// Everything a user could see of the window: each component's text, visibility and place, and
// the pixels on screen.
struct WindowLook {
    std::vector<std::wstring> texts;
    std::vector<bool> shown;
    std::vector<RECT> rects;
    std::vector<std::uint32_t> pixels;

    bool operator==(const WindowLook& o) const {
        auto same_rects = [&] {
            for (std::size_t i = 0; i < rects.size(); ++i) {
                if (!EqualRect(&rects[i], &o.rects[i])) return false;
            }
            return true;
        };
        return texts == o.texts && shown == o.shown && rects.size() == o.rects.size() &&
               same_rects() && pixels == o.pixels;
    }
};

WindowLook look_of(HWND main) {
    WindowLook look;
    for (int id = 1; id <= kComponentCount; ++id) {
        HWND h = component(main, id);
        look.texts.push_back(text_of(h));
        look.shown.push_back(IsWindowVisible(h) != FALSE);
        look.rects.push_back(rect_in_parent(h));
    }
    RECT r;
    GetWindowRect(main, &r);
    look.pixels = screen_pixels(r);
    return look;
}

class AutoModeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
        game_ = std::make_unique<StandinGame>();
    }

    void toggle(const Mode& m) { chord({VK_SHIFT}, m.key); }

    std::vector<std::string_view> received(std::initializer_list<Mode> modes) {
        return blocks_of(game_->trainer_events(), modes);
    }
    // Sequences of this mode received so far; every event must belong to a whole sequence.
    std::size_t sent(const Mode& m) {
        return count_of(received({kHealth, kClearWanted}), m.letters);
    }

    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
    std::unique_ptr<StandinGame> game_;
};

TEST_F(AutoModeTest, EachHotkeySwitchesItsModeOnOffAndOnAgain) {
    std::this_thread::sleep_for(1000ms);
    EXPECT_TRUE(game_->trainer_events().empty()) << "typed before any mode was on";
    for (const Mode& m : {kHealth, kClearWanted}) {
        SCOPED_TRACE(std::string(m.letters));
        const std::size_t before = sent(m);
        toggle(m);
        const auto on = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(3000ms);
        toggle(m);
        const auto on_for = std::chrono::steady_clock::now() - on;
        // A tick already due may still be typing; then nothing more.
        std::this_thread::sleep_for(std::chrono::milliseconds(m.period_ms));
        const std::size_t after_off = sent(m);
        const auto most = static_cast<std::size_t>(on_for / std::chrono::milliseconds(m.period_ms));
        EXPECT_GE(after_off - before, most / 2) << "far fewer sequences than one per period";
        EXPECT_LE(after_off - before, most + 1) << "more sequences than one per period";

        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(sent(m), after_off) << "still typing after the second press";

        toggle(m);
        EXPECT_TRUE(wait_until([&] { return sent(m) >= after_off + 2; }, 5s))
            << "a third press did not switch it on again";
        toggle(m);
        std::this_thread::sleep_for(std::chrono::milliseconds(m.period_ms + 200));
    }
    blocks_of(game_->trainer_events(), {kHealth, kClearWanted}, true);
}

TEST_F(AutoModeTest, BothModesTogetherArriveAsWholeBlocksAndStayIndependent) {
    toggle(kClearWanted);
    toggle(kHealth);
    std::this_thread::sleep_for(3000ms);
    // Switching health off leaves wanted-clearing running.
    toggle(kHealth);
    std::this_thread::sleep_for(400ms);
    const auto mixed = received({kHealth, kClearWanted});
    const std::size_t health = count_of(mixed, kHealth.letters);
    EXPECT_GE(health, 4u);
    EXPECT_GE(count_of(mixed, kClearWanted.letters), 3u);

    std::this_thread::sleep_for(2000ms);
    const auto later = received({kHealth, kClearWanted});
    EXPECT_EQ(count_of(later, kHealth.letters), health);
    EXPECT_GE(count_of(later, kClearWanted.letters), count_of(mixed, kClearWanted.letters) + 2);
    toggle(kClearWanted);
    std::this_thread::sleep_for(700ms);
    blocks_of(game_->trainer_events(), {kHealth, kClearWanted}, true);
}

TEST_F(AutoModeTest, TogglingChangesNothingInTheWindow) {
    const WindowLook before = look_of(main_);
    toggle(kHealth);
    toggle(kClearWanted);
    std::this_thread::sleep_for(1200ms);
    EXPECT_TRUE(look_of(main_) == before) << "the window changed when the modes went on";
    toggle(kHealth);
    toggle(kClearWanted);
    std::this_thread::sleep_for(700ms);
    EXPECT_TRUE(look_of(main_) == before) << "the window changed when the modes went off";
    EXPECT_FALSE(game_->trainer_events().empty());
}

}  // namespace
}  // namespace e2e
