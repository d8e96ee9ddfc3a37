// Page behaviour: the preview animation and the calligraphy switch.
#pragma once

namespace ui {

// Template names of the components the pages drive.
inline constexpr wchar_t kTabs[] = L"选择夹1";
inline constexpr wchar_t kPreview[] = L"图片框1";
inline constexpr wchar_t kSlogan[] = L"为人民服务";

// Page-changed event of the tabs: the preview page starts its animation from the first frame.
void show_preview();
// Click event of the button beside the slogan.
void toggle_calligraphy();

}  // namespace ui
