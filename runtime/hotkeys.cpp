// Global hotkeys and the relay that turns the owner's WM_HOTKEY into the receiver's feedback event.
#include <windows.h>

#include "runtime/hotkey_codes.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

static_assert(kModAlt == MOD_ALT && kModControl == MOD_CONTROL && kModShift == MOD_SHIFT);

LRESULT CALLBACK hotkey_hook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    const detail::HotkeyRelay& relay = detail::state().relay;
    if (msg == WM_HOTKEY) {
        const auto id = static_cast<long long>(wparam);
        if (id >= kFirstHotkeyId && id <= relay.last_id && relay.receiver) {
            SendMessageW(relay.receiver, detail::kMsgFeedback, wparam, 0);
        }
    }
    // Every message, WM_HOTKEY included, still gets the window's own handling.
    return CallWindowProcW(relay.previous, hwnd, msg, wparam, lparam);
}

}  // namespace

int register_hotkey(WindowHandle owner, WindowHandle receiver, ModifierCode modifier, int vk) {
    detail::HotkeyRelay& relay = detail::state().relay;
    const auto owner_hwnd = reinterpret_cast<HWND>(owner);
    relay.receiver = reinterpret_cast<HWND>(receiver);
    const UINT flags = windows_modifiers(modifier);
    if (!relay.previous) {
        relay.previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(owner_hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&hotkey_hook)));
    }
    // The number is used up whether or not Windows accepts the combination.
    ++relay.sequence;
    const int id = kFirstHotkeyId - 1 + relay.sequence;
    relay.last_id = id;
    return RegisterHotKey(owner_hwnd, id, flags, static_cast<UINT>(vk)) ? id : 0;
}

}  // namespace rt
