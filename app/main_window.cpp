// The main window's template: its settings, its nineteen components, their texts, and the
// handlers that bind the trainer's features to the window's events.
#include "app/main_window.h"

#include <array>
#include <string>

#include "app/drive_list.h"
#include "patcher/patch.h"
#include "trainer/auto_modes.h"
#include "trainer/hotkeys.h"
#include "ui/appearance.h"
#include "ui/pages.h"

namespace app {

namespace {

// The rule under a page's heading and at its end.
const std::wstring kRule(50, L'_');

// A heading, the hotkey slots' lines in slot order, the author.
const std::wstring kHelpText = L"热键与功能说明：\r\n" + kRule + L"\r\n" + trainer::hotkey_help() +
                               kRule + L"\r\n\r\n作者：Kestad    版本：罪恶都市";

constexpr wchar_t kInstructionsText[] =
    L"点击 \"变为飞机\" 将坦克改为飞机.\r\n"
    L"点击 \"变回坦克\" 将飞机改回坦克.\r\n"
    L"\r\n"
    L"(如果不进行修改则默认为坦克)\r\n"
    L"\r\n"
    L"PS：程序将会自动搜索游戏目录并修改.";

const std::wstring kAboutText = L"作者信息：\r\n" + kRule +
                                L"\r\n"
                                L"\r\n"
                                L"作者：Kestad\r\n"
                                L"\r\n"
                                L"制作：Kestad 工作室\r\n"
                                L"\r\n"
                                L"使用说明：见 README.zh-CN.md\r\n"
                                L"\r\n"
                                L"支持游戏：罪恶都市\r\n" +
                                kRule + L"\r\n";

// Creation event: the window and its components exist and nothing is visible yet.
void on_created() {
    trainer::register_hotkeys();
    ui::write_font_file();
}

void on_plane_clicked() {
    patcher::patch_run(patcher::Version::Plane, drive_list());
}
void on_tank_clicked() {
    patcher::patch_run(patcher::Version::Tank, drive_list());
}

using rt::Align;
using rt::Border;
using rt::ComponentTemplate;
using rt::Cursor;
using rt::Kind;

constexpr rt::FontTemplate kCalligraphyFont = {
    .height = -56,
    .weight = 400,
    .face = L"草檀斋Calimor字体",
};

using patcher::kDefinitionLabel;
using patcher::kFoundLabel;
using patcher::kPlaneButton;
using patcher::kProgressLabel;
using patcher::kStatusLabel;
using patcher::kTankButton;
using trainer::kClearWantedTimer;
using trainer::kHealthTimer;
using trainer::kHotkeyReceiver;
using ui::kPreview;
using ui::kSlogan;
using ui::kTabs;

// The group boxes: parents in the template, driven by no feature.
constexpr wchar_t kGroup4[] = L"分组框4";
constexpr wchar_t kGroup3[] = L"分组框3";
constexpr wchar_t kGroup1[] = L"分组框1";

// Template order is stacking order among siblings: the first listed lies on top.
const std::array<ComponentTemplate, 19> kComponents = {{
    {.kind = Kind::Button,
     .name = kTankButton,
     .parent = kGroup4,
     .page = -1,
     .left = 256,
     .top = 200,
     .width = 64,
     .height = 32,
     .visible = true,
     .text = L"变回坦克",
     .cursor = Cursor::Hand,
     .events = {.click = on_tank_clicked}},
    {.kind = Kind::GroupBox,
     .name = kGroup4,
     .parent = kTabs,
     .page = 3,
     .left = 16,
     .top = 24,
     .width = 336,
     .height = 248,
     .visible = true,
     .text = L"坦克VS飞机"},
    {.kind = Kind::TransparentLabel,
     .name = kStatusLabel,
     .parent = kGroup4,
     .page = -1,
     .left = 8,
     .top = 104,
     .width = 304,
     .height = 24,
     .visible = true},
    {.kind = Kind::Label,
     .name = kDefinitionLabel,
     .parent = kGroup4,
     .page = -1,
     .left = 48,
     .top = 216,
     .width = 32,
     .height = 24,
     .visible = false,
     .border = Border::Sunken},
    {.kind = Kind::Label,
     .name = kFoundLabel,
     .parent = kGroup4,
     .page = -1,
     .left = 8,
     .top = 216,
     .width = 32,
     .height = 24,
     .visible = false,
     .border = Border::Sunken},
    {.kind = Kind::Label,
     .name = kProgressLabel,
     .parent = kGroup4,
     .page = -1,
     .left = 8,
     .top = 136,
     .width = 320,
     .height = 24,
     .visible = true,
     .border = Border::Shallow},
    {.kind = Kind::Timer,
     .name = kClearWantedTimer,
     .parent = kGroup4,
     .page = -1,
     .left = 280,
     .top = 16,
     .width = 26,
     .height = 26,
     .visible = false,
     .events = {.tick = trainer::auto_clear_wanted_tick}},
    {.kind = Kind::Button,
     .name = kPlaneButton,
     .parent = kGroup4,
     .page = -1,
     .left = 256,
     .top = 160,
     .width = 64,
     .height = 32,
     .visible = true,
     .text = L"变为飞机",
     .cursor = Cursor::Hand,
     .events = {.click = on_plane_clicked}},
    {.kind = Kind::TransparentLabel,
     .name = L"透明标签3",
     .parent = kGroup4,
     .page = -1,
     .left = 8,
     .top = 24,
     .width = 304,
     .height = 80,
     .visible = true,
     .text = kInstructionsText},
    {.kind = Kind::TabControl,
     .name = kTabs,
     .parent = nullptr,
     .page = -1,
     .left = 0,
     .top = 0,
     .width = 368,
     .height = 288,
     .visible = true,
     .text = L"游戏外挂\n效果预览\n相关链接\n坦克VS飞机",
     .events = {.page_changed = ui::show_preview}},
    {.kind = Kind::PictureBox,
     .name = kPreview,
     .parent = kTabs,
     .page = 1,
     .left = 16,
     .top = 24,
     .width = 336,
     .height = 248,
     .visible = true,
     .border = Border::Single,
     .cursor = Cursor::Hand},
    {.kind = Kind::Button,
     .name = L"按钮1",
     .parent = kGroup3,
     .page = -1,
     .left = 240,
     .top = 80,
     .width = 80,
     .height = 32,
     .visible = true,
     .text = L"为人民服务",
     .events = {.click = ui::toggle_calligraphy}},
    {.kind = Kind::TransparentLabel,
     .name = kSlogan,
     .parent = kGroup3,
     .page = -1,
     .left = 21,
     .top = 166,
     .width = 288,
     .height = 69,
     .visible = false,
     .text = L"为人民服务",
     .cursor = Cursor::Hand,
     .align = Align::Center,
     .text_color = 0x00FF00,
     .font = &kCalligraphyFont},
    {.kind = Kind::TransparentLabel,
     .name = L"透明标签2",
     .parent = kGroup3,
     .page = -1,
     .left = 16,
     .top = 16,
     .width = 304,
     .height = 152,
     .visible = true,
     .text = kAboutText.c_str()},
    {.kind = Kind::GroupBox,
     .name = kGroup3,
     .parent = kTabs,
     .page = 2,
     .left = 16,
     .top = 24,
     .width = 336,
     .height = 248,
     .visible = true,
     .text = L"罪恶都市 - 相关链接"},
    {.kind = Kind::GroupBox,
     .name = kGroup1,
     .parent = kTabs,
     .page = 0,
     .left = 16,
     .top = 24,
     .width = 336,
     .height = 248,
     .visible = true,
     .text = L"罪恶都市 - 外挂功能"},
    {.kind = Kind::Label,
     .name = kHotkeyReceiver,
     .parent = nullptr,
     .page = -1,
     .left = 216,
     .top = 168,
     .width = 80,
     .height = 24,
     .visible = false,
     .events = {.feedback = trainer::dispatch_hotkey}},
    {.kind = Kind::Timer,
     .name = kHealthTimer,
     .parent = nullptr,
     .page = -1,
     .left = 280,
     .top = 136,
     .width = 32,
     .height = 24,
     .visible = false,
     .events = {.tick = trainer::auto_health_tick}},
    {.kind = Kind::TransparentLabel,
     .name = L"透明标签1",
     .parent = kGroup1,
     .page = -1,
     .left = 16,
     .top = 16,
     .width = 336,
     .height = 224,
     .visible = true,
     .text = kHelpText.c_str()},
}};

}  // namespace

const rt::WindowTemplate kMainWindow = {
    .title = L"Kestad 侠盗车手罪恶都市外挂",
    .width = 373,
    .height = 331,
    .icon = L"DEFAULT_ICON",
    .created = on_created,
    .shown = ui::apply_appearance,
    .dpi_changed = ui::fill_client_area,
    .components = kComponents,
    // A plain face made for the window's texts (assets/make_text_font.py).
    .text_face = {.resource = L"KESTADHEI_TTF", .face = L"Kestad Hei"},
};

}  // namespace app
