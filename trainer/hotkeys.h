// The thirteen hotkey slots: registration at start-up and dispatch of each notification.
#pragma once

#include <array>
#include <string_view>

namespace trainer {

struct HotkeySlot {
    int modifier_code;  // 1 Ctrl, 2 Shift
    int vk;
    void (*action)();
    std::wstring_view help_line;  // the slot's line in the main window's help text
};

inline constexpr std::size_t kSlotCount = 13;

extern const std::array<HotkeySlot, kSlotCount> kHotkeySlots;

// Stored id of each slot: 0 before registration and after a failed one.
extern std::array<int, kSlotCount> g_hotkey_ids;

void register_hotkeys();

// Runs the action of the first slot whose stored id equals id; aux is not read. Always 1.
int dispatch_hotkey(int id, int aux);

}  // namespace trainer
