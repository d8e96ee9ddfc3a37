// The root of a Windows path.
#include "runtime/path_root.h"

namespace rt::detail {
namespace {

constexpr std::wstring_view kExtended = L"\\\\?\\";
constexpr std::wstring_view kExtendedShare = L"\\\\?\\UNC\\";
constexpr std::wstring_view kShare = L"\\\\";

// The size of path up to and including the separator after `parts` more names from `at`, or 0
// where a name is empty or missing.
std::size_t past_names(std::wstring_view path, std::size_t at, int parts) {
    for (int i = 0; i < parts; ++i) {
        const std::size_t end = path.find(L'\\', at);
        if (end == std::wstring_view::npos || end == at) return 0;
        at = end + 1;
    }
    return at;
}

}  // namespace

std::size_t path_root_size(std::wstring_view path) {
    if (path.starts_with(kExtendedShare)) return past_names(path, kExtendedShare.size(), 2);
    if (path.starts_with(kExtended)) return past_names(path, kExtended.size(), 1);
    if (path.starts_with(kShare)) return past_names(path, kShare.size(), 2);
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    return drive ? 3 : 0;
}

}  // namespace rt::detail
