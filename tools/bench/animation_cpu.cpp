// CPU benchmark: the trainer's processor time while the preview animation plays.
//   animation_cpu.exe [seconds]
// Starts vctrainer.exe, lets it idle on its first page, then selects the page "效果预览" with a
// real click and lets the animation play, each for the given wall time (default 10 s). It prints
// the trainer's user + kernel time per phase as a percentage of one core. Wine does not report
// another process's times, so there it also prints "phase <name>" lines at each phase's start
// and end, from which animation_cpu.sh reads the Linux process's times.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "trainer.h"

namespace {

constexpr int kTabsId = 10;

double cpu_seconds(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) return 0;
    auto secs = [](const FILETIME& f) {
        return (static_cast<unsigned long long>(f.dwHighDateTime) << 32 | f.dwLowDateTime) / 1e7;
    };
    return secs(kernel) + secs(user);
}

double measure(HANDLE process, const char* phase, double seconds) {
    std::printf("phase %s\n", phase);
    std::fflush(stdout);
    const double before = cpu_seconds(process);
    const auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    std::printf("phase end %.3f\n", wall);
    std::fflush(stdout);
    return 100.0 * (cpu_seconds(process) - before) / wall;
}

// The tab's rectangle lives in the trainer's memory: ask for it through a buffer there.
RECT tab_rect(HWND tab, DWORD pid, int index) {
    RECT r{};
    HANDLE p = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!p) return r;
    void* remote = VirtualAllocEx(p, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
    if (remote) {
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(p, remote, &r, sizeof r, nullptr);
        VirtualFreeEx(p, remote, 0, MEM_RELEASE);
    }
    CloseHandle(p);
    return r;
}

void click(HWND hwnd, POINT p) {
    ClientToScreen(hwnd, &p);
    INPUT in[3] = {};
    const LONG x = static_cast<LONG>(p.x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    const LONG y = static_cast<LONG>(p.y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    const DWORD flags[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dx = x;
        in[i].mi.dy = y;
        in[i].mi.dwFlags = flags[i] | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    SendInput(3, in, sizeof in[0]);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    bench::Trainer trainer = bench::start_trainer();
    const HANDLE process = trainer.pi.hProcess;
    HWND tab = GetDlgItem(trainer.hwnd, kTabsId);
    if (!tab) {
        std::fprintf(stderr, "the trainer's window has no tabs (id %d)\n", kTabsId);
        TerminateProcess(process, 1);
        return 1;
    }
    Sleep(1000);
    const double idle = measure(process, "idle", seconds);

    const RECT r = tab_rect(tab, trainer.pi.dwProcessId, 1);
    click(tab, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    for (int i = 0; i < 500 && SendMessageW(tab, TCM_GETCURSEL, 0, 0) != 1; ++i) Sleep(10);
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) != 1) {
        std::fprintf(stderr, "the preview page was not selected\n");
        TerminateProcess(process, 1);
        return 1;
    }
    Sleep(1000);  // past the first decode
    const double playing = measure(process, "playing", seconds);

    std::printf(
        "GetProcessTimes, %% of one core over %.0f s: idle on page 0 %.2f%%, "
        "animation playing %.2f%%\n",
        seconds, idle, playing);
    bench::close_trainer(trainer);
    return 0;
}
