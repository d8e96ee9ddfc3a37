// The window's Chinese texts as a player reads them on three kinds of system: a Chinese face
// linked to the GUI font, one installed but not linked, and none at all (font_systems.sh).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "ink.h"

namespace e2e {
namespace {

// The plain face the trainer carries for its texts, and its resource in the exe.
constexpr wchar_t kTextFace[] = L"Kestad Hei";
constexpr wchar_t kTextFaceResource[] = L"KESTADHEI_TTF";

// The kind of system this run's prefix was made to be, from font_systems.sh.
enum class System { Linked, Unlinked, NoChinese, Unknown };

System system_under_test() {
    wchar_t name[32] = {};
    GetEnvironmentVariableW(L"E2E_FONT_SYSTEM", name, 32);
    const std::wstring_view n(name);
    if (n == L"linked") return System::Linked;
    if (n == L"unlinked") return System::Unlinked;
    if (n == L"none") return System::NoChinese;
    return System::Unknown;
}

// Where this run's screenshots and texts go, beside the test program, for a person to look at and
// font_systems.sh to read: the start of each file's path, led by the name the script gave this
// run's kind of system.
std::wstring shot_base() {
    const std::wstring folder = build_dir() + L"font-shots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t name[32] = {};
    GetEnvironmentVariableW(L"E2E_FONT_SYSTEM", name, 32);
    return folder + name;
}

// Columns as rows of text, for a person to read in a failure message.
std::string picture(const std::vector<std::string>& columns, std::size_t count) {
    std::string out;
    const std::size_t rows = columns.empty() ? 0 : columns.front().size();
    for (std::size_t y = 0; y < rows; ++y) {
        for (std::size_t x = 0; x < count && x < columns.size(); ++x) out += columns[x][y];
        out += '\n';
    }
    return out;
}

// The narrowest advance, in columns, that a box could repeat with.
constexpr std::size_t kNarrowestBox = 3;

// A line that starts with `leading` characters reads as text unless those all look alike: a
// font without their glyphs draws the same box, at the same advance, for each. So the line fails
// when its first columns repeat with some period over `leading` periods. A line too short to
// hold `leading` of the narrowest boxes can't be judged, and fails too: it is not the text.
::testing::AssertionResult reads_as_text(const std::vector<std::string>& line,
                                         std::size_t leading) {
    if (line.empty()) return ::testing::AssertionFailure() << "nothing is drawn";
    if (line.size() < kNarrowestBox * leading) {
        return ::testing::AssertionFailure()
               << "only " << line.size() << " columns are drawn, too few for " << leading
               << " characters:\n"
               << picture(line, line.size());
    }
    for (std::size_t period = kNarrowestBox; period * leading <= line.size(); ++period) {
        bool alike = true;
        for (std::size_t k = 1; k < leading && alike; ++k) {
            alike = std::equal(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(period),
                               line.begin() + static_cast<std::ptrdiff_t>(k * period));
        }
        if (alike) {
            return ::testing::AssertionFailure()
                   << "its first " << leading << " characters all look like this:\n"
                   << picture(line, period);
        }
    }
    return ::testing::AssertionSuccess();
}

// The colour of each row of a screen rectangle at one column: the background a text lies on.
std::vector<COLORREF> backgrounds(const RECT& r, int column) {
    std::vector<COLORREF> out;
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint32_t p = screen_pixels({column, y, column + 1, y + 1}).front();
        out.push_back(RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF));
    }
    return out;
}

