// Registry values: where the game's stores record it, and what Windows reads about starting it.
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

// The key opened for reading values, in the given view of HKEY_LOCAL_MACHINE (HKEY_CURRENT_USER's
// software is one for both views).
RegistryKey open_key(RegistryRoot root, std::wstring_view key, REGSAM machine_view) {
    const bool machine = root == RegistryRoot::LocalMachine;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, std::wstring(key).c_str(),
                      0, KEY_QUERY_VALUE | (machine ? machine_view : 0),
                      &opened) != ERROR_SUCCESS) {
        return nullptr;
    }
    return RegistryKey(opened);
}

std::wstring text_value(RegistryRoot root, std::wstring_view key, std::wstring_view value,
                        REGSAM machine_view) {
    const RegistryKey owner = open_key(root, key, machine_view);
    if (!owner) return {};
    HKEY opened = owner.get();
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

}  // namespace

std::wstring registry_text(RegistryRoot root, std::wstring_view key, std::wstring_view value) {
    return text_value(root, key, value, KEY_WOW64_32KEY);
}

// Windows reads UAC's policy and the compatibility layers as a 64-bit system reads them; on a
// 32-bit system there is one view and the flag is ignored.
std::wstring system_registry_text(RegistryRoot root, std::wstring_view key,
                                  std::wstring_view value) {
    return text_value(root, key, value, KEY_WOW64_64KEY);
}

std::optional<std::uint32_t> system_registry_number(RegistryRoot root, std::wstring_view key,
                                                    std::wstring_view value) {
    const RegistryKey owner = open_key(root, key, KEY_WOW64_64KEY);
    if (!owner) return std::nullopt;
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof number;
    if (RegQueryValueExW(owner.get(), std::wstring(value).c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(&number), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof number) {
        return std::nullopt;
    }
    return number;
}

}  // namespace rt
