// One key pressed or released as a user's keyboard would: by SendInput, with its scan code, which
// reaches the focused window and a system-wide hotkey alike. For the tests and the benchmarks.
#pragma once

#include <windows.h>

// `mark` goes in dwExtraInfo, for a recorder of key events to tell these keys apart.
inline void type_key(WORD vk, bool up, ULONG_PTR mark = 0) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    in.ki.dwExtraInfo = mark;
    SendInput(1, &in, sizeof in);
}
