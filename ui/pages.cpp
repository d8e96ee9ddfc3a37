// Page behaviour: the preview animation and the calligraphy switch.
#include "ui/pages.h"

#include "runtime/runtime.h"

namespace ui {

// The preview animation is not part of the program yet.
void show_preview() {}

void toggle_calligraphy() {
    const auto slogan = rt::Component::named(L"为人民服务");
    rt::set_visible(slogan, !rt::visible(slogan));
}

}  // namespace ui
