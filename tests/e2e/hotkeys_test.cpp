// The real trainer under Wine: hotkeys pressed as a user would type cheats into the focused game.
#include <gtest/gtest.h>

#include <thread>

#include "harness.h"

namespace e2e {
namespace {

struct Cheat {
    WORD fkey;
    std::string_view letters;
};

const Cheat kCheats[] = {
    {VK_F1, "ASPIRINE"},
    {VK_F2, "ONSPEED"},
    {VK_F3, "APLEASANTDAY"},
    {VK_F4, "LEAVEMEALONE"},
    {VK_F5, "YOUWONTTAKEMEALIVE"},
    {VK_F6, "BIGBANG"},
    {VK_F7, "SEAWAYS"},
    {VK_F8, "NUTTERTOOLS"},
    {VK_F9, "PANZER"},
    {VK_F10, "ROCKANDROLLCAR"},
};

// Nothing more arrives from the trainer for a while after the events seen so far.
void expect_quiet(const StandinGame& game, std::size_t seen) {
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(game.trainer_events().size(), seen) << "the trainer typed something unexpected";
}

class HotkeyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        game_ = std::make_unique<StandinGame>();
    }

    // Posts a hotkey notification with this id to the trainer's window, as Windows would.
    void post_hotkey(int id) { PostMessageW(main_, WM_HOTKEY, static_cast<WPARAM>(id), 0); }

    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
    std::unique_ptr<StandinGame> game_;
};

TEST_F(HotkeyTest, CtrlF1ToF10TypeTheTenCheatsAsUnbrokenDownUpPairs) {
    std::vector<std::pair<int, bool>> all;
    for (const Cheat& c : kCheats) {
        SCOPED_TRACE(std::string(c.letters));
        // Ctrl stays held while the letters arrive, as with a user's fingers on the keys.
        key_down(VK_CONTROL);
        key_down(c.fkey);
        const auto expected = expected_events(c.letters);
        const auto got = game_->wait_for_trainer_events(all.size() + expected.size());
        key_up(c.fkey);
        key_up(VK_CONTROL);
        ASSERT_EQ(got.size(), all.size() + expected.size());
        for (std::size_t i = all.size(); i < got.size(); ++i) {
            EXPECT_TRUE(got[i].ctrl) << "Ctrl was released under the letters";
            EXPECT_EQ(got[i].extra, 0u);
        }
        all.insert(all.end(), expected.begin(), expected.end());
    }
    expect_quiet(*game_, all.size());
    // Only letters, in order; no Ctrl or Shift event of the trainer's own.
    EXPECT_EQ(as_pairs(game_->trainer_events()), all);

    // Each sequence is one block in everything the game received.
    const auto events = game_->events();
    std::size_t first = 0;
    for (const Cheat& c : kCheats) {
        while (first < events.size() && events[first].extra == kTestMark) ++first;
        const std::size_t n = 2 * c.letters.size();
        ASSERT_LE(first + n, events.size());
        std::vector<KeyEvent> block(events.begin() + static_cast<long>(first),
                                    events.begin() + static_cast<long>(first + n));
        EXPECT_EQ(as_pairs(block), expected_events(c.letters)) << c.letters;
        first += n;
    }
}

TEST_F(HotkeyTest, CtrlF5GivesExactly36Events) {
    chord({VK_CONTROL}, VK_F5);
    game_->wait_for_trainer_events(36);
    expect_quiet(*game_, 36);
    EXPECT_EQ(as_pairs(game_->trainer_events()), expected_events("YOUWONTTAKEMEALIVE"));
}

TEST_F(HotkeyTest, StoredIdsAre33001To33013InSlotOrder) {
    // An id reaches the slot that stored it; the cheat slots show it by what they type.
    std::size_t seen = 0;
    for (int slot = 0; slot < 10; ++slot) {
        post_hotkey(33001 + slot);
        const auto expected = expected_events(kCheats[slot].letters);
        const auto got = game_->wait_for_trainer_events(seen + expected.size());
        ASSERT_EQ(got.size(), seen + expected.size()) << "id " << 33001 + slot;
        EXPECT_EQ(as_pairs({got.begin() + static_cast<long>(seen), got.end()}), expected);
        seen = got.size();
    }
    // Ids past the thirteen issued, and below them, reach nothing.
    post_hotkey(33014);
    post_hotkey(33000);
    expect_quiet(*game_, seen);
}

TEST_F(HotkeyTest, AltF1CtrlShiftF1AndPlainF1TypeNothing) {
    chord({VK_MENU}, VK_F1);
    chord({VK_CONTROL, VK_SHIFT}, VK_F1);
    chord({}, VK_F1);
    expect_quiet(*game_, 0);
    // The trainer was listening all along.
    chord({VK_CONTROL}, VK_F1);
    EXPECT_EQ(as_pairs(game_->wait_for_trainer_events(16)), expected_events("ASPIRINE"));
}

TEST_F(HotkeyTest, ClosingTheWindowEndsTheProcessWithCodeZero) {
    PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(trainer_->wait(10s), exited(0));
}

TEST(HotkeyConflict, ATakenCtrlF5StoresZeroButLaterSlotsKeepTheirIds) {
    // Another program holds Ctrl+F5 before the trainer starts.
    ASSERT_TRUE(RegisterHotKey(nullptr, 1, MOD_CONTROL, VK_F5));
    {
        auto trainer = start_trainer();
        HWND main = trainer->window(kTrainerTitle);
        StandinGame game;

        chord({VK_CONTROL}, VK_F5);
        PostMessageW(main, WM_HOTKEY, 33005, 0);
        expect_quiet(game, 0);

        PostMessageW(main, WM_HOTKEY, 33006, 0);
        EXPECT_EQ(as_pairs(game.wait_for_trainer_events(14)), expected_events("BIGBANG"));
        chord({VK_CONTROL}, VK_F6);
        game.wait_for_trainer_events(28);
        expect_quiet(game, 28);
        EXPECT_TRUE(trainer->windows_of_class(L"#32770").empty()) << "a message was shown";
        EXPECT_TRUE(trainer->running());
    }
    UnregisterHotKey(nullptr, 1);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE)) {
    }
}

}  // namespace
}  // namespace e2e
