// The game search on the drives as a patch run makes it and benchmarks time it.
#include "patcher/drive_search.h"

#include "patcher/progress.h"
#include "patcher/runtime_seams.h"

namespace patcher {

std::wstring tree_search(std::wstring_view folder, std::wstring_view name, rt::Component progress) {
    RuntimeFolders folders;
    ProgressLabel label(progress);
    return find_first(folder, name, folders, label).match;
}

std::wstring find_game(std::wstring_view drive, const std::vector<std::wstring>& places,
                       rt::Component progress) {
    RuntimeFolders folders;
    ProgressLabel label(progress);
    const WalkResult there = find_in_places(drive, places, kGameExe, folders, label);
    if (!there.match.empty() || there.stopped) return there.match;
    return find_first(drive, kGameExe, folders, label).match;
}

}  // namespace patcher
