// Helpers for end-to-end tests: start the real programs, press keys, read the stand-in's log.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "utf8.h"

namespace e2e {

using namespace std::chrono_literals;

inline constexpr wchar_t kTrainerTitle[] = L"Kestad 侠盗车手罪恶都市外挂";
// dwExtraInfo of every key the tests inject; the trainer's own keys carry 0.
inline constexpr ULONG_PTR kTestMark = 0x7E57;

// The harness's time limits. Each is a bound on one wait, well inside the test program's own
// (README, "Time limits", orders them with the scripts' and CTest's).
// A start of a program that Wine does not return from is given up after this, and tried again
// up to kStartTries times in all.
inline constexpr std::chrono::seconds kStartLimit = 60s;
inline constexpr int kStartTries = 3;
// The trainer's window appearing after its start.
inline constexpr std::chrono::seconds kWindowLimit = 20s;
// A message to a window of the program under test answered (other than for its text).
inline constexpr std::chrono::seconds kAnswerLimit = 20s;
// A window's text answered. Under qemu (the x86 exe) the trainer's first answer after its window
// shows took more than 5 s: its start-up was still busy.
inline constexpr std::chrono::seconds kTextAnswerLimit = sizeof(void*) == 4 ? 60s : 5s;
// A round trip (WM_NULL) to the trainer's window while a patch run waits for a held file.
inline constexpr std::chrono::seconds kRoundTripLimit = 10s;

// Folder of the running test program; the programs under test are built beside it.
std::wstring build_dir();

// How a process ended, or that it had not within the time waited for it; a failed check says it
// in words ("still running after 10 s"), not as STILL_ACTIVE's number.
struct Ending {
    bool ended = false;
    DWORD code = 0;  // the exit code, once ended
    std::chrono::milliseconds waited{};
    bool operator==(const Ending& other) const {
        return ended == other.ended && (!ended || code == other.code);
    }
};
// The ending a check expects: the process ended with this exit code.
inline Ending exited(DWORD code) {
    return {true, code, {}};
}
void PrintTo(const Ending& ending, std::ostream* out);

// A program this test started; ended (only this one) when the object goes.
class Process {
  public:
    Process(const std::wstring& exe, const std::wstring& args);
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD pid() const { return info_.dwProcessId; }
    bool running() const;
    // How it ended, waiting up to the timeout for it to end.
    Ending wait(std::chrono::milliseconds timeout);
    // The process's visible top-level window with this title, waiting for it to appear.
    HWND window(std::wstring_view title, std::chrono::milliseconds timeout = kWindowLimit) const;
    // Top-level windows of the process with this class name (e.g. "#32770", a message box).
    std::vector<HWND> windows_of_class(std::wstring_view cls) const;

  private:
    PROCESS_INFORMATION info_{};
};

std::unique_ptr<Process> start_trainer();
// An RCDATA resource of the trainer's exe (a face it carries, say); empty where it has none.
std::vector<char> embedded(const wchar_t* name);

struct KeyEvent {
    int vk;
    bool up;
    bool ctrl, shift, alt;
    unsigned long long extra;
};

// The stand-in game window, started with a unique title and given the focus.
class StandinGame {
  public:
    StandinGame();
    HWND hwnd() const { return hwnd_; }
    std::vector<KeyEvent> events() const;
    // Events not injected by the test itself, i.e. synthesised by the trainer.
    std::vector<KeyEvent> trainer_events() const;
    // Waits until the trainer has sent at least n events (or the timeout passes).
    std::vector<KeyEvent> wait_for_trainer_events(std::size_t n,
                                                  std::chrono::milliseconds timeout = 10s) const;
    void focus() const;

  private:
    std::wstring log_;
    std::unique_ptr<Process> process_;
    HWND hwnd_ = nullptr;
};

// Presses (down) or releases (up) keys as a user would, marked with kTestMark.
void key_down(WORD vk);
void key_up(WORD vk);
// Holds the modifiers, taps the key, releases the modifiers in reverse order.
void chord(std::initializer_list<WORD> modifiers, WORD vk);

// The letters of a sequence as the events a stream must hold: down then up per letter.
std::vector<std::pair<int, bool>> expected_events(std::string_view letters);
std::vector<std::pair<int, bool>> as_pairs(const std::vector<KeyEvent>& events);

// Polls cond every 20 ms until it holds or the timeout passes.
bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds timeout);

