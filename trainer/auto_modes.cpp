// Auto modes. A mode is on exactly when its timer runs at the mode's on interval; "off" is a very
// long period, not a stopped timer.
#include "trainer/auto_modes.h"

#include "runtime/runtime.h"
#include "trainer/cheats.h"

namespace trainer {

namespace {

constexpr int kHealthOn = 300;
constexpr int kClearWantedOn = 500;
constexpr int kOff = 1316134911;

void toggle(const wchar_t* timer, int on_interval) {
    const auto c = rt::Component::named(timer);
    rt::set_interval(c, rt::interval(c) == on_interval ? kOff : on_interval);
}

}  // namespace

void toggle_auto_health() { toggle(L"时钟1", kHealthOn); }
void toggle_auto_clear_wanted() { toggle(L"时钟2", kClearWantedOn); }
void auto_health_tick() { send_sequence(kHealth); }
void auto_clear_wanted_tick() { send_sequence(kClearWanted); }

}  // namespace trainer
