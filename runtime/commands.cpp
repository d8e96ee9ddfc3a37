// Small commands of the runtime: bit_or, calls looked up by name, and fonts held in memory.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/runtime.h"

namespace rt {

int bit_or(int a, int b) {
    return a | b;
}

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

}  // namespace

void* find_command(const char* name) {
    for (const wchar_t* library : kStandardLibraries) {
        HMODULE m = GetModuleHandleW(library);
        if (!m) m = LoadLibraryW(library);
        if (!m) continue;
        if (FARPROC f = GetProcAddress(m, name)) return reinterpret_cast<void*>(f);
    }
    missing_command(name);
}

bool add_private_font(std::span<const std::byte> font) {
    if (font.empty()) return false;
    // The window's texts may have needed the font before the system adds it: add it once.
    static std::vector<const std::byte*> added;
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
