// Wide text as UTF-8, for test messages: gtest prints a UTF-8 string as text ("文件正被其他程序使用"),
// a wide one as escapes.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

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

// Each text of a list, for a list compared as a whole.
inline std::vector<std::string> utf8(const std::vector<std::wstring>& texts) {
    std::vector<std::string> out;
    for (const std::wstring& text : texts) out.push_back(utf8(text));
    return out;
}

}  // namespace support

// Two texts (or lists of texts) compared as UTF-8: a failure shows both as text. Every
// comparison of a text a player reads, or of a path, goes through one of these.
#define EXPECT_TEXT_EQ(actual, expected) EXPECT_EQ(::support::utf8(actual), ::support::utf8(expected))
#define ASSERT_TEXT_EQ(actual, expected) ASSERT_EQ(::support::utf8(actual), ::support::utf8(expected))
