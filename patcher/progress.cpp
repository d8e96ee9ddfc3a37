// The search's progress in a label, shown and pumped at a pace that costs the walk little.
#include "patcher/progress.h"

namespace patcher {
namespace {

// Redrawing the label for every entry, or even for every folder, costs more than the walk itself
// (three times as long over 200,000 entries), so the text goes to the label before an event pump
// only when it has not been updated for kShowInterval, and always at the end: faster than anyone
// can read, and exact when the walk ends. The event pump, too, costs a call to the window system
// even when nothing waits, about a tenth of what listing a small folder costs; so it runs at the
// first folder and then at the first folder after kPumpInterval: hotkeys, ticks, clicks and
// repaints wait no longer than that, far below what anyone can notice.
constexpr std::chrono::milliseconds kShowInterval{40};
constexpr std::chrono::milliseconds kPumpInterval{10};

}  // namespace

void ProgressLabel::examined(const std::wstring& folder, const std::wstring& name) {
    text_.assign(folder);
    text_.append(name);
    dirty_ = true;
}

bool ProgressLabel::keep_going() {
    const auto now = std::chrono::steady_clock::now();
    if (now - pumped_at_ < kPumpInterval) return !rt::quitting();
    pumped_at_ = now;
    if (now - shown_at_ >= kShowInterval) flush();
    return rt::process_events();
}

void ProgressLabel::flush() {
    if (dirty_) rt::set_caption(label_, text_, {0, text_.size()});
    dirty_ = false;
    shown_at_ = std::chrono::steady_clock::now();
}

}  // namespace patcher
