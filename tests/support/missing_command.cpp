// Looks up a function no system library exports, as the trainer would on a system that lacks
// one of the calls it looks up by name: the runtime's error box must appear and end the process.
#include <windows.h>

#include "runtime/runtime.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    rt::find_export("NoSuchCommandAnywhere");
    return 0;  // not reached
}
