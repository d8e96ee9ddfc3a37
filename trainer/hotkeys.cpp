// Registration and dispatch of the hotkey slots.
#include "trainer/hotkeys.h"

#include "runtime/runtime.h"

namespace trainer {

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
