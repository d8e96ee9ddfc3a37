// The window's name as other programs ask for it: a task switcher, a script that finds the window
// by its title, a screen reader. Every question gets the name, from the window's first moment
// and while its title bar is painted again and again.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// The runtime's class of the main window: the window is found by it before it has its title.
constexpr wchar_t kMainClass[] = L"VcTrainerMain";
constexpr int kQuestions = 1000;
// The questions go on until the bar has gone through each change this many times at least.
constexpr int kRoundsOfChanges = 20;
// Under qemu (the x86 exe) the trainer's start-up keeps its thread busy for seconds before the
// window first reads its messages; a question sent then is answered after that.
constexpr UINT kAnswerMs = sizeof(void*) == 4 ? 60000 : 10000;

double now_ms() {
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    return static_cast<double>(now.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

// What a question got: the text, or a length written as text; nothing where the window gave no
// answer in time.
struct Reply {
    bool answered = false;
    DWORD error = 0;
    std::wstring text;
};

Reply sent(HWND hwnd, UINT msg, WPARAM wparam, wchar_t* buffer) {
    DWORD_PTR result = 0;
    Reply r;
    r.answered = SendMessageTimeoutW(hwnd, msg, wparam, reinterpret_cast<LPARAM>(buffer),
                                     SMTO_NORMAL, kAnswerMs, &result) != 0;
    r.error = r.answered ? 0 : GetLastError();
    if (buffer) {
        r.text.assign(buffer, r.answered ? std::min<std::size_t>(result, wparam) : 0);
    } else {
        r.text = std::to_wstring(result);
    }
    return r;
}

// The four ways to ask: the two calls, which Wine answers for another process from what its
// server keeps, and the two messages, which the window itself answers when it next reads its
// messages. The calls come first: a round's first questions meet the window's first moment.
struct Way {
    const char* name;
    bool length;
    Reply (*ask)(HWND);
};
const Way kWays[] = {
    {"GetWindowTextW", false,
     [](HWND h) {
         wchar_t buf[256] = {};
         Reply r;
         r.answered = true;
         r.text.assign(buf, static_cast<std::size_t>(GetWindowTextW(h, buf, 256)));
         return r;
     }},
    {"GetWindowTextLengthW", true,
     [](HWND h) {
         Reply r;
         r.answered = true;
         r.text = std::to_wstring(GetWindowTextLengthW(h));
         return r;
     }},
    {"WM_GETTEXT", false,
     [](HWND h) {
         wchar_t buf[256] = {};
         return sent(h, WM_GETTEXT, 256, buf);
     }},
    {"WM_GETTEXTLENGTH", true, [](HWND h) { return sent(h, WM_GETTEXTLENGTH, 0, nullptr); }},
};

// The questions asked and the wrong answers, each told with when and how it was asked.
class Tally {
  public:
    explicit Tally(double start) : start_(start) {}

    // `moment`: what the window was going through; `change`: the bar's last change, if any.
    void ask(HWND main, const Way& way, const char* moment, const char* change = nullptr) {
        const double at = now_ms();
        const Reply r = way.ask(main);
        ++asked_;
        const std::wstring want =
            way.length ? std::to_wstring(std::wcslen(kTrainerTitle)) : std::wstring(kTrainerTitle);
        if (r.answered && r.text == want) return;
        ++wrong_;
        std::ostringstream line;
        line << way.name << " " << moment;
        if (change) line << " (last change: " << change << ")";
        line << " at " << static_cast<long>(at - start_) << " ms, answered in "
             << static_cast<long>(now_ms() - at) << " ms: ";
        if (r.answered) {
            line << "\"" << utf8(r.text) << "\"";
        } else {
            line << "no answer, error " << r.error;
        }
        if (wrong_lines_.size() < 20) wrong_lines_.push_back(line.str());
    }

    int asked() const { return asked_; }
    int wrong() const { return wrong_; }
    std::string report() const {
        std::string out;
        for (const auto& l : wrong_lines_) out += "  " + l + "\n";
        return out;
    }

  private:
    double start_;
    int asked_ = 0;
    int wrong_ = 0;
    std::vector<std::string> wrong_lines_;
};

// The trainer's main window from the moment it exists, before it has shown or been titled on
// screen: looked for without a pause, so that the first questions meet its first moment.
HWND first_window_of(const Process& trainer) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (trainer.running() && std::chrono::steady_clock::now() < until) {
        const auto windows = trainer.windows_of_class(kMainClass);
        if (!windows.empty()) return windows.front();
        SwitchToThread();
    }
    return nullptr;
}

// What changes the title bar and has Wine paint it again, made from the test's process: the
// window activated and deactivated, its frame invalidated, its title and its icon set again.
struct Change {
    const char* name;
    void (*make)(HWND main, HWND game);
};
const Change kChanges[] = {
    {"activated", [](HWND main, HWND) { SetForegroundWindow(main); }},
    {"frame invalidated",
     [](HWND main, HWND) { RedrawWindow(main, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE); }},
    {"title set", [](HWND main, HWND) { SetWindowTextW(main, kTrainerTitle); }},
    {"deactivated", [](HWND, HWND game) { SetForegroundWindow(game); }},
    {"icon set",
     [](HWND main, HWND) {
         const LONG_PTR icon = GetClassLongPtrW(main, GCLP_HICONSM);
         if (icon) SendMessageW(main, WM_SETICON, ICON_SMALL, icon);
     }},
};

TEST(TheTitle, IsEveryAnswerFromTheWindowsFirstMomentAndWhileItsBarIsPainted) {
    const double start = now_ms();
    Process trainer(build_dir() + L"vctrainer.exe", L"");
    const HWND main = first_window_of(trainer);
    ASSERT_NE(main, nullptr) << "the trainer's window did not appear";
    Tally tally(start);

    // From the window's first moment until it shows, while its thread still sets it up: each
    // way once a round.
    while (!IsWindowVisible(main) && trainer.running()) {
        for (const Way& way : kWays) tally.ask(main, way, "before the window showed");
    }
    const int before_shown = tally.asked();
    ASSERT_TRUE(trainer.running()) << "the trainer ended";

    // While a second thread changes the bar again and again. Each change is followed by a
    // message round trip, so that the window has taken it (and painted) before the next one.
    StandinGame game;
    std::atomic<bool> done{false};
    std::atomic<int> changes{0};
    std::atomic<const char*> last_change{"none yet"};
    std::thread changer([&] {
        for (std::size_t i = 0; !done; ++i) {
            const Change& change = kChanges[i % std::size(kChanges)];
            change.make(main, game.hwnd());
            last_change = change.name;
            ++changes;
            DWORD_PTR ignored = 0;
            SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, kAnswerMs, &ignored);
        }
    });
    const auto enough = [&] {
        return tally.asked() >= kQuestions &&
               changes >= kRoundsOfChanges * static_cast<int>(std::size(kChanges));
    };
    const auto until = std::chrono::steady_clock::now() + (sizeof(void*) == 4 ? 180s : 60s);
    while (!enough() && trainer.running() && std::chrono::steady_clock::now() < until) {
        for (const Way& way : kWays) {
            tally.ask(main, way, "while the bar was painted", last_change.load());
        }
    }
    done = true;
    changer.join();

    std::printf("%d questions: %d before the window showed, %d during %d changes of its bar\n",
                tally.asked(), before_shown, tally.asked() - before_shown, changes.load());
    EXPECT_EQ(tally.wrong(), 0) << "wrong answers of " << tally.asked() << ":\n" << tally.report();
    EXPECT_TRUE(trainer.running()) << "the trainer ended";
    EXPECT_TRUE(enough()) << "the bar went through " << changes.load() << " changes, "
                          << tally.asked() << " questions";
}

}  // namespace
}  // namespace e2e
