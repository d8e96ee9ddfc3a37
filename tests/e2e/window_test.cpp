// The main window as a user meets it, read from outside the trainer's process.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <thread>

#include "app/main_window.h"
#include "harness.h"

namespace e2e {
namespace {

const std::wstring kUnderscores(50, L'_');

const wchar_t kInstructions[] =
    L"点击 \"变为飞机\" 将坦克改为飞机.\r\n点击 \"变回坦克\" 将飞机改回坦克.\r\n\r\n"
    L"(如果不进行修改则默认为坦克)\r\n\r\nPS：程序将会自动搜索游戏目录并修改.";

const wchar_t* const kHotkeyLines[] = {
    L"Ctrl + F1    补满血量",
    L"Ctrl + F2    人物加速",
    L"Ctrl + F3    天气超好",
    L"Ctrl + F4    清空所有星星",
    L"Ctrl + F5    增加两个星星",
    L"Ctrl + F6    附近车辆爆炸",
    L"Ctrl + F7    四轮汽车下水",
    L"Ctrl + F8    购买变态武器",
    L"Ctrl + F9    购买坦克飞机(参见 坦克VS飞机 分组)",
    L"Ctrl + F10   购买豪华轿车",
    L"Shift + X    开/关   抗打模式：每0.3秒加一次血量",
    L"Shift + C    开/关   屠杀模式：每0.5秒清一次星星",
    L"Shift + Z    播放外挂功能的语音提示",
};

// Splits at CR LF; a text without a final line break gives no empty last line.
std::vector<std::wstring> lines_of(const std::wstring& text) {
    std::vector<std::wstring> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find(L"\r\n", start);
        if (end == std::wstring::npos) {
            out.push_back(text.substr(start));
            break;
        }
        out.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return out;
}

struct ComponentCase {
    int id;
    const char* name;
    int parent;  // 0: the main window
    RECT rect;   // left, top, right, bottom in the parent's client area
    bool shown_at_start;
    const wchar_t* text;  // nullptr: checked by its own test
};

const ComponentCase kComponents[] = {
    {kTankButton, "按钮2", kGroup4, {256, 200, 320, 232}, false, L"变回坦克"},
    {kGroup4, "分组框4", kTabs, {16, 24, 352, 272}, false, L"坦克VS飞机"},
    {kStatus, "透明标签4", kGroup4, {8, 104, 312, 128}, false, L""},
    {kLabel3, "标签3", kGroup4, {48, 216, 80, 240}, false, L""},
    {kLabel2, "标签2", kGroup4, {8, 216, 40, 240}, false, L""},
    {kLabel1, "标签1", kGroup4, {8, 136, 328, 160}, false, L""},
    {kTimer2, "时钟2", kGroup4, {280, 16, 306, 42}, false, L""},
    {kPlaneButton, "按钮3", kGroup4, {256, 160, 320, 192}, false, L"变为飞机"},
    {kInstructionsLabel, "透明标签3", kGroup4, {8, 24, 312, 104}, false, kInstructions},
    {kTabs, "选择夹1", 0, {0, 0, 0, 0}, true, L""},  // sized to the client area when shown
    {kPicture, "图片框1", kTabs, {16, 24, 352, 272}, false, L""},
    {kButton1, "按钮1", kGroup3, {240, 80, 320, 112}, false, L"为人民服务"},
    {kSlogan, "为人民服务", kGroup3, {21, 166, 309, 235}, false, L"为人民服务"},
    {kAbout, "透明标签2", kGroup3, {16, 16, 320, 168}, false, nullptr},
    {kGroup3, "分组框3", kTabs, {16, 24, 352, 272}, false, L"罪恶都市 - 相关链接"},
    {kGroup1, "分组框1", kTabs, {16, 24, 352, 272}, true, L"罪恶都市 - 外挂功能"},
    {kReceiver, "标签", 0, {216, 168, 296, 192}, false, L""},
    {kTimer1, "时钟1", 0, {280, 136, 312, 160}, false, L""},
    {kHelp, "透明标签1", kGroup1, {16, 16, 352, 240}, true, nullptr},
};

// The harness's ids are the template's positions, written down by hand: each must name the
// component the template has there, so that a reordered template fails here instead of sending
// the tests to another control.
TEST(Template, EachIdIsTheComponentAtItsPosition) {
    const auto& components = app::kMainWindow.components;
    ASSERT_EQ(components.size(), static_cast<std::size_t>(kComponentCount));
    ASSERT_EQ(std::size(kComponents), components.size());
    for (const ComponentCase& c : kComponents) {
        ASSERT_GE(c.id, 1);
        ASSERT_LE(c.id, kComponentCount);
        EXPECT_EQ(utf8(components[c.id - 1].name), component_name(c.id))
            << "the harness's name of id " << c.id;
        EXPECT_STREQ(c.name, component_name(c.id)) << "this table's name of id " << c.id;
    }
}

// The window's title asked for once, as a program asks that waits for the answer. Not with
// SMTO_ABORTIFHUNG, as the harness's text_of asks: Wine's server refuses such a question at once,
// and the buffer stays empty, while the window's thread has read no message for 5 s; under qemu
// on a loaded machine (the x86 exe beside an x64 test) the trainer's first start in a prefix
// went that long without reading any, through the moments its window was found and shown.
std::string asked_title(HWND hwnd) {
    wchar_t title[256] = {};
    DWORD_PTR length = 0;
    constexpr UINT kTimeoutMs = sizeof(void*) == 4 ? 60000 : 10000;
    if (!SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(title), SMTO_NORMAL,
                             kTimeoutMs, &length)) {
        return "(no answer, error " + std::to_string(GetLastError()) + ")";
    }
    return utf8(std::wstring_view(title, length));
}

class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
        tabs_ = component(main_, kTabs);
        ASSERT_NE(tabs_, nullptr);
    }

    bool shown(int id) { return IsWindowVisible(component(main_, id)) != FALSE; }

    void select_page(int page) {
        click_tab(tabs_, page);
        ASSERT_TRUE(
            wait_until([&] { return SendMessageW(tabs_, TCM_GETCURSEL, 0, 0) == page; }, 5s))
            << "page " << page << " was not selected";
        std::this_thread::sleep_for(100ms);
    }

    void click_component(int id) {
        HWND h = component(main_, id);
        RECT r;
        GetClientRect(h, &r);
        click(h, {r.right / 2, r.bottom / 2});
        std::this_thread::sleep_for(200ms);
    }

    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
    HWND tabs_ = nullptr;
};

