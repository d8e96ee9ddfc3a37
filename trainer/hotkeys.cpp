// Hotkey slot table, registration and dispatch.
#include "trainer/hotkeys.h"

#include "runtime/runtime.h"
#include "trainer/auto_modes.h"
#include "trainer/cheats.h"
#include "trainer/voice.h"

namespace trainer {

namespace {
constexpr int kCtrl = 1;
constexpr int kShift = 2;
}  // namespace

// Order matters twice: it is the registration order (so the ids) and the dispatch order.
const std::array<HotkeySlot, kSlotCount> kHotkeySlots = {{
    {kCtrl, 0x70, health, L"Ctrl + F1    补满血量"},
    {kCtrl, 0x71, speed_up, L"Ctrl + F2    人物加速"},
    {kCtrl, 0x72, fine_weather, L"Ctrl + F3    天气超好"},
    {kCtrl, 0x73, clear_wanted, L"Ctrl + F4    清空所有星星"},
    {kCtrl, 0x74, raise_wanted, L"Ctrl + F5    增加两个星星"},
    {kCtrl, 0x75, explode_cars, L"Ctrl + F6    附近车辆爆炸"},
    {kCtrl, 0x76, cars_on_water, L"Ctrl + F7    四轮汽车下水"},
    {kCtrl, 0x77, heavy_weapons, L"Ctrl + F8    购买变态武器"},
    {kCtrl, 0x78, tank, L"Ctrl + F9    购买坦克飞机(参见 坦克VS飞机 分组)"},
    {kCtrl, 0x79, limousine, L"Ctrl + F10   购买豪华轿车"},
    {kShift, 0x58, toggle_auto_health, L"Shift + X    开/关   抗打模式：每0.3秒加一次血量"},
    {kShift, 0x43, toggle_auto_clear_wanted, L"Shift + C    开/关   屠杀模式：每0.5秒清一次星星"},
    {kShift, 0x5A, play_voice_prompt, L"Shift + Z    播放外挂功能的语音提示"},
}};

std::array<int, kSlotCount> g_hotkey_ids = {};

void register_hotkeys() {
    for (std::size_t i = 0; i < kSlotCount; ++i) {
        const auto owner = rt::get_window_handle(rt::Component::main_window());
        const auto label = rt::get_window_handle(rt::Component::named(L"标签"));
        // A taken combination leaves 0 in its slot; nothing is shown, the next slot goes on.
        g_hotkey_ids[i] = rt::register_hotkey(owner, label, kHotkeySlots[i].modifier_code,
                                              kHotkeySlots[i].vk);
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
