// The hotkey table, dispatch, the cheat sequences and their key events, and the auto-mode toggles.
#include <gtest/gtest.h>

#include <array>
#include <string_view>

#include "fake_runtime.h"
#include "runtime/hotkey_codes.h"
#include "trainer/auto_modes.h"
#include "trainer/cheats.h"
#include "trainer/hotkeys.h"
#include "utf8.h"

namespace {

using rt::KeyEvent;

// The events expected for a typed code: for each letter a press, then its release, before the next
// letter. `AB` gives 0x41 down, 0x41 up, 0x42 down, 0x42 up. The cast works because the virtual
// key of a capital letter is its ASCII code.
std::vector<KeyEvent> events_of(std::string_view letters) {
    std::vector<KeyEvent> out;
    for (char c : letters) {
        out.push_back({static_cast<std::uint8_t>(c), false});
        out.push_back({static_cast<std::uint8_t>(c), true});
    }
    return out;
}

using SlotIds = std::array<int, trainer::kSlotCount>;

// The slots registered as Windows answers with these ids; the calls themselves are forgotten.
void register_as(const SlotIds& ids) {
    fake::reset();
    // The fake hands these out one per registration, in slot order. A list shorter than the slots
    // is filled up with zeros, and zero means that the registration failed.
    fake::runtime().hotkey_results.assign(ids.begin(), ids.end());
    trainer::register_hotkeys();
    // Clears the fake but not the ids, which the trainer keeps itself. The tests can therefore
    // dispatch by id afterwards against an empty record of keys.
    fake::reset();
}

class TrainerTest : public ::testing::Test {
  protected:
    // The trainer's ids outlive a test, so each test starts by registering every slot with the
    // answer 0. Otherwise an id from the test before could still run an action.
    void SetUp() override { register_as({}); }
};

struct CheatCase {
    void (*action)();
    std::string_view letters;
    std::size_t length;  // the code's count of letters, kept apart from the letters themselves
};

// The letters are written out here and not taken from the trainer, so a changed code shows as a
// difference.
const CheatCase kCheats[] = {
    {trainer::health, "ASPIRINE", 8},
    {trainer::speed_up, "ONSPEED", 7},
    {trainer::fine_weather, "APLEASANTDAY", 12},
    {trainer::clear_wanted, "LEAVEMEALONE", 12},
    {trainer::raise_wanted, "YOUWONTTAKEMEALIVE", 18},
    {trainer::explode_cars, "BIGBANG", 7},
    {trainer::cars_on_water, "SEAWAYS", 7},
    {trainer::heavy_weapons, "NUTTERTOOLS", 11},
    {trainer::tank, "PANZER", 6},
    {trainer::limousine, "ROCKANDROLLCAR", 14},
};

TEST_F(TrainerTest, EachCheatTypesItsCodeAsAlternatingDownUpPairsOfCapitalLetters) {
    for (const auto& c : kCheats) {
        SCOPED_TRACE(std::string(c.letters));
        fake::reset();
        c.action();
        // A press and a release per letter: a letter lost from the code, here and in the trainer
        // alike, still shows in the count.
        EXPECT_EQ(fake::runtime().keys.size(), 2 * c.length);
        EXPECT_EQ(fake::runtime().keys, events_of(c.letters));
        // 0x41 to 0x5A are the virtual keys of A to Z. The comparison above can't catch a small
        // letter written in both places, but this does: `a` is 0x61, the key for 1 on the number
        // pad.
        for (const KeyEvent& e : fake::runtime().keys) {
            EXPECT_GE(e.vk, 0x41);
            EXPECT_LE(e.vk, 0x5A);
        }
    }
}

TEST_F(TrainerTest, RegistersThirteenSlotsInOrderForTheMainWindowWithTheLabelAsReceiver) {
    // Slot 5 fails, as when another program holds Ctrl+F5.
    fake::runtime().hotkey_results = {33001, 33002, 33003, 33004, 0,     33006, 33007,
                                      33008, 33009, 33010, 33011, 33012, 33013};
    trainer::register_hotkeys();

    const auto& regs = fake::runtime().registrations;
    // An assertion that ends the test, because the loop below indexes the thirteen expected pairs
    // by the number of registrations.
    ASSERT_EQ(regs.size(), 13u);
    // Modifier code and virtual key: Ctrl with F1 (0x70) to F10 (0x79), then Shift with X, C and
    // Z. The codes are the trainer's own, which windows_modifiers turns into Windows flags.
    const std::pair<int, int> expected[] = {
        {1, 0x70}, {1, 0x71}, {1, 0x72}, {1, 0x73}, {1, 0x74}, {1, 0x75}, {1, 0x76},
        {1, 0x77}, {1, 0x78}, {1, 0x79}, {2, 0x58}, {2, 0x43}, {2, 0x5A},
    };
    for (std::size_t i = 0; i < regs.size(); ++i) {
        EXPECT_EQ(regs[i].owner, fake::kMainHandle);
        EXPECT_EQ(regs[i].receiver, fake::handle_of(L"标签"));
        EXPECT_EQ(regs[i].modifier_code, expected[i].first) << "slot " << i + 1;
        EXPECT_EQ(regs[i].vk, expected[i].second) << "slot " << i + 1;
    }
    // Each slot runs its action on the id it got, and the failed slot on none.
    const std::pair<int, std::string_view> stored[] = {{33001, "ASPIRINE"},
                                                       {33004, "LEAVEMEALONE"},
                                                       {33005, ""},
                                                       {33006, "BIGBANG"},
                                                       {33010, "ROCKANDROLLCAR"}};
    for (const auto& [id, typed] : stored) {
        SCOPED_TRACE(id);
        fake::runtime().keys.clear();
        trainer::dispatch_hotkey(id, 0);
        EXPECT_EQ(fake::runtime().keys, events_of(typed));
    }
}

TEST_F(TrainerTest, DispatchRunsTheFirstSlotWithTheIdAndIgnoresOthers) {
    register_as(
        {33001, 33002, 33003, 33004, 0, 33006, 33007, 33008, 33009, 33010, 33011, 33012, 33013});
    // 33014 lies past the last id, and 1 is a slot's number but no slot's id, so neither types
    // anything.
    const struct {
        int id;
        std::string_view typed;
    } cases[] = {
        {33001, "ASPIRINE"}, {33004, "LEAVEMEALONE"},
        {33006, "BIGBANG"},  {33010, "ROCKANDROLLCAR"},
        {33005, ""},  // its slot failed to register
        {33014, ""},         {1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        fake::reset();
        // The result is 1 whether or not a slot has the id; only the keys tell the two apart.
        EXPECT_EQ(trainer::dispatch_hotkey(c.id, 0), 1);
        EXPECT_EQ(fake::runtime().keys, events_of(c.typed));
    }
}

TEST_F(TrainerTest, DuplicateIdRunsOnlyTheFirstSlot) {
    // Slots 2 and 3 share an id. The search stops at the first match, so slot 2's code is typed
    // and nothing follows it.
    register_as({0, 40000, 40000});
    trainer::dispatch_hotkey(40000, 0);
    EXPECT_EQ(fake::runtime().keys, events_of("ONSPEED"));
}

TEST(ModifierCodes, MapToWindowsFlagsWithoutNoRepeat) {
    // The trainer's codes are not Windows' own: 1 is Ctrl (0x2), 2 Shift (0x4), 4 Alt (0x1), and
    // 3, 5 and 6 are the pairs of these. Codes outside the table, such as 0 and 9, pass through
    // unchanged. The exact comparison also shows that the no-repeat flag, 0x4000, is not added.
    const std::pair<int, unsigned> cases[] = {{1, 0x2}, {2, 0x4}, {3, 0x6}, {4, 0x1},
                                              {5, 0x3}, {6, 0x5}, {0, 0x0}, {9, 0x9}};
    for (auto [code, flags] : cases) EXPECT_EQ(rt::windows_modifiers(code), flags) << code;
}

TEST(SimulateKey, PressesInOrderThenReleasesInTheSameOrder) {
    // A key of 0 is left out of both the presses and the releases. The cut to the low byte comes
    // before that check: 0x141 becomes 0x41, and 0x100 becomes 0 and so sends nothing.
    const struct {
        int a, b, c;
        std::vector<KeyEvent> events;
    } cases[] = {
        {0x41, 0, 0, {{0x41, false}, {0x41, true}}},
        {0x11, 0x41, 0, {{0x11, false}, {0x41, false}, {0x11, true}, {0x41, true}}},
        {0x10,
         0x11,
         0x42,
         {{0x10, false}, {0x11, false}, {0x42, false}, {0x10, true}, {0x11, true}, {0x42, true}}},
        {0x141, 0x100, 0, {{0x41, false}, {0x41, true}}},  // only the low byte counts
    };
    for (const auto& c : cases) {
        std::vector<KeyEvent> got;
        rt::for_each_key_event(c.a, c.b, c.c, [&](KeyEvent e) { got.push_back(e); });
        EXPECT_EQ(got, c.events);
    }
}

TEST_F(TrainerTest, AutoModeToggleSwitchesBetweenOnIntervalAndTheLongOffPeriod) {
    // Off is a very long interval and not 0; an interval of 0 counts as not on, so the toggle
    // turns it on.
    constexpr int kOff = 1316134911;
    // Only exactly 300 counts as on and goes to kOff. Every other value here goes to 300, even its
    // neighbour 299 and the other mode's 500.
    const struct {
        int before, after;
    } health[] = {{0, 300}, {300, kOff}, {kOff, 300}, {500, 300}, {299, 300}, {1, 300}};
    for (const auto& c : health) {
        fake::reset();
        fake::runtime().intervals[L"时钟1"] = c.before;
        // The other timer is set to its own on value, so that a toggle that touched it would show,
        // both here and in the list of writes.
        fake::runtime().intervals[L"时钟2"] = 500;
        trainer::toggle_auto_health();
        EXPECT_EQ(fake::runtime().intervals[L"时钟1"], c.after) << c.before;
        EXPECT_EQ(fake::runtime().intervals[L"时钟2"], 500);
        EXPECT_TEXT_EQ(fake::runtime().interval_writes, (std::vector<std::wstring>{L"时钟1"}));
    }
    // The same rule with 500 as the on value, so here 300 counts as not on.
    const struct { int before, after; } wanted[] = {{0, 500}, {500, kOff}, {kOff, 500}, {300, 500}};
    for (const auto& c : wanted) {
        fake::reset();
        fake::runtime().intervals[L"时钟2"] = c.before;
        trainer::toggle_auto_clear_wanted();
        EXPECT_EQ(fake::runtime().intervals[L"时钟2"], c.after) << c.before;
        EXPECT_TEXT_EQ(fake::runtime().interval_writes, (std::vector<std::wstring>{L"时钟2"}));
    }
}

TEST_F(TrainerTest, TicksSendTheSameEventsAsTheirHotkeys) {
    trainer::auto_health_tick();
    EXPECT_EQ(fake::runtime().keys, events_of("ASPIRINE"));
    // Without this the first tick's keys would still stand before the second's.
    fake::reset();
    trainer::auto_clear_wanted_tick();
    EXPECT_EQ(fake::runtime().keys, events_of("LEAVEMEALONE"));
}

}  // namespace
