// Pure rules of hotkey registration: the modifier codes and their map, and the id numbering.
#pragma once

namespace rt {

inline constexpr int kFirstHotkeyId = 33001;

// The small modifier codes that register_hotkey takes: each names one combination, they are not
// bits to combine.
enum ModifierCode : int {
    kCtrl = 1,
    kShift = 2,
    kCtrlShift = 3,
    kAlt = 4,
    kCtrlAlt = 5,
    kShiftAlt = 6,
};

// Windows' MOD_* flags, for code that can't include windows.h.
inline constexpr unsigned kModAlt = 0x0001;
inline constexpr unsigned kModControl = 0x0002;
inline constexpr unsigned kModShift = 0x0004;

// A modifier code as Windows' flags. Unknown codes go to Windows as they are; MOD_NOREPEAT is
// never added, so held keys repeat.
constexpr unsigned windows_modifiers(int code) {
    switch (code) {
        case kCtrl: return kModControl;
        case kShift: return kModShift;
        case kCtrlShift: return kModControl | kModShift;
        case kAlt: return kModAlt;
        case kCtrlAlt: return kModControl | kModAlt;
        case kShiftAlt: return kModShift | kModAlt;
        default: return static_cast<unsigned>(code);
    }
}

}  // namespace rt
