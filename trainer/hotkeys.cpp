// The hotkey slots' table of keys, actions and help lines, their registration and dispatch.
#include "trainer/hotkeys.h"

#include <algorithm>
#include <array>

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
    const wchar_t* help;  // what the help text says of the slot, after the key's name
};

constexpr int kF1 = 0x70;  // VK_F1; F2 to F24 follow it

// Order matters three times: it is the registration order (so the ids), the dispatch order and
// the order of the slots' lines in the help text on the first page.
constexpr std::array<HotkeySlot, kSlotCount> kHotkeySlots = {{
    {rt::kCtrl, kF1, health, L"补满血量"},
    {rt::kCtrl, kF1 + 1, speed_up, L"人物加速"},
    {rt::kCtrl, kF1 + 2, fine_weather, L"天气超好"},
    {rt::kCtrl, kF1 + 3, clear_wanted, L"清空所有星星"},
    {rt::kCtrl, kF1 + 4, raise_wanted, L"增加两个星星"},
    {rt::kCtrl, kF1 + 5, explode_cars, L"附近车辆爆炸"},
    {rt::kCtrl, kF1 + 6, cars_on_water, L"四轮汽车下水"},
    {rt::kCtrl, kF1 + 7, heavy_weapons, L"购买变态武器"},
    {rt::kCtrl, kF1 + 8, tank, L"购买坦克飞机(参见 坦克VS飞机 分组)"},
    {rt::kCtrl, kF1 + 9, limousine, L"购买豪华轿车"},
    {rt::kShift, 'X', toggle_auto_health, L"开/关   抗打模式：每0.3秒加一次血量"},
    {rt::kShift, 'C', toggle_auto_clear_wanted, L"开/关   屠杀模式：每0.5秒清一次星星"},
    {rt::kShift, 'Z', play_voice_prompt, L"播放外挂功能的语音提示"},
}};

// A slot's keys as the help text names them: "Ctrl + F1", "Shift + X". Letter and digit keys
// are their own virtual keys.
std::wstring key_name(const HotkeySlot& slot) {
    std::wstring name;
    const unsigned flags = rt::windows_modifiers(slot.modifier);
    if (flags & rt::kModControl) name += L"Ctrl + ";
    if (flags & rt::kModShift) name += L"Shift + ";
    if (flags & rt::kModAlt) name += L"Alt + ";
    if (slot.vk >= kF1 && slot.vk < kF1 + 24) {
        name += L'F' + std::to_wstring(slot.vk - kF1 + 1);
    } else {
        name += static_cast<wchar_t>(slot.vk);
    }
    return name;
}

// The slots as registered: each slot's stored id beside the table's keys and actions. Written
// once, by the creation event, and read by every hotkey's dispatch.
class RegisteredSlots {
  public:
    void register_all() {
        const auto owner = rt::get_window_handle(rt::Component::main_window());
        const auto label = rt::get_window_handle(rt::Component::named(kHotkeyReceiver));
        for (std::size_t i = 0; i < kSlotCount; ++i) {
            // A taken combination leaves 0 in its slot; nothing is shown, the next slot goes on.
            ids_[i] =
                rt::register_hotkey(owner, label, kHotkeySlots[i].modifier, kHotkeySlots[i].vk);
        }
    }

    void dispatch(int id) const {
        for (std::size_t i = 0; i < kSlotCount; ++i) {
            if (ids_[i] == id) {
                kHotkeySlots[i].action();
                return;
            }
        }
    }

  private:
    std::array<int, kSlotCount> ids_ = {};  // 0 before registration and after a failed one
};

// The program's slots: the handlers bound to the template reach them here. One for the whole
// process, as the hotkeys are registered once, for its one window.
RegisteredSlots& registered_slots() {
    static RegisteredSlots slots;
    return slots;
}

}  // namespace

void register_hotkeys() {
    registered_slots().register_all();
}

int dispatch_hotkey(int id, int /*aux*/) {
    registered_slots().dispatch(id);
    return 1;
}

std::wstring hotkey_help() {
    // The longest name, "Ctrl + F10", and three spaces.
    constexpr std::size_t kHelpColumn = 13;
    std::wstring lines;
    for (const HotkeySlot& slot : kHotkeySlots) {
        std::wstring key = key_name(slot);
        key.resize(std::max(kHelpColumn, key.size() + 1), L' ');
        lines += key + slot.help + L"\r\n";
    }
    return lines;
}

}  // namespace trainer