TEST_F(WindowTest, OpensCentredFixedAndTitled) {
    RECT r;
    GetWindowRect(main_, &r);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(r.left, 325);
    EXPECT_EQ(r.top, 218);
    EXPECT_EQ(r.right - r.left, 373);
    EXPECT_EQ(r.bottom - r.top, 331);
    EXPECT_EQ(asked_title(main_), utf8(kTrainerTitle)) << "the title, asked for once from outside";
    const LONG style = GetWindowLongW(main_, GWL_STYLE);
    EXPECT_FALSE(style & WS_THICKFRAME);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(GetWindowLongW(main_, GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(Executable, CarriesItsIconAndVersion) {
    const std::wstring exe = build_dir() + L"vctrainer.exe";
    HMODULE m = LoadLibraryExW(exe.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(m, nullptr);
    HICON icon = static_cast<HICON>(LoadImageW(m, L"DEFAULT_ICON", IMAGE_ICON, 32, 32, 0));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
    EXPECT_NE(FindResourceW(m, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)), nullptr);
    FreeLibrary(m);
}

TEST_F(WindowTest, EscEnterAndF1LeaveItOpen) {
    SetForegroundWindow(main_);
    ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == main_; }, 5s));
    for (WORD vk : {VK_ESCAPE, VK_RETURN, VK_F1}) chord({}, vk);
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(trainer_->running());
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_TRUE(trainer_->windows_of_class(L"#32770").empty());
}

TEST_F(WindowTest, EveryComponentHasItsParentRectangleVisibilityAndText) {
    RECT client;
    GetClientRect(main_, &client);
    for (const auto& c : kComponents) {
        SCOPED_TRACE(c.name);
        HWND h = component(main_, c.id);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetParent(h), c.parent ? component(main_, c.parent) : main_);
        const RECT r = rect_in_parent(h);
        const RECT want = c.id == kTabs ? client : c.rect;
        EXPECT_EQ(r.left, want.left);
        EXPECT_EQ(r.top, want.top);
        EXPECT_EQ(r.right, want.right);
        EXPECT_EQ(r.bottom, want.bottom);
        EXPECT_EQ(IsWindowVisible(h) != FALSE, c.shown_at_start);
        EXPECT_TRUE(IsWindowEnabled(h));
        if (c.text) {
            EXPECT_TEXT_EQ(text_of(h), c.text);
        }
    }
}

