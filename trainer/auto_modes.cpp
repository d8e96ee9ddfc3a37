// Auto modes. A mode is on exactly when its timer runs at the mode's on interval; "off" is a very
// long period, not a stopped timer.
#include "trainer/auto_modes.h"

#include "runtime/runtime.h"
#include "trainer/cheats.h"

namespace trainer {

namespace {

constexpr int kHealthOn = 300;
constexpr int kClearWantedOn = 500;
// The period that means "off": over fifteen days, so a mode switched off never ticks in practice.
constexpr int kOffPeriod = 1316134911;

void toggle(const wchar_t* timer, int on_interval) {
    const auto c = rt::Component::named(timer);
    rt::set_interval(c, rt::interval(c) == on_interval ? kOffPeriod : on_interval);
}

}  // namespace

void toggle_auto_health() {
    toggle(kHealthTimer, kHealthOn);
}
void toggle_auto_clear_wanted() {
    toggle(kClearWantedTimer, kClearWantedOn);
}
void auto_health_tick() {
    health();
}
void auto_clear_wanted_tick() {
    clear_wanted();
}

}  // namespace trainer
