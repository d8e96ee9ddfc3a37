// The tank/plane patch: find the game on every fixed drive and rewrite its model definitions.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "patcher/definition.h"
#include "patcher/walk.h"
#include "runtime/runtime.h"

namespace patcher {

// Template names of the components the patch drives.
inline constexpr wchar_t kPlaneButton[] = L"按钮3";
inline constexpr wchar_t kTankButton[] = L"按钮2";
inline constexpr wchar_t kStatusLabel[] = L"透明标签4";
inline constexpr wchar_t kProgressLabel[] = L"标签1";    // the entry the search examined last
inline constexpr wchar_t kFoundLabel[] = L"标签2";       // the game found on the latest drive
inline constexpr wchar_t kDefinitionLabel[] = L"标签3";  // the definition file being rewritten

// One run over every fixed drive; a click while a run is searching is ignored. drives is the
// program's drive list: the run fills it with the fixed drives and walks them in turn.
void patch_run(Version v, std::vector<std::wstring>& drives);

// The running system's folders, as the search lists them.
class SystemFolders final : public Folders {
  public:
    bool list(const std::wstring& folder, std::vector<Entry>& entries) override;
};

// The path of the first file named name in folder's tree, or empty; shows each entry examined
// in progress. Appends "\" to folder in place.
std::wstring tree_search(std::wstring& folder, std::wstring_view name, rt::Component progress);

}  // namespace patcher
