// The window's icon at the size its screen's DPI asks for, drawn from the icon's own pixels.
#include <windows.h>

#include <cstdlib>
#include <utility>

#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

// The template's icon is 32 pixels at 96 DPI.
constexpr int kIconSize = 32;

// Of the sizes the icon resource holds, the one nearest to `wanted`: an icon drawn from its own
// pixels, never one stretched from another size.
int nearest_icon_size(HINSTANCE inst, const wchar_t* icon, int wanted) {
    HRSRC found = FindResourceW(inst, icon, RT_GROUP_ICON);
    HGLOBAL loaded = found ? LoadResource(inst, found) : nullptr;
    const auto* dir = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    const DWORD size = found ? SizeofResource(inst, found) : 0;
    // A header of three words, then an entry of 14 bytes per image, whose first byte is its width
    // (0 for 256).
    constexpr DWORD kHeader = 6, kEntry = 14;
    if (!dir || size < kHeader) return wanted;
    const int count = dir[4] | dir[5] << 8;
    int best = 0;  // none yet
    for (int i = 0; i < count && kHeader + kEntry * (i + 1) <= size; ++i) {
        const int width = dir[kHeader + kEntry * i] ? dir[kHeader + kEntry * i] : 256;
        if (best == 0 || std::abs(width - wanted) < std::abs(best - wanted)) best = width;
    }
    return best ? best : wanted;
}

// The template's icon at its size nearest to `size`, made for this window alone; null without one.
Icon load_icon(HINSTANCE inst, int size) {
    const wchar_t* icon = state().window_template->icon;
    if (!icon) return nullptr;
    const int nearest = nearest_icon_size(inst, icon, size);
    return Icon(static_cast<HICON>(LoadImageW(inst, icon, IMAGE_ICON, nearest, nearest, 0)));
}

// The window's icons at its DPI: the title bar's and the task bar's. The old ones go once the
// window holds the new ones.
}  // namespace

HICON class_icon(HINSTANCE inst) {
    const wchar_t* icon = state().window_template->icon;
    if (!icon) return nullptr;
    const int size = nearest_icon_size(inst, icon, scaled(kIconSize));
    // The class keeps it for the life of the process.
    return static_cast<HICON>(LoadImageW(inst, icon, IMAGE_ICON, size, size, 0));
}

void set_icons(int dpi) {
    auto& s = state();
    HINSTANCE inst = GetModuleHandleW(nullptr);
    Icon big = load_icon(inst, scaled(kIconSize));
    Icon small = load_icon(inst, system_metric(SM_CXSMICON, dpi));
    if (!big || !small) return;
    SendMessageW(s.main, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.get()));
    SendMessageW(s.main, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.get()));
    s.big_icon = std::move(big);
    s.small_icon = std::move(small);
}

}  // namespace rt::detail
