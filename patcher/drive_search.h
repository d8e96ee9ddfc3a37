// The game search on the drives as a patch run makes it and benchmarks time it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "patcher/walk.h"
#include "runtime/runtime.h"

namespace patcher {

// The path of the first file named name in folder's tree (folder without its final "\", "C:"
// for a drive), or empty; shows each entry examined in progress.
std::wstring tree_search(std::wstring_view folder, std::wstring_view name, rt::Component progress);

// The game on one drive ("C:"): the first of places on it that holds the game, and only where none
// does, the first copy in the drive's walk; shows each entry examined in progress. Empty when the
// drive holds none, or when the window was closed meanwhile (rt::quitting() then says so).
std::wstring find_game(std::wstring_view drive, const std::vector<std::wstring>& places,
                       rt::Component progress);

}  // namespace patcher
