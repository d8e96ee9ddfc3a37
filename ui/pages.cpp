// Page behaviour: the preview animation and the calligraphy switch.
#include "ui/pages.h"

#include "runtime/runtime.h"
#include "ui/appearance.h"

namespace ui {

namespace {
constexpr int kPreviewPage = 1;
}  // namespace

// Loading the picture anew on every selection restarts the animation from its first frame.
void show_preview() {
    if (rt::current_page(rt::Component::named(kTabs)) != kPreviewPage) return;
    rt::set_picture(rt::Component::named(kPreview), rt::resource_bytes(L"PREVIEW_GIF"));
}

void toggle_calligraphy() {
    const auto slogan = rt::Component::named(kSlogan);
    if (!rt::visible(slogan)) load_calligraphy_face();
    rt::set_visible(slogan, !rt::visible(slogan));
}

}  // namespace ui
