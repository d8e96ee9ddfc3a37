// What the runtime asks of Wine: whether it runs there, and its mapping of Unix paths.
#include <windows.h>

#include <memory>
#include <string>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

struct HeapFreer {
    void operator()(void* p) const { HeapFree(GetProcessHeap(), 0, p); }
};

// Wine's kernel32 exports these two; Windows' has neither. Each returns a string allocated on
// the process heap, or null.
using ToUnix = char*(CDECL*)(const WCHAR* windows_path);
using ToWindows = WCHAR*(CDECL*)(const char* unix_path);

HMODULE kernel32() {
    return GetModuleHandleW(L"kernel32.dll");
}

}  // namespace

namespace detail {

// Wine's ntdll is the one that exports wine_get_version; Windows' has no such export.
bool running_under_wine() {
    static const bool wine = [] {
        const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
        return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
    }();
    return wine;
}

}  // namespace detail

std::string wine_unix_path(std::wstring_view windows_path) {
    const auto to_unix = detail::exported<ToUnix>(kernel32(), "wine_get_unix_file_name");
    if (!to_unix) return {};
    const std::unique_ptr<char, HeapFreer> path(to_unix(std::wstring(windows_path).c_str()));
    return path ? std::string(path.get()) : std::string();
}

std::wstring wine_windows_path(std::string_view unix_path) {
    const auto to_windows = detail::exported<ToWindows>(kernel32(), "wine_get_dos_file_name");
    if (!to_windows) return {};
    const std::unique_ptr<WCHAR, HeapFreer> path(to_windows(std::string(unix_path).c_str()));
    if (!path) return {};
    std::wstring windows(path.get());
    // Older Wines give the "\\?\" form.
    if (windows.starts_with(L"\\\\?\\") && windows.size() >= 7 && windows[5] == L':') {
        windows.erase(0, 4);
    }
    return windows;
}

}  // namespace rt
