// Where the game's stores record it: registry values.
#include <windows.h>

#include <memory>

#include "runtime/runtime.h"

namespace rt {
namespace {

// The longest path Windows takes, in characters.
constexpr DWORD kLongestPath = 32767;

struct KeyCloser {
    void operator()(HKEY key) const { RegCloseKey(key); }
};
using RegistryKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

}  // namespace

std::wstring registry_text(RegistryRoot root, std::wstring_view key, std::wstring_view value) {
    const bool machine = root == RegistryRoot::LocalMachine;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, std::wstring(key).c_str(),
                      0, KEY_QUERY_VALUE | (machine ? KEY_WOW64_32KEY : 0),
                      &opened) != ERROR_SUCCESS) {
        return {};
    }
    const RegistryKey owner(opened);
    // RegQueryValueExW gives the bytes as stored; RegGetValueW would terminate a string that was
    // stored without its terminator, and so pass a broken value as a sound one.
    const std::wstring name(value);
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_SZ || size % sizeof(wchar_t) != 0 || size < 2 * sizeof(wchar_t) ||
        size > (kLongestPath + 1) * sizeof(wchar_t)) {
        return {};
    }
    std::wstring text(size / sizeof(wchar_t), L'\0');
    DWORD got = size;
    if (RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &got) != ERROR_SUCCESS ||
        type != REG_SZ || got != size || text.back() != L'\0') {
        return {};
    }
    // Terminators to spare are harmless; a second string after the first is not one path.
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return text.find(L'\0') == std::wstring::npos ? text : std::wstring();
}

}  // namespace rt
