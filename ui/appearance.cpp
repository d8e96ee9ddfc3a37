// The main window's look, set when it is first shown.
#include "ui/appearance.h"

#include "runtime/runtime.h"

namespace ui {

void apply_appearance() {
    const auto main = rt::Component::main_window();
    const auto tabs = rt::Component::named(L"选择夹1");
    // The tab control lies at (0, 0): with the client's size it covers the whole client area.
    rt::set_height(tabs, rt::get_client_height(main));
    rt::set_width(tabs, rt::get_client_width(main));
}

}  // namespace ui
