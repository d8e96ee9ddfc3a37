// The main window's look, set when it is first shown.
#pragma once

namespace ui {

void apply_appearance();

}  // namespace ui