// A text drawn in black with a font from the top left of rows of the given colours, as the
// trainer draws its texts; the first line of what comes out.
std::vector<std::string> rendered(HFONT font, std::wstring_view text,
                                  const std::vector<COLORREF>& rows) {
    constexpr int kWidth = 400;
    const int height = static_cast<int>(rows.size());
    HDC dc = CreateCompatibleDC(nullptr);
    const BITMAPINFO bi = top_down_dib(kWidth, height);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old_bmp = SelectObject(dc, bmp);
    HGDIOBJ old_font = SelectObject(dc, font);
    for (int y = 0; y < height; ++y) {
        SetDCBrushColor(dc, rows[y]);
        const RECT row{0, y, kWidth, y + 1};
        FillRect(dc, &row, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    RECT r{0, 0, kWidth, height};
    DrawTextW(dc, text.data(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
    const Ink ink(kWidth, height, static_cast<const std::uint32_t*>(bits));
    SelectObject(dc, old_font);
    SelectObject(dc, old_bmp);
    DeleteObject(bmp);
    DeleteDC(dc);
    return ink.first_line();
}

std::vector<std::string> rendered_on_white(HFONT font, std::wstring_view text) {
    return rendered(font, text, std::vector<COLORREF>(64, RGB(255, 255, 255)));
}

HFONT gui_font() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

int CALLBACK add_face(const LOGFONTW* lf, const TEXTMETRICW*, DWORD, LPARAM out) {
    auto& faces = *reinterpret_cast<std::vector<std::wstring>*>(out);
    // '@' names the same face turned for vertical writing.
    if (lf->lfFaceName[0] != L'@') faces.push_back(lf->lfFaceName);
    return 1;
}

// The installed faces that declare the simplified-Chinese character set.
std::vector<std::wstring> chinese_faces() {
    std::vector<std::wstring> faces;
    HDC dc = CreateCompatibleDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = GB2312_CHARSET;
    EnumFontFamiliesExW(dc, &lf, add_face, reinterpret_cast<LPARAM>(&faces), 0);
    DeleteDC(dc);
    return faces;
}

// A face at the GUI font's size, in the system's smoothing, as the trainer puts it in the GUI
// font's place.
HFONT face_at_gui_size(const std::wstring& face, LONG weight) {
    LOGFONTW lf{};
    GetObjectW(gui_font(), sizeof lf, &lf);
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfWeight = weight;
    lstrcpynW(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

std::vector<char> carried_font() {
    return embedded(kTextFaceResource);
}

RECT window_on_screen(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    return r;
}

// Where the title bar shows the window's name: the bar's rows above the client area, past the
// icon and short of the three buttons.
RECT title_on_screen(HWND main) {
    const RECT client = client_on_screen(main);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    return {client.left + GetSystemMetrics(SM_CXSMICON) + 2, client.top - caption + 1,
            client.right - caption - 2 * GetSystemMetrics(SM_CXSIZE), client.top - 1};
}

// Each run prepares its prefix to be one kind of system; a prefix that is not would let the
// tests below pass for the wrong reason.
TEST(FontSystem, IsTheKindThisRunPrepared) {
    const System system = system_under_test();
    ASSERT_NE(system, System::Unknown) << "E2E_FONT_SYSTEM is not linked, unlinked or none";
    // Two different characters in the stock GUI font: alike when both are empty boxes.
    const bool gui_draws =
        rendered_on_white(gui_font(), L"热") != rendered_on_white(gui_font(), L"键");
    EXPECT_EQ(gui_draws, system == System::Linked);
    EXPECT_EQ(chinese_faces().empty(), system == System::NoChinese);
}

// One trainer per prefix: on the system without Chinese faces, a second start would find the
// font file that the first one wrote into the font folder.
class TextsOfTheWindow : public OneTrainer {
  protected:
    // The trainer's window with the keyboard focus, as Wine's server has it now.
    HWND focus() const {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info);
        return info.hwndFocus;
    }

    // A click on the patch button of the last page, until the run it starts has ended. The
    // prefix has no fixed drive: the run ends at once with its "not found" text, which an
    // earlier run's status reads the same as. So the click is followed to its run: the tab just
    // clicked holds the focus until the button takes it at the press; once the button shows
    // released, its click has started the run, and a final status read after that is this
    // run's. Each read is answered at a later event pump of the trainer than the one before.
    bool run_patch() {
        select_page(3);
        HWND tabs = at(kTabs), plane = at(kPlaneButton);
        if (!wait_until([&] { return focus() == tabs; }, 5s)) {
            ADD_FAILURE() << "the tab clicked last does not have the focus";
            return false;
        }
        RECT b;
        GetClientRect(plane, &b);
        click(plane, {b.right / 2, b.bottom / 2});
        return wait_until(
            [&] {
                if (focus() == tabs) return false;
                if (SendMessageW(plane, BM_GETSTATE, 0, 0) & BST_PUSHED) return false;
                const std::wstring status = text_of(at(kStatus));
                return !status.empty() && status != L"正在搜索游戏目录...." &&
                       status != L"正在修改游戏文件...." && IsWindowEnabled(plane) != FALSE;
            },
            10s);
    }

    // The title's pixels with the window active, shown on its first page.
    std::vector<std::uint32_t> title_when_active() {
        select_page(0);
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == main_; }, 5s));
        std::this_thread::sleep_for(300ms);
        return screen_pixels(title_on_screen(main_));
    }

    // What the parent shows of a label.
    RECT label_area(int id) const {
        HWND label = at(id);
        RECT r{};
        const RECT whole = window_on_screen(label);
        const RECT shown = client_on_screen(GetParent(label));
        IntersectRect(&r, &whole, &shown);
        return r;
    }
    // A group box's title: the strip above its first child.
    RECT title_area(int id) const {
        RECT r = window_on_screen(at(id));
        r.bottom = r.top + 16;
        return r;
    }
    // A line of a label's text (empty lines not counted).
    std::vector<std::string> label_line(int id, std::size_t index = 0) const {
        return Ink::of_screen(label_area(id)).text_of_line(index);
    }
    std::vector<std::string> group_title(int id) const {
        return Ink::of_screen(title_area(id)).first_line();
    }
    std::vector<std::string> button_text(int id) const {
        return Ink::of_screen(window_on_screen(at(id))).first_line();
    }
    std::vector<std::string> tab_title(int index) const {
        HWND tabs = at(kTabs);
        RECT r = tab_item_rect(tabs, index);
        MapWindowPoints(tabs, nullptr, reinterpret_cast<POINT*>(&r), 2);
        return Ink::of_screen(r).first_line();
    }
};

TEST_F(TextsOfTheWindow, EveryPageShowsItsTextsAsCharactersNotBoxes) {
    enum class Where { Label, GroupTitle, Button };
    struct Text {
        int page;
        int id;
        Where where;
        std::size_t line;  // of a label, empty lines not counted
        const char* what;
        std::size_t leading;  // characters the line starts with that a box would replace
    };
    const Text texts[] = {
        {0, kGroup1, Where::GroupTitle, 0, "罪恶都市 - 外挂功能", 4},
        {0, kHelp, Where::Label, 0, "热键与功能说明：", 8},
        {2, kGroup3, Where::GroupTitle, 0, "罪恶都市 - 相关链接", 4},
        {2, kAbout, Where::Label, 0, "作者信息：", 5},
        {2, kButton1, Where::Button, 0, "为人民服务", 5},
        {3, kGroup4, Where::GroupTitle, 0, "坦克VS飞机", 2},
        {3, kInstructionsLabel, Where::Label, 0, "点击 \"变为飞机\" 将坦克改为飞机.", 2},
        {3, kInstructionsLabel, Where::Label, 3, "PS：程序将会自动搜索游戏目录并修改.", 2},
        {3, kPlaneButton, Where::Button, 0, "变为飞机", 4},
        {3, kTankButton, Where::Button, 0, "变回坦克", 4},
    };
    const std::wstring shots = shot_base();
    for (int page = 0; page < 4; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        select_page(page);
        save_shot(window_on_screen(main_), shots + L"-page" + std::to_wstring(page) + L".bmp");
        // The page's long text as the player sees it, and as it is, for font_systems.sh to read
        // with a real reader.
        const std::pair<int, const wchar_t*> long_texts[] = {{kHelp, L"help"},
                                                             {kHelp, nullptr},
                                                             {kAbout, L"about"},
                                                             {kInstructionsLabel, L"instructions"}};
        const auto& [id, name] = long_texts[page];
        if (name) {
            const std::wstring base = shots + L"-" + name;
            save_shot(label_area(id), base + L".bmp");
            save_text(text_of(at(id)), base + L".txt");
        }
        for (int tab = 0; tab < 4; ++tab) {
            EXPECT_TRUE(reads_as_text(tab_title(tab), tab == 3 ? 2 : 4)) << "tab " << tab;
        }
        for (const Text& t : texts) {
            if (t.page != page) continue;
            const auto line = t.where == Where::Label        ? label_line(t.id, t.line)
                              : t.where == Where::GroupTitle ? group_title(t.id)
                                                             : button_text(t.id);
            EXPECT_TRUE(reads_as_text(line, t.leading)) << t.what;
        }
        if (page == 3) {
            // Words of the same length, in which boxes look the same: the patch buttons, and the
            // first two lines of the instructions, which differ in those words only.
            EXPECT_NE(button_text(kPlaneButton), button_text(kTankButton));
            EXPECT_NE(label_line(kInstructionsLabel, 0), label_line(kInstructionsLabel, 1));
        }
    }
}

TEST_F(TextsOfTheWindow, StatusLineReadsAfterARun) {
    ASSERT_TRUE(run_patch()) << "the run did not end";
    SetCursorPos(0, 0);
    std::this_thread::sleep_for(500ms);
    // Every status text starts with four Chinese characters ("没有找到…" here).
    EXPECT_TRUE(reads_as_text(label_line(kStatus), 4));
}

// The title bar as the player reads it first, active and then behind the game, saved with the
// name for font_systems.sh to read with a real reader. The name stays the window's text,
// whatever is drawn.
TEST_F(TextsOfTheWindow, TheTitleIsSavedActiveAndInactive) {
    wchar_t text[64] = {};
    GetWindowTextW(main_, text, 64);
    EXPECT_TEXT_EQ(text, kTrainerTitle);
    const std::wstring base = shot_base() + L"-title";
    save_text(kTrainerTitle, base + L".txt");
    const auto active = title_when_active();
    save_shot(title_on_screen(main_), base + L"-active.bmp");
    StandinGame game;  // at the screen's top left, clear of the trainer's window
    std::this_thread::sleep_for(300ms);
    save_shot(title_on_screen(main_), base + L"-inactive.bmp");
    EXPECT_NE(screen_pixels(title_on_screen(main_)), active) << "the bar still shows it active";
}

// A caption text colour by its name and value, for a failure's message.
std::string ink(int colour) {
    const char* name = colour == COLOR_CAPTIONTEXT           ? "COLOR_CAPTIONTEXT"
                       : colour == COLOR_INACTIVECAPTIONTEXT ? "COLOR_INACTIVECAPTIONTEXT"
                                                             : "a system colour";
    return std::string(name) + " (" + hex_colour(GetSysColor(colour)) + ")";
}

// How many of a picture's pixels are exactly a system colour.
std::size_t pixels_of(const std::vector<std::uint32_t>& picture, int colour) {
    const COLORREF c = GetSysColor(colour);
    const std::uint32_t rgb = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
    return static_cast<std::size_t>(std::count(picture.begin(), picture.end(), rgb));
}

// The title is inked in the caption text colour of the bar's state: COLOR_CAPTIONTEXT while the
// window is active, COLOR_INACTIVECAPTIONTEXT behind another window. Smoothing blends a stroke's
// edges with the bar, but the pixels a stroke covers whole are the ink itself; and no blend of
// either ink with its own bar's colours comes out as the other ink, so neither may show at all.
TEST_F(TextsOfTheWindow, TheTitleIsInTheCaptionTextColourOfItsState) {
    ASSERT_NE(GetSysColor(COLOR_CAPTIONTEXT), GetSysColor(COLOR_INACTIVECAPTIONTEXT))
        << "the two states' inks can't be told apart";
    // The name's strokes cover some 290 pixels whole under Wine; a few strokes are not the name.
    constexpr std::size_t kFewest = 30;
    const auto active = title_when_active();
    EXPECT_GE(pixels_of(active, COLOR_CAPTIONTEXT), kFewest)
        << "the active title's pixels in " << ink(COLOR_CAPTIONTEXT);
    EXPECT_EQ(pixels_of(active, COLOR_INACTIVECAPTIONTEXT), 0u)
        << "the active title's pixels in " << ink(COLOR_INACTIVECAPTIONTEXT);
    StandinGame game;
    std::vector<std::uint32_t> inactive;
    EXPECT_TRUE(wait_until(
        [&] {
            inactive = screen_pixels(title_on_screen(main_));
            return inactive != active;
        },
        3s))
        << "the bar still shows it active";
    EXPECT_GE(pixels_of(inactive, COLOR_INACTIVECAPTIONTEXT), kFewest)
        << "the inactive title's pixels in " << ink(COLOR_INACTIVECAPTIONTEXT);
    EXPECT_EQ(pixels_of(inactive, COLOR_CAPTIONTEXT), 0u)
        << "the inactive title's pixels in " << ink(COLOR_CAPTIONTEXT);
}

// What a player does to the window leaves its title as it was drawn first: activated and
// deactivated, minimised and restored, moved, covered and uncovered, its pages switched, a patch
// run that pumps events. Sampled as fast as the screen can be read while the window changes
// from active to inactive, the title is only ever one of its two pictures: never in another face
// for a moment.
TEST_F(TextsOfTheWindow, TheTitleStaysAsDrawnThroughWhatAPlayerDoes) {
    const auto active = title_when_active();
    StandinGame game;
    std::this_thread::sleep_for(300ms);
    const auto inactive = screen_pixels(title_on_screen(main_));
    ASSERT_NE(active, inactive);
    const auto shows = [&](const std::vector<std::uint32_t>& picture) {
        return wait_until([&] { return screen_pixels(title_on_screen(main_)) == picture; }, 3s);
    };

    const auto activate = [&] {
        SetForegroundWindow(main_);
        // Under qemu (the x86 exe) on a loaded machine activation took more than 5 s.
        return wait_until([&] { return GetForegroundWindow() == main_; },
                          sizeof(void*) == 4 ? 20s : 5s);
    };
    int samples = 0, others = 0;
    const auto sample_for = [&](std::chrono::milliseconds span) {
        for (const auto until = std::chrono::steady_clock::now() + span;
             std::chrono::steady_clock::now() < until; ++samples) {
            const auto seen = screen_pixels(title_on_screen(main_));
            others += seen != active && seen != inactive;
        }
    };
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(activate());
        sample_for(150ms);
        game.focus();
        sample_for(150ms);
    }
    EXPECT_EQ(others, 0) << "of " << samples << " samples";
    EXPECT_TRUE(shows(inactive));

    ASSERT_TRUE(activate());
    EXPECT_TRUE(shows(active)) << "activated";
    ShowWindow(main_, SW_MINIMIZE);
    ASSERT_TRUE(wait_until([&] { return IsIconic(main_) != 0; }, 5s));
    ShowWindow(main_, SW_RESTORE);
    ASSERT_TRUE(wait_until([&] { return !IsIconic(main_); }, 5s));
    ASSERT_TRUE(activate());
    EXPECT_TRUE(shows(active)) << "minimised and restored";

    const RECT was = window_on_screen(main_);
    SetWindowPos(main_, nullptr, was.left + 37, was.top + 29, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(shows(active)) << "moved";
    SetWindowPos(main_, nullptr, was.left, was.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(shows(active)) << "moved back";

    // The game's window over the left half of the bar, then back to its corner.
    const RECT corner = window_on_screen(game.hwnd());
    SetWindowPos(game.hwnd(), HWND_TOP, was.left - 150, was.top - 10, 0, 0,
                 SWP_NOSIZE | SWP_NOACTIVATE);
    std::this_thread::sleep_for(300ms);
    SetWindowPos(game.hwnd(), nullptr, corner.left, corner.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(shows(active)) << "covered and uncovered";

    for (const int page : {3, 1, 2, 0}) select_page(page);
    EXPECT_TRUE(shows(active)) << "pages switched";

    ASSERT_TRUE(run_patch()) << "the run did not end";
    EXPECT_TRUE(shows(active)) << "a patch run";
    select_page(0);
}

// Which face the texts are in: under Wine, on every kind of system, the plain face the trainer
// carries, at the GUI font's size and emboldened. Drawn by this program so on the same
// backgrounds, the texts must come out the same.
TEST_F(TextsOfTheWindow, AreInTheCarriedPlainFaceUnderWine) {
    struct Probe {
        const wchar_t* text;
        int id;
        bool title;  // a group box's title, else the first line of a label
    };
    const Probe probes[] = {
        {L"热键与功能说明：", kHelp, false},
        {L"罪恶都市 - 外挂功能", kGroup1, true},
    };
    auto bytes = carried_font();
    ASSERT_FALSE(bytes.empty()) << "the exe carries no text face";
    DWORD faces = 0;
    ASSERT_NE(AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &faces),
              nullptr);
    HFONT carried = face_at_gui_size(kTextFace, FW_SEMIBOLD);
    select_page(0);
    for (const Probe& p : probes) {
        // Each text lies on the page's gradient; a column beside it shows that of each row.
        const RECT area = p.title ? title_area(p.id) : label_area(p.id);
        const auto rows = backgrounds(area, p.title ? area.left + 7 : area.right - 40);
        const auto shown = Ink::of_screen(area).first_line();
        EXPECT_EQ(rendered(carried, p.text, rows), shown) << "drawn in another face:\n"
                                                          << picture(shown, shown.size());
    }
    DeleteObject(carried);
}

// The help's eighteen lines all show inside the help's own label, whose size is the template's:
// its two rules of underscores as lines, and its last line whole.
TEST_F(TextsOfTheWindow, TheHelpShowsAllItsLinesInsideItsLabel) {
    select_page(0);
    const std::wstring help = text_of(at(kHelp));
    ASSERT_EQ(std::count(help.begin(), help.end(), L'\n'), 17);
    const std::wstring last = help.substr(help.rfind(L'\n') + 1);
    RECT label;
    GetWindowRect(at(kHelp), &label);
    ASSERT_EQ(label.bottom - label.top, 224);
    const RECT area = label_area(kHelp);
    const Ink ink = Ink::of_screen(area);
    EXPECT_EQ(Ink::of_screen(area, 192).rules(200), 2u) << "the rules of underscores";
    auto bytes = carried_font();
    DWORD faces = 0;
    ASSERT_NE(AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &faces),
              nullptr);
    HFONT carried = face_at_gui_size(kTextFace, FW_SEMIBOLD);
    const auto lines = ink.lines();
    ASSERT_FALSE(lines.empty());
    // The last line's own rows, from a row above its ink, on the label's background.
    const RECT last_rows{area.left, area.top + lines.back().first - 3, area.right,
                         area.top + lines.back().second + 1};
    const auto shown = Ink::of_screen(last_rows).first_line();
    EXPECT_EQ(rendered(carried, last, backgrounds(last_rows, area.right - 40)), shown)
        << "the last line is not whole:\n"
        << picture(shown, shown.size());
    DeleteObject(carried);
    // Nothing of it below the label, in the group box.
    RECT below = window_on_screen(at(kGroup1));
    below.top = label.bottom;
    below.bottom -= 2;  // the group box's own frame
    below.left += 4;
    below.right -= 4;
    EXPECT_TRUE(Ink::of_screen(below).lines().empty()) << "something is drawn below the label";
}

}  // namespace
}  // namespace e2e
