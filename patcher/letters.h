// Names compared as Windows and Steam compare them: an ASCII letter in either case is one letter.
#pragma once

#include <algorithm>
#include <string_view>

namespace patcher {

// Only ASCII is folded, as the system's own comparison of drive letters and of the game's and the
// stores' names needs; other characters compare as they are, whatever the locale.
template <class Char>
constexpr Char ascii_upper(Char c) {
    return c >= Char('a') && c <= Char('z') ? static_cast<Char>(c - Char('a') + Char('A')) : c;
}

namespace detail {
template <class Char>
constexpr bool same_ignoring_case(std::basic_string_view<Char> a, std::basic_string_view<Char> b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](Char x, Char y) {
               return ascii_upper(x) == ascii_upper(y);
           });
}
}  // namespace detail

constexpr bool same_ignoring_case(std::string_view a, std::string_view b) {
    return detail::same_ignoring_case(a, b);
}
constexpr bool same_ignoring_case(std::wstring_view a, std::wstring_view b) {
    return detail::same_ignoring_case(a, b);
}

}  // namespace patcher
