// Voice prompt benchmark: how long a Shift+Z holds the trainer's GUI thread, how fast the GUI
// answers while prompts play, how soon sound reaches the device, and how long closing takes.
//   voice_bench.exe [presses]
// With ALSA_CONFIG_PATH pointing at the tests' recording device (tools/bench/run.sh does so when
// it exists), the time to the first recorded sample is measured too.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "trainer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kShiftZ = 33013;  // the id of the thirteenth hotkey slot

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const char* what, std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    std::printf("%-52s n=%3zu  min %8.3f  median %8.3f  max %8.3f ms\n", what, v.size(), v.front(),
                v[v.size() / 2], v.back());
}

// One synchronous round trip through the GUI thread's message handling.
double round_trip(HWND w, UINT msg, WPARAM wp) {
    const auto t = Clock::now();
    DWORD_PTR r = 0;
    SendMessageTimeoutW(w, msg, wp, 0, SMTO_NORMAL, 10000, &r);
    return ms_since(t);
}

bench::Trainer start() {
    bench::Trainer t = bench::start_trainer();
    Sleep(500);
    return t;
}

double close(bench::Trainer& t) {
    const auto c = Clock::now();
    bench::close_trainer(t);
    const double took = ms_since(c);
    Sleep(300);  // the hotkeys go with the process
    return took;
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    wchar_t conf[512] = {};
    const bool device = GetEnvironmentVariableW(L"ALSA_CONFIG_PATH", conf, 512) > 0;
    const std::wstring capture = bench::own_dir() + L"voice-capture\\";
    std::printf("voice prompt, %d presses, %s\n", presses,
                device ? "recording sound device" : "no sound device");

    bench::Trainer quiet = start();
    std::printf("%-52s %8.1f ms\n", "closing with no prompt played, to process end", close(quiet));

    bench::Trainer t = start();
    std::vector<double> idle, press, busy, first_sound;
    for (int i = 0; i < 200; ++i) idle.push_back(round_trip(t.hwnd, WM_NULL, 0));
    report("GUI round trip, idle", idle);

    for (int i = 0; i < presses; ++i) {
        if (device) bench::clear_captures(capture);
        const auto pressed = Clock::now();
        press.push_back(round_trip(t.hwnd, WM_HOTKEY, kShiftZ));
        if (device) {
            while (bench::captured_bytes(capture) == 0 && ms_since(pressed) < 10000) Sleep(1);
            first_sound.push_back(ms_since(pressed));
        }
        Sleep(200);
    }
    report("Shift+Z handling on the GUI thread", press);
    report("Shift+Z to the first recorded sample", first_sound);

    const auto start_busy = Clock::now();
    while (ms_since(start_busy) < 3000) {
        busy.push_back(round_trip(t.hwnd, WM_NULL, 0));
        Sleep(5);
    }
    char what[64];
    std::snprintf(what, sizeof what, "GUI round trip, %d prompts playing", presses);
    report(what, busy);
    std::printf("%-52s %8.1f ms\n", "closing with the prompts playing, to process end", close(t));
    return 0;
}
