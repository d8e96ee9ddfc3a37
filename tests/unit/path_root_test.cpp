// A path's root, below which create_file makes the missing folders: each form of a Windows path.
#include "runtime/path_root.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PathRoot, EachFormOfPath) {
    struct Case {
        const wchar_t* path;
        const wchar_t* root;  // nullptr: none
    };
    // A root needs the separator after it: `\\server\share` has none, and neither has a path whose
    // share or volume name is empty. `C:a.ide` and `\Users\a.ide` start from a current folder or
    // drive, so they have no root either.
    const Case cases[] = {
        {L"C:\\Users\\p\\a.ide", L"C:\\"},
        {L"\\\\?\\C:\\Users\\p\\a.ide", L"\\\\?\\C:\\"},
        {L"\\\\?\\Volume{0b1c}\\Users\\a.ide", L"\\\\?\\Volume{0b1c}\\"},
        {L"\\\\server\\share\\Users\\a.ide", L"\\\\server\\share\\"},
        {L"\\\\?\\UNC\\server\\share\\Users\\a.ide", L"\\\\?\\UNC\\server\\share\\"},
        {L"\\\\?\\UNC\\server\\share", nullptr},
        {L"\\\\server\\share", nullptr},
        {L"\\\\server\\\\a.ide", nullptr},
        {L"\\\\?\\\\a.ide", nullptr},
        {L"Users\\a.ide", nullptr},
        {L"C:a.ide", nullptr},
        {L"\\Users\\a.ide", nullptr},
        {L"", nullptr},
    };
    for (const Case& c : cases) {
        const std::wstring path = c.path;
        // path_root_size counts characters, so the cut gives the root: 3 for `C:\Users\p\a.ide`.
        // No root must count 0, which cuts an empty string.
        EXPECT_EQ(path.substr(0, rt::detail::path_root_size(path)),
                  std::wstring(c.root ? c.root : L""))
            << "the root of " << testing::PrintToString(path);
    }
}

}  // namespace
