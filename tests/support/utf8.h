// Wide text as UTF-8, for test messages: gtest prints a UTF-8 string as text ("文件正被其他程序使用"),
// a wide one as escapes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace support {

inline std::string utf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

}  // namespace support
