// Page behaviour: the preview animation and the calligraphy switch.
#pragma once

namespace ui {

void show_preview();
void toggle_calligraphy();

}  // namespace ui
