// Handlers of the main window's own events.
#pragma once

namespace app {

// Creation event: the window and its components exist and nothing is visible yet.
void on_main_window_created();

}  // namespace app
