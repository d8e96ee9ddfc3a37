// The tank/plane patch: find the game on every fixed drive and rewrite its model definitions.
#pragma once

#include <string>
#include <vector>

#include "patcher/definition.h"

namespace patcher {

// Template names of the components the patch drives.
inline constexpr wchar_t kPlaneButton[] = L"按钮3";
inline constexpr wchar_t kTankButton[] = L"按钮2";
inline constexpr wchar_t kStatusLabel[] = L"透明标签4";
inline constexpr wchar_t kProgressLabel[] = L"标签1";    // the entry the search examined last
inline constexpr wchar_t kFoundLabel[] = L"标签2";       // the game found on the latest drive
inline constexpr wchar_t kDefinitionLabel[] = L"标签3";  // the definition file being rewritten

// One run over every fixed drive. A click while a run is searching is remembered (the last such
// click wins) and served by a run of its own right after; the status line says meanwhile that
// its change will follow. drives is the program's drive list: the run fills it with the fixed
// drives and searches them in turn, each entry ending in "\" once searched.
void patch_run(Version v, std::vector<std::wstring>& drives);

}  // namespace patcher
