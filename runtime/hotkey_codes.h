// Pure rules of hotkey registration: the modifier code map and the id numbering.
#pragma once

namespace rt {

inline constexpr int kFirstHotkeyId = 33001;

// The small modifier codes of register_hotkey as Windows MOD_* flags (MOD_ALT 1, MOD_CONTROL 2,
// MOD_SHIFT 4). Unknown codes go to Windows as they are; MOD_NOREPEAT is never added, so held
// keys repeat.
constexpr unsigned windows_modifiers(int code) {
    switch (code) {
        case 1: return 0x0002;
        case 2: return 0x0004;
        case 3: return 0x0006;
        case 4: return 0x0001;
        case 5: return 0x0003;
        case 6: return 0x0005;
        default: return static_cast<unsigned>(code);
    }
}

}  // namespace rt