TEST_F(WindowTest, SiblingsStackInTemplateOrder) {
    // Template order, grouped by parent: the first listed lies on top.
    std::map<HWND, std::vector<HWND>> expected;
    for (const auto& c : kComponents) {
        HWND parent = c.parent ? component(main_, c.parent) : main_;
        expected[parent].push_back(component(main_, c.id));
    }
    for (const auto& [parent, children] : expected) {
        EXPECT_EQ(children_top_first(parent), children);
    }
}

TEST_F(WindowTest, TabsAndPageZeroShowTheHelpText) {
    ASSERT_EQ(tab_count(tabs_), 4);
    const wchar_t* pages[] = {L"游戏外挂", L"效果预览", L"相关链接", L"坦克VS飞机"};
    for (int i = 0; i < 4; ++i) EXPECT_TEXT_EQ(tab_item_text(tabs_, i), pages[i]);
    EXPECT_EQ(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0), 0);

    const auto lines = lines_of(text_of(component(main_, kHelp)));
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_TEXT_EQ(lines[0], L"热键与功能说明：");
    EXPECT_TEXT_EQ(lines[1], kUnderscores);
    for (int i = 0; i < 13; ++i) EXPECT_TEXT_EQ(lines[2 + i], kHotkeyLines[i]);
    EXPECT_TEXT_EQ(lines[15], kUnderscores);
    EXPECT_TEXT_EQ(lines[16], L"");
    EXPECT_NE(lines[17].find(L"罪恶都市"), std::wstring::npos);
    EXPECT_NE(lines[17].find(L"Kestad"), std::wstring::npos);
    EXPECT_NE(text_of(component(main_, kHelp)).back(), L'\n');
}

TEST_F(WindowTest, AboutTextHasHeadingRulesAndFourEntries) {
    const std::wstring about = text_of(component(main_, kAbout));
    ASSERT_GE(about.size(), 2u);
    EXPECT_TEXT_EQ(about.substr(about.size() - 2), L"\r\n");
    const auto lines = lines_of(about);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_TEXT_EQ(lines[1], kUnderscores);
    for (int i : {2, 4, 6, 8}) EXPECT_TEXT_EQ(lines[i], L"") << i;
    for (int i : {3, 5, 7, 9}) EXPECT_FALSE(lines[i].empty()) << i;
    // The contact entry points to the README instead of a number nobody answers.
    EXPECT_NE(lines[7].find(L"README"), std::wstring::npos);
    EXPECT_NE(lines[9].find(L"罪恶都市"), std::wstring::npos);
    EXPECT_TEXT_EQ(lines[10], kUnderscores);
}

TEST_F(WindowTest, NoTextShowsAnInventedContactNumber) {
    for (int id : {kHelp, kAbout}) {
        const std::wstring text = text_of(component(main_, id));
        for (const wchar_t* placeholder : {L"QQ", L"00000000", L"示例"}) {
            EXPECT_EQ(text.find(placeholder), std::wstring::npos) << id << " shows " << placeholder;
        }
    }
}

TEST_F(WindowTest, PagesShowTheirComponentsByEachOnesOwnFlag) {
    select_page(2);
    EXPECT_TRUE(shown(kButton1));
    EXPECT_TRUE(shown(kAbout));
    EXPECT_FALSE(shown(kSlogan));
    EXPECT_FALSE(shown(kHelp));
    EXPECT_FALSE(shown(kGroup1));

    click_component(kButton1);
    // Waited for: under emulation (the x86 exe) the click takes longer than the helper's pause.
    EXPECT_TRUE(wait_until([&] { return shown(kSlogan); }, 5s));

    select_page(0);
    for (int id : {kGroup3, kButton1, kSlogan, kAbout}) EXPECT_FALSE(shown(id)) << id;
    EXPECT_TRUE(shown(kHelp));

    select_page(2);
    EXPECT_TRUE(shown(kSlogan)) << "its flag was set before leaving the page";
    click_component(kButton1);
    EXPECT_TRUE(wait_until([&] { return !shown(kSlogan); }, 5s));
    select_page(0);
    select_page(2);
    EXPECT_FALSE(shown(kSlogan));

    select_page(3);
    for (int id : {kTankButton, kPlaneButton, kStatus, kLabel1, kInstructionsLabel}) {
        EXPECT_TRUE(shown(id)) << id;
    }
    for (int id : {kLabel2, kLabel3, kTimer2, kGroup3}) EXPECT_FALSE(shown(id)) << id;

    select_page(1);
    EXPECT_TRUE(shown(kPicture));
    EXPECT_FALSE(shown(kGroup4));
    EXPECT_FALSE(shown(kTimer1));
    EXPECT_FALSE(shown(kReceiver));
}

}  // namespace
}  // namespace e2e
