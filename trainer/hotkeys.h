// The thirteen hotkey slots: registration at start-up, dispatch of each notification, and the
// lines the help text gives them.
#pragma once

#include <cstddef>
#include <string>

namespace trainer {

// Template name of the hidden label that receives the hotkey notifications.
inline constexpr wchar_t kHotkeyReceiver[] = L"标签";

inline constexpr std::size_t kSlotCount = 13;

// Creation event: registers every slot with the main window as owner and the label as receiver,
// and stores each slot's id: 0 where the registration failed.
void register_hotkeys();

// Feedback event of the label: runs the action of the first slot whose stored id equals id; aux
// is not read. Always 1.
int dispatch_hotkey(int id, int aux);

// The help text's lines of the slots, in slot order, each ending in "\r\n": the keys, then from
// the same column on, what the slot does.
std::wstring hotkey_help();

}  // namespace trainer
