// The runtime's timer component under Wine: the interval write rule, seen through real ticks.
// The tests run inside the window's creation event, on the GUI thread that owns the timers.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <vector>

#include "in_window.h"
#include "runtime/runtime.h"

namespace {

// Tick times in GetTickCount milliseconds. Ticks arrive through the message loop, so this grows
// only while a test pumps messages on the same thread, and it needs no lock.
std::vector<DWORD> g_ticks;
void on_tick() {
    g_ticks.push_back(GetTickCount());
}

const rt::ComponentTemplate kComponents[] = {
    {.kind = rt::Kind::Timer,
     .name = L"timer",
     .parent = nullptr,
     .page = -1,
     .left = 0,
     .top = 0,
     .width = 32,
     .height = 32,
     .visible = false,
     .events = {.tick = on_tick}},
};

const rt::WindowTemplate kWindow = {
    .title = L"timer test",
    .width = 200,
    .height = 100,
    .icon = nullptr,
    .created = in_window::run_tests_in_window,
    .shown = nullptr,
    .components = kComponents,
};

rt::Component timer() {
    return rt::Component::named(L"timer");
}

using in_window::pump_for;

class TimerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The order matters: stop the timer, let a tick already under way arrive, then clear, so
        // that no earlier test's tick is counted.
        rt::set_interval(timer(), 0);
        pump_for(50);
        g_ticks.clear();
    }
    // Runs even when an ASSERT leaves the test early, so a timer never stays armed after it.
    void TearDown() override { rt::set_interval(timer(), 0); }
};

TEST_F(TimerTest, StoredIntervalFollowsTheWriteRule) {
    struct Case {
        int written, reads;
    };
    // Negative values read back as 0; zero and positive ones come back unchanged, up to INT_MAX.
    const Case cases[] = {
        {300, 300}, {-1, 0}, {1316134911, 1316134911}, {INT_MIN, 0}, {INT_MAX, INT_MAX}, {0, 0},
    };
    for (const auto& c : cases) {
        rt::set_interval(timer(), c.written);
        EXPECT_EQ(rt::interval(timer()), c.reads) << c.written;
    }
}

TEST_F(TimerTest, StartsWithoutTicksAndTicksOnePeriodAfterArming) {
    EXPECT_EQ(rt::interval(timer()), 0);
    pump_for(700);
    EXPECT_TRUE(g_ticks.empty());

    // Taken before the write, so a measured delay can't come out short; the unsigned subtraction
    // holds even if the tick count wraps.
    const DWORD armed = GetTickCount();
    rt::set_interval(timer(), 300);
    pump_for(1600);
    // 1600 ms has room for five ticks, at 300, 600, 900, 1200 and 1500; the bounds leave slack for
    // a loaded machine.
    ASSERT_GE(g_ticks.size(), 3u);
    EXPECT_LE(g_ticks.size(), 6u);
    EXPECT_GE(g_ticks[0] - armed, 250u) << "the first tick comes one full period later";
    EXPECT_LE(g_ticks[0] - armed, 700u);
}

TEST_F(TimerTest, RewritingTheSameIntervalKeepsThePhase) {
    const DWORD armed = GetTickCount();
    rt::set_interval(timer(), 400);
    pump_for(250);
    // Written 250 ms into the period: with the phase kept, the tick is still due at 400.
    rt::set_interval(timer(), 400);
    pump_for(500);
    ASSERT_FALSE(g_ticks.empty());
    // A restarted timer would tick no earlier than 650 ms after the first write.
    EXPECT_LT(g_ticks[0] - armed, 600u);
}

TEST_F(TimerTest, ANewIntervalRestartsThePeriod) {
    const DWORD armed = GetTickCount();
    rt::set_interval(timer(), 300);
    pump_for(200);
    rt::set_interval(timer(), 500);
    pump_for(1000);
    ASSERT_FALSE(g_ticks.empty());
    // The new period ends at 200 + 500 = 700 ms, the old one would have at 300; 50 ms is allowed
    // for timer granularity.
    EXPECT_GE(g_ticks[0] - armed, 650u) << "the old period must not tick any more";
}

TEST_F(TimerTest, ZeroNegativeAndTheLongPeriodStopTicking) {
    for (int off : {0, -5, 1316134911}) {
        rt::set_interval(timer(), 300);
        pump_for(400);
        // Shows that the timer was running, so the silence checked below comes from the write.
        ASSERT_FALSE(g_ticks.empty());
        rt::set_interval(timer(), off);
        pump_for(50);
        g_ticks.clear();
        // Over two of the old 300 ms periods, so a timer still running would show.
        pump_for(700);
        EXPECT_TRUE(g_ticks.empty()) << off;
    }
}

}  // namespace

int main(int argc, char** argv) {
    return in_window::run_in_window(argc, argv, kWindow);
}