// Control ids of the main window's components: their positions in its template, from 1. Written
// down by hand; window_test checks each against the template's name at its position.
enum Id {
    kTankButton = 1,     // 按钮2
    kGroup4,             // 分组框4
    kStatus,             // 透明标签4
    kLabel3,             // 标签3
    kLabel2,             // 标签2
    kLabel1,             // 标签1
    kTimer2,             // 时钟2
    kPlaneButton,        // 按钮3
    kInstructionsLabel,  // 透明标签3
    kTabs,               // 选择夹1
    kPicture,            // 图片框1
    kButton1,            // 按钮1
    kSlogan,             // 为人民服务
    kAbout,              // 透明标签2
    kGroup3,             // 分组框3
    kGroup1,             // 分组框1
    kReceiver,           // 标签
    kTimer1,             // 时钟1
    kHelp,               // 透明标签1
};
inline constexpr int kComponentCount = kHelp;
// A component's name in the template ("按钮3"), in UTF-8, for the messages of a failed check.
const char* component_name(int id);

// For the messages of a failed check: a text in UTF-8 (gtest shows a wide string as \x escapes),
// and a COLORREF as the 0x00RRGGBB it stands for, in hex.
using support::utf8;
std::string hex_colour(COLORREF colour);

// The header of a 32-bit DIB of top-down rows, 0x00RRGGBB each.
inline BITMAPINFO top_down_dib(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// A component of another process's window by its control id.
HWND component(HWND main, int id);
// A window's text, asked as another program asks; where the window gives no answer, a text in
// parentheses that says so, which no window of the trainer has.
std::wstring text_of(HWND hwnd);
// Outer rectangle relative to the parent's client area.
RECT rect_in_parent(HWND hwnd);
// The client area in screen coordinates.
RECT client_on_screen(HWND hwnd);
// Tab control queries, made through memory in the tab control's own process.
RECT tab_item_rect(HWND tab, int index);
std::wstring tab_item_text(HWND tab, int index);
int tab_count(HWND tab);
// A left click at a point of a window's client area, as a user would make it.
void click(HWND hwnd, POINT client_point);
void click_tab(HWND tab, int index);
// The pixels of a screen rectangle as the user sees them: rows top down, 0x00RRGGBB each.
std::vector<std::uint32_t> screen_pixels(const RECT& r);
// Saves what the player sees of a screen rectangle as a BMP file (top-down, 32-bit), for a
// person or a reader outside Wine to look at.
void save_shot(const RECT& r, const std::wstring& path);
// Saves pixels as screen_pixels gives them (width x height, rows top down) as such a BMP file.
void save_bmp(const std::vector<std::uint32_t>& pixels, int width, int height,
              const std::wstring& path);
// The window's children, top of the stacking order first.
std::vector<HWND> children_top_first(HWND parent);

// What the recording sound device of the test run (set up by CTest through ALSA_CONFIG_PATH)
// captured: one file per stream opened on it. Earlier captures are removed on construction.
class SoundCapture {
  public:
    using Bytes = std::vector<char>;
    using Streams = std::map<std::wstring, Bytes>;

    SoundCapture();
    bool configured() const { return configured_; }
    // The streams captured so far that hold any bytes, by file name.
    Streams streams(bool empty_too = false) const;
    static std::size_t total(const Streams& streams);
    std::size_t captured_bytes() const { return total(streams()); }
    // Waits until at least n streams exist and nothing has been added for a while.
    Streams settled(std::size_t n, std::chrono::milliseconds timeout) const;

  private:
    std::wstring dir_;
    bool configured_ = false;
};

// A suite of tests that share one trainer, started before the first test and closed after the
// last: its tests look, and only its last one may change the window.
class OneTrainer : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

    HWND at(int id) const { return component(main_, id); }
    // A click on the page's tab, until the page is selected; then the pointer away from the
    // window, so that no tab or button is drawn hot.
    void select_page(int page);

    inline static Process* trainer_ = nullptr;
    inline static HWND main_ = nullptr;
};

// Writes a text as UTF-8, for a reader outside Wine.
void save_text(const std::wstring& text, const std::wstring& path);

}  // namespace e2e
