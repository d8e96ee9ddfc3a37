// The search's progress in a label, shown and pumped at a pace that costs the walk little.
#pragma once

#include <chrono>
#include <string>

#include "patcher/walk.h"
#include "runtime/runtime.h"

namespace patcher {

// Shows the entry examined last and keeps the window responsive; stops the walk once the window
// has been closed. The label shows the last entry exactly when the observer goes.
class ProgressLabel final : public WalkObserver {
  public:
    explicit ProgressLabel(rt::Component label) : label_(label) {}
    ~ProgressLabel() override { flush(); }
    ProgressLabel(const ProgressLabel&) = delete;
    ProgressLabel& operator=(const ProgressLabel&) = delete;

    void examined(const std::wstring& folder, const std::wstring& name) override;
    bool keep_going() override;

  private:
    void flush();

    rt::Component label_;
    std::wstring text_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point shown_at_{};
    std::chrono::steady_clock::time_point pumped_at_{};
};

}  // namespace patcher
