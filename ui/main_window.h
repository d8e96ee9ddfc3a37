// The main window's template: its settings, its nineteen components and their texts.
#pragma once

#include "runtime/template.h"

namespace ui {

extern const rt::WindowSpec kMainWindow;

extern const wchar_t kHelpText[];
extern const wchar_t kInstructionsText[];
extern const wchar_t kAboutText[];

}  // namespace ui
