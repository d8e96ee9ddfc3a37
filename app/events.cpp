// Handlers of the main window's own events.
#include "app/events.h"

#include "trainer/hotkeys.h"
#include "ui/appearance.h"

namespace app {

void on_main_window_created() {
    trainer::register_hotkeys();
    ui::install_font();
}

}  // namespace app
