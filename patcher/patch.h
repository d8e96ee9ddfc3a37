// The tank/plane patch: find the game on every fixed drive and rewrite its model definitions.
#pragma once

#include <string>
#include <string_view>

#include "patcher/definition.h"
#include "runtime/runtime.h"

namespace patcher {

// Click handlers of 按钮3 ("变为飞机") and 按钮2 ("变回坦克").
void on_plane_clicked();
void on_tank_clicked();

// One run over every fixed drive; a click while a run is searching is ignored.
void patch_run(Version v);

// The path of the first file named name in folder's tree, or empty; shows each entry examined
// in progress. Appends "\" to folder in place.
std::wstring tree_search(std::wstring& folder, std::wstring_view name, rt::Component progress);

// The two steps of a rewrite of the definition file whose path 标签3 holds. false: the window
// was closed meanwhile and nothing more may be done.
bool delete_definition();
void write_definition(Version v);

}  // namespace patcher
