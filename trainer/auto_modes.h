// Auto modes: Shift+X and Shift+C switch timers that repeat the health and wanted-clearing cheats.
#pragma once

namespace trainer {

// Template names of the two timers.
inline constexpr wchar_t kHealthTimer[] = L"时钟1";
inline constexpr wchar_t kClearWantedTimer[] = L"时钟2";

void toggle_auto_health();
void toggle_auto_clear_wanted();
void auto_health_tick();
void auto_clear_wanted_tick();

}  // namespace trainer
