// Hotkey slot table, registration and dispatch.
#include "trainer/hotkeys.h"

#include "runtime/runtime.h"
#include "trainer/auto_modes.h"
#include "trainer/cheats.h"
#include "trainer/voice.h"

namespace trainer {

namespace {

struct HotkeySlot {
    rt::ModifierCode modifier;
    int vk;
    void (*action)();
};

constexpr int kF1 = 0x70;  // VK_F1; F2 to F10 follow it

// Order matters twice: it is the registration order (so the ids) and the dispatch order. The
// help text on the first page lists the slots in this order.
constexpr std::array<HotkeySlot, kSlotCount> kHotkeySlots = {{
    {rt::kCtrl, kF1, health},
    {rt::kCtrl, kF1 + 1, speed_up},
    {rt::kCtrl, kF1 + 2, fine_weather},
    {rt::kCtrl, kF1 + 3, clear_wanted},
    {rt::kCtrl, kF1 + 4, raise_wanted},
    {rt::kCtrl, kF1 + 5, explode_cars},
    {rt::kCtrl, kF1 + 6, cars_on_water},
    {rt::kCtrl, kF1 + 7, heavy_weapons},
    {rt::kCtrl, kF1 + 8, tank},
    {rt::kCtrl, kF1 + 9, limousine},
    {rt::kShift, 'X', toggle_auto_health},
    {rt::kShift, 'C', toggle_auto_clear_wanted},
    {rt::kShift, 'Z', play_voice_prompt},
}};

}  // namespace

std::array<int, kSlotCount> g_hotkey_ids = {};

void register_hotkeys() {
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        const auto owner = rt::get_window_handle(rt::Component::main_window());
        const auto label = rt::get_window_handle(rt::Component::named(kHotkeyReceiver));
        // A taken combination leaves 0 in its slot; nothing is shown, the next slot goes on.
        g_hotkey_ids[i] =
            rt::register_hotkey(owner, label, kHotkeySlots[i].modifier, kHotkeySlots[i].vk);
    }
}

int dispatch_hotkey(int id, int /*aux*/) {
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        if (g_hotkey_ids[i] == id) {
            kHotkeySlots[i].action();
            break;
        }
    }
    return 1;
}

}  // namespace trainer
