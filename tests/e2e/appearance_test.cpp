// The window's look and page effects as a user sees them: the font file, the colour key, the
// preview animation and the see-through slogan, read from outside the trainer's process.
#include <gtest/gtest.h>
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "harness.h"
#include "see_through.h"

namespace e2e {
namespace {

constexpr wchar_t kFontFile[] = L"C:\\windows\\Fonts\\Calimor.ttf";
constexpr wchar_t kFontsFolder[] = L"C:\\windows\\Fonts";
constexpr COLORREF kKey = RGB(0, 255, 0);
// What the tests put behind the trainer's window: a colour the window itself never shows.
// The body colour of the car in the preview; it drives 4 pixels a frame, centre at 8 + 4 * frame.
constexpr COLORREF kCar = RGB(255, 0, 200);
constexpr int kGifWidth = 176;
constexpr int kFrames = 42;

std::vector<char> read_all(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::wstring& path, const std::vector<char>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool process_has_module(DWORD pid, std::wstring_view name) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return false;
    MODULEENTRY32W m{};
    m.dwSize = sizeof m;
    bool found = false;
    for (BOOL ok = Module32FirstW(snap, &m); ok && !found; ok = Module32NextW(snap, &m)) {
        found = _wcsicmp(m.szModule, std::wstring(name).c_str()) == 0;
    }
    CloseHandle(snap);
    return found;
}

// Pixels of a screen rectangle as the user sees them.
class Shot {
  public:
    explicit Shot(RECT r)
        : rect_(r), w_(r.right - r.left), h_(r.bottom - r.top), pixels_(screen_pixels(r)) {}
    int width() const { return w_; }
    int height() const { return h_; }
    // Screen coordinates.
    COLORREF at(int x, int y) const {
        const std::uint32_t p =
            pixels_[static_cast<std::size_t>(y - rect_.top) * w_ + (x - rect_.left)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    bool contains(int x, int y) const {
        return x >= rect_.left && x < rect_.right && y >= rect_.top && y < rect_.bottom;
    }
    // Calls f(x, y, colour) for every pixel, in screen coordinates.
    template <class F>
    void each(F f) const {
        for (int y = rect_.top; y < rect_.bottom; ++y) {
            for (int x = rect_.left; x < rect_.right; ++x) f(x, y, at(x, y));
        }
    }

  private:
    RECT rect_;
    int w_, h_;
    std::vector<std::uint32_t> pixels_;
};

bool close_to(COLORREF a, COLORREF b, int tolerance) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class AppearanceTest : public ::testing::Test {
  protected:
    void start() {
        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
        tabs_ = component(main_, kTabs);
        box_ = component(main_, kPicture);
        ASSERT_NE(tabs_, nullptr);
        ASSERT_NE(box_, nullptr);
    }

    void select_page(int page) {
        click_tab(tabs_, page);
        ASSERT_TRUE(
            wait_until([&] { return SendMessageW(tabs_, TCM_GETCURSEL, 0, 0) == page; }, 5s))
            << "page " << page << " was not selected";
    }

    // The preview's frame on screen, from where the car is; -1 when no car is visible.
    int frame_on_screen() const {
        const RECT r = client_on_screen(box_);
        const Shot shot(r);
        long long sum = 0, n = 0;
        shot.each([&](int x, int, COLORREF c) {
            if (close_to(c, kCar, 40)) {
                sum += x - r.left;
                ++n;
            }
        });
        if (n < 20) return -1;
        const double gif_x = (static_cast<double>(sum) / n + 0.5) * kGifWidth / shot.width();
        return std::clamp(static_cast<int>(std::lround((gif_x - 8) / 4)), 0, kFrames - 1);
    }

    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
    HWND tabs_ = nullptr;
    HWND box_ = nullptr;
};

TEST_F(AppearanceTest, FontFileEndsAsTheEmbeddedBytesWhateverCopyWasThereBefore) {
    const std::vector<char> font = embedded(L"CALIMOR_TTF");
    ASSERT_GT(font.size(), 1000u);
    ASSERT_EQ(std::string(font.data(), 4), std::string("\0\1\0\0", 4)) << "a TrueType file";
    std::vector<char> last_differs = font;
    last_differs.back() ^= 1;
    const struct {
        const char* what;
        std::vector<char> before;
    } cases[] = {
        // Longer than the font, so that a file not cut to length would keep a tail.
        {"longer", std::vector<char>(font.size() + 4096, '\x55')},
        {"shorter", std::vector<char>(font.begin(), font.end() - 1)},
        // Only a comparison of every byte tells these two apart.
        {"same size, last byte differs", last_differs},
        {"the same bytes", font},
    };
    // A write time long past, which a file written anew would not keep.
    const FILETIME long_ago{0xC89DC000, 0x01C07385};  // 1 January 2001
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_bytes(kFontFile, c.before);
        {
            HANDLE f = CreateFileW(kFontFile, FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0,
                                   nullptr);
            ASSERT_NE(f, INVALID_HANDLE_VALUE);
            SetFileTime(f, nullptr, nullptr, &long_ago);
            CloseHandle(f);
        }
        start();
        EXPECT_EQ(read_all(kFontFile), font);
        // The same bytes are left as they are; anything else is written anew.
        WIN32_FILE_ATTRIBUTE_DATA data{};
        ASSERT_TRUE(GetFileAttributesExW(kFontFile, GetFileExInfoStandard, &data));
        EXPECT_EQ(CompareFileTime(&data.ftLastWriteTime, &long_ago) == 0, c.before == font);
        trainer_.reset();
    }
}

TEST_F(AppearanceTest, WithoutAFontsFolderStartsNormallyAndSilently) {
    const std::wstring away = std::wstring(kFontsFolder) + L".away";
    ASSERT_TRUE(MoveFileW(kFontsFolder, away.c_str())) << GetLastError();
    start();
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(trainer_->running());
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_TRUE(trainer_->windows_of_class(L"#32770").empty()) << "a message box appeared";
    EXPECT_EQ(GetFileAttributesW(kFontsFolder), INVALID_FILE_ATTRIBUTES);
    trainer_.reset();
    EXPECT_TRUE(MoveFileW(away.c_str(), kFontsFolder)) << GetLastError();
}

TEST_F(AppearanceTest, ShownWindowIsLayeredWithTheGreenKeyAndATabControlFillingIt) {
    start();
    RECT client, tabs;
    GetClientRect(main_, &client);
    GetWindowRect(tabs_, &tabs);
    EXPECT_EQ(tabs.right - tabs.left, client.right);
    EXPECT_EQ(tabs.bottom - tabs.top, client.bottom);
    EXPECT_TRUE(GetWindowLongW(main_, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(main_, &key, &alpha, &flags));
    EXPECT_EQ(hex_colour(key), hex_colour(kKey)) << "the colour key";
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY)) << "no constant alpha in effect";
}

TEST(LookedUpCommands, AMissingOneShowsTheRunTimeErrorBoxAndEndsWithMinusOne) {
    Process helper(build_dir() + L"missing_command.exe", L"");
    HWND box = nullptr;
    ASSERT_TRUE(wait_until(
        [&] {
            const auto boxes = helper.windows_of_class(L"#32770");
            box = boxes.empty() ? nullptr : boxes.front();
            return box != nullptr;
        },
        10s));
    EXPECT_TEXT_EQ(text_of(box), L"错误");
    EXPECT_TEXT_EQ(
        text_of(GetDlgItem(box, 0xFFFF)),
        L"运行时出错!"
        L"\r\n\r\n错误信息：无法找到指定DLL库文件中的输出命令“NoSuchCommandAnywhere”\r\n");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(helper.wait(10s), exited(static_cast<DWORD>(-1)));
}

TEST_F(AppearanceTest, OtherPagesLeaveThePictureBoxAloneAndThePreviewPageLoadsIt) {
    start();
    // Decoding is the first thing a loaded GIF does; the codec library shows that it happened.
    for (int page : {2, 3, 0}) select_page(page);
    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(process_has_module(trainer_->pid(), L"windowscodecs.dll"));
    EXPECT_FALSE(IsWindowVisible(box_));
    select_page(1);
    EXPECT_TRUE(
        wait_until([&] { return process_has_module(trainer_->pid(), L"windowscodecs.dll"); }, 5s));
}

TEST_F(AppearanceTest, PreviewAnimatesInsideThePictureBoxOnly) {
    start();
    select_page(1);
    ASSERT_TRUE(wait_until([&] { return frame_on_screen() >= 0; }, 5s)) << "no preview shown";
    RECT window;
    GetWindowRect(main_, &window);
    const RECT box = client_on_screen(box_);
    const Shot first(window);
    std::this_thread::sleep_for(300ms);
    const Shot second(window);
    int inside = 0, outside = 0;
    first.each([&](int x, int y, COLORREF c) {
        const bool in_box = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
        if (c != second.at(x, y)) ++(in_box ? inside : outside);
    });
    EXPECT_GT(inside, 100);
    EXPECT_EQ(outside, 0);

    // Fills the box: the frame's sky reaches its top-left corner, the road its bottom-right one.
    EXPECT_NE(first.at(box.left + 1, box.top + 1), GetSysColor(COLOR_BTNFACE));
    EXPECT_NE(first.at(box.right - 2, box.bottom - 2), GetSysColor(COLOR_BTNFACE));

    // Closing while it plays stops the player and ends the process normally.
    PostMessageW(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(trainer_->wait(10s), exited(0));
}

TEST_F(AppearanceTest, PreviewPlaysAFrameEvery50MsAndRestartsOnEachSelection) {
    start();
    select_page(1);
    ASSERT_TRUE(wait_until([&] { return frame_on_screen() >= 0; }, 5s)) << "no preview shown";

    // About 20 frames a second; the loop of 42 frames is not wrapped within one second.
    int before = -1;
    ASSERT_TRUE(wait_until([&] { return (before = frame_on_screen()) >= 0 && before < 10; }, 5s));
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const int after = frame_on_screen();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const double per_second = (after - before) / seconds;
    EXPECT_GT(per_second, 12.0) << before << " -> " << after;
    EXPECT_LT(per_second, 24.0) << before << " -> " << after;

    // Late in the loop, away and back: the car is at the start of its drive again.
    ASSERT_TRUE(wait_until([&] { return frame_on_screen() >= 28; }, 5s));
    select_page(0);
    // The page has gone from the screen before coming back: under qemu (the x86 exe) the tab
    // showed the new selection while the screen still held the late frame (38 read at once).
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(box_) && frame_on_screen() < 0; }, 5s));
    select_page(1);
    int restarted = -1;
    ASSERT_TRUE(wait_until([&] { return (restarted = frame_on_screen()) >= 0; }, 2s));
    EXPECT_LE(restarted, 14) << "it went on from where it was instead of from the first frame";
}

