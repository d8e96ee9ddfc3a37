// Texts in test messages as UTF-8, and the check that compares texts and shows them so.
// gtest prints a UTF-8 string as text ("文件正被其他程序使用"), a wide one as escapes. Portable:
// the native unit tests (wchar_t of UTF-32) use it too.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace support {

inline std::string utf8(std::wstring_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = static_cast<char32_t>(text[i]);
        // A UTF-16 surrogate pair (Windows' wchar_t) is one character.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const char32_t low = static_cast<char32_t>(text[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Each text of a list, for a list compared as a whole.
inline std::vector<std::string> utf8(const std::vector<std::wstring>& texts) {
    std::vector<std::string> out;
    for (const std::wstring& text : texts) out.push_back(utf8(text));
    return out;
}

// A text in quotes, or a list of them in braces, as a failed check shows it.
inline std::string shown(const std::string& text) {
    return "\"" + text + "\"";
}
inline std::string shown(const std::vector<std::string>& texts) {
    std::string out = "{";
    for (const std::string& text : texts) out += (out.size() > 1 ? ", " : "") + shown(text);
    return out + "}";
}

// The check behind EXPECT_TEXT_EQ: the two as UTF-8, and what each expression is when they
// differ.
template <class Actual, class Expected>
testing::AssertionResult same_text(const char* actual_expression, const char* expected_expression,
                                   const Actual& actual, const Expected& expected) {
    const auto a = utf8(actual);
    const auto e = utf8(expected);
    if (a == e) return testing::AssertionSuccess();
    return testing::AssertionFailure() << actual_expression << " is " << shown(a) << ",\n  not "
                                       << expected_expression << ", " << shown(e);
}

}  // namespace support

// Two wide texts (or lists of them) compared as UTF-8: a failure shows both as text, not as \x
// escapes. The tests compare every wide text a player reads, and every wide path, with one of
// these; texts already in UTF-8 (what the stores' records hold) are compared as they are.
#define EXPECT_TEXT_EQ(actual, expected) EXPECT_PRED_FORMAT2(::support::same_text, actual, expected)
#define ASSERT_TEXT_EQ(actual, expected) ASSERT_PRED_FORMAT2(::support::same_text, actual, expected)
