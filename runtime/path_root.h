// The root of a Windows path, which a walk down its folders starts below: free of Windows so
// that it is tested natively.
#pragma once

#include <cstddef>
#include <string_view>

namespace rt::detail {

// How many characters of path make its root, the part that names a drive or a share and that no
// one creates: "C:\", "\\?\C:\" (the form extended_path gives every drive path), "\\?\<volume>\",
// "\\server\share\" and "\\?\UNC\server\share\", each with its final "\". 0 for a path of any
// other form (one relative to the current folder or drive), which has no root to start below.
std::size_t path_root_size(std::wstring_view path);

}  // namespace rt::detail
