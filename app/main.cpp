// Entry point: the start-up order of the trainer.
#include <windows.h>

#include "app/globals.h"
#include "runtime/runtime.h"
#include "ui/main_window.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    rt::initialise(ui::kMainWindow);
    app::init_globals();
    rt::set_exit_routine(app::free_globals);
    // Creates the window (its creation event registers the hotkeys), shows it, runs the loop.
    return rt::run();
}
