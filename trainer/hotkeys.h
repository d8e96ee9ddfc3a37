// The thirteen hotkey slots: registration at start-up and dispatch of each notification.
#pragma once

#include <array>
#include <cstddef>

namespace trainer {

// Template name of the hidden label that receives the hotkey notifications.
inline constexpr wchar_t kHotkeyReceiver[] = L"标签";

inline constexpr std::size_t kSlotCount = 13;

// Stored id of each slot: 0 before registration and after a failed one.
extern std::array<int, kSlotCount> g_hotkey_ids;

// Creation event: registers every slot with the main window as owner and the label as receiver.
void register_hotkeys();

// Feedback event of the label: runs the action of the first slot whose stored id equals id; aux
// is not read. Always 1.
int dispatch_hotkey(int id, int aux);

}  // namespace trainer
