// Small commands of the runtime: calls looked up by name, the colour key, fonts held in memory.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {

namespace detail {

void set_export_lookup(ExportLookup lookup) {
    state().export_lookup = lookup;
}

FARPROC exported(HMODULE library, const char* name) {
    if (!library) return nullptr;
    const ExportLookup lookup = state().export_lookup;
    return lookup ? lookup(library, name) : GetProcAddress(library, name);
}

HMODULE system_library(const wchar_t* name) {
    // The flag needs Windows 8, or Windows 7 with its 2011 loader update, which added
    // AddDllDirectory beside it; elsewhere LoadLibraryExW refuses it.
    static const bool search_system32 =
        exported(GetModuleHandleW(L"kernel32.dll"), "AddDllDirectory") != nullptr;
    if (search_system32) return LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    return LoadLibraryExW((std::wstring(folder, length) + L"\\" + name).c_str(), nullptr,
                          LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace detail

namespace {

// The libraries a looked-up command may come from, in the order they are searched.
constexpr const wchar_t* kStandardLibraries[] = {L"user32.dll", L"kernel32.dll", L"gdi32.dll"};

[[noreturn]] void missing_command(const char* name) {
    std::wstring wide;
    for (const char* p = name; *p; ++p)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
    const std::wstring text =
        L"运行时出错!\r\n\r\n错误信息：无法找到指定DLL库文件中的输出命令“" + wide + L"”\r\n";
    MessageBoxW(nullptr, text.c_str(), L"错误", MB_ICONERROR);
    ExitProcess(static_cast<UINT>(-1));
}

using GetWindowLongAFn = LONG(WINAPI*)(HWND, int);
using SetWindowLongAFn = LONG(WINAPI*)(HWND, int, LONG);
using SetLayeredWindowAttributesFn = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

// The call reads the alpha only with LWA_ALPHA: beside LWA_COLORKEY alone it has no effect.
constexpr BYTE kUnusedAlpha = 244;

}  // namespace

void* find_export(const char* name) {
    for (const wchar_t* library : kStandardLibraries) {
        if (FARPROC f = detail::exported(detail::system_library(library), name)) {
            return reinterpret_cast<void*>(f);
        }
    }
    missing_command(name);
}

// Each call is looked up at its first use, so a Windows without it ends the program only when
// the window is first made see-through. The results are not examined.
void set_colour_key(Component c, std::uint32_t colour) {
    const HWND window = reinterpret_cast<HWND>(get_window_handle(c));
    static const auto get_window_long =
        reinterpret_cast<GetWindowLongAFn>(find_export("GetWindowLongA"));
    const LONG ex = get_window_long(window, GWL_EXSTYLE);
    static const auto set_window_long =
        reinterpret_cast<SetWindowLongAFn>(find_export("SetWindowLongA"));
    set_window_long(window, GWL_EXSTYLE, ex | WS_EX_LAYERED);
    static const auto set_layered =
        reinterpret_cast<SetLayeredWindowAttributesFn>(find_export("SetLayeredWindowAttributes"));
    set_layered(window, static_cast<COLORREF>(colour), kUnusedAlpha, LWA_COLORKEY);
}

bool add_private_font(std::span<const std::byte> font) {
    if (font.empty()) return false;
    // The window's texts may have needed the font before the trainer's features add it: add it
    // once.
    auto& added = detail::state().private_fonts;
    if (std::find(added.begin(), added.end(), font.data()) != added.end()) return true;
    DWORD faces = 0;
    // The bytes are copied by the call; the font stays available until the process ends.
    HANDLE handle = AddFontMemResourceEx(const_cast<std::byte*>(font.data()),
                                         static_cast<DWORD>(font.size()), nullptr, &faces);
    if (handle == nullptr || faces == 0) return false;
    added.push_back(font.data());
    return true;
}

}  // namespace rt
