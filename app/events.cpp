// Handlers of the main window's own events.
#include "app/events.h"

#include "trainer/hotkeys.h"

namespace app {

void on_main_window_created() { trainer::register_hotkeys(); }

}  // namespace app