TEST_F(AppearanceTest, SloganIsASeeThroughHoleThatTheButtonShowsAndHides) {
    // Wine takes in the fonts folder's files as a process starts: a copy left by an earlier start
    // would stand in for the face that the trainer must make usable itself, as on Windows.
    DeleteFileW(kFontFile);
    start();
    Backdrop behind;
    SetWindowPos(main_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    select_page(2);
    RECT window;
    GetWindowRect(main_, &window);
    const RECT slogan = client_on_screen(component(main_, kSlogan));

    HWND button = component(main_, kButton1);
    RECT b;
    GetClientRect(button, &b);
    click(button, {b.right / 2, b.bottom / 2});
    ASSERT_TRUE(
        wait_until([&] { return IsWindowVisible(component(main_, kSlogan)) != FALSE; }, 5s));
    pump(500ms);

    const Shot shown(window);
    const SIZE box{slogan.right - slogan.left, slogan.bottom - slogan.top};
    std::vector<bool> hole_mask(static_cast<std::size_t>(box.cx) * box.cy);
    int holes = 0, elsewhere = 0, greenish = 0;
    shown.each([&](int x, int y, COLORREF c) {
        const bool in_slogan =
            x >= slogan.left && x < slogan.right && y >= slogan.top && y < slogan.bottom;
        // Smoothed glyph edges would blend the key into visible green pixels around the holes.
        if (GetGValue(c) > std::max(GetRValue(c), GetBValue(c)) + 60) ++greenish;
        if (c == kBehind) ++(in_slogan ? holes : elsewhere);
        if (c == kBehind && in_slogan) {
            hole_mask[static_cast<std::size_t>(y - slogan.top) * box.cx + (x - slogan.left)] = true;
        }
    });
    EXPECT_GT(holes, 300) << "the characters do not show what lies behind the window";
    EXPECT_EQ(elsewhere, 0) << "the rest of the window must stay opaque";
    EXPECT_EQ(greenish, 0) << "green shows around the characters";

    // The holes have the carried calligraphy's shapes, not those of another face standing in.
    double off_carried = 1, off_other = 0;
    {
        const CarriedCalligraphy carried;
        ASSERT_TRUE(carried) << "the carried calligraphy can't be loaded here";
        off_carried = mismatch(hole_mask, slogan_glyphs(L"草檀斋Calimor字体", 56, box));
        off_other = mismatch(hole_mask, slogan_glyphs(L"WenQuanYi Zen Hei", 56, box));
    }
    EXPECT_LT(off_carried, 0.05) << "the slogan is not drawn in the carried face";
    EXPECT_GT(off_other, 0.3) << "the masks can't tell two faces apart";

    SetWindowPos(main_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    click(button, {b.right / 2, b.bottom / 2});
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(component(main_, kSlogan)); }, 5s));
    pump(500ms);
    const Shot hidden(window);
    int still = 0;
    hidden.each([&](int, int, COLORREF c) { still += c == kBehind; });
    EXPECT_EQ(still, 0) << "the slogan's holes stayed after it was hidden";
}

}  // namespace
}  // namespace e2e
