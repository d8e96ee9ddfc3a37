// Start-up benchmark: time from starting a program until its window is visible, for the trainer
// and the least window program beside it, alternating in one run so both see the same machine.
//   startup_bench.exe [rounds] [program.exe ...]
// Without programs: vctrainer.exe, then least_window.exe (the floor). Further programs (build
// variants of the trainer, say) are timed in the same rounds and compared with the floor.
// Programs are looked up beside this exe unless given with a path. Each program is started once
// untimed first; every round then starts each program once, beginning with a different one in
// turn, so no program is always the first after a pause.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "trainer.h"

namespace {

struct Program {
    std::wstring path;
    std::wstring name;
    std::vector<double> ms;
    SIZE window{};
};

Program program(const std::wstring& arg) {
    Program p;
    p.path = arg.find_first_of(L"\\/:") == std::wstring::npos ? bench::own_dir() + arg : arg;
    p.name = p.path.substr(p.path.find_last_of(L"\\/") + 1);
    return p;
}

// Milliseconds until the program's window was visible; negative when it never was.
double start_once(Program& p) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::wstring cmd = L"\"" + p.path + L"\"";
    auto start = std::chrono::steady_clock::now();
    // Wine now and then refuses a start on a busy machine (error 1359); a later one goes through.
    for (int tries = 1; !CreateProcessW(p.path.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &si, &pi);
         ++tries) {
        std::fprintf(stderr, "cannot start %ls (%lu)\n", p.path.c_str(), GetLastError());
        if (tries == 3) std::exit(1);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        start = std::chrono::steady_clock::now();
    }
    HWND hwnd = nullptr;
    while (!hwnd && WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT) {
        hwnd = bench::trainer_window(pi.dwProcessId);
    }
    const auto end = std::chrono::steady_clock::now();
    if (hwnd) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        p.window = {r.right - r.left, r.bottom - r.top};
        PostMessageW(hwnd, WM_CLOSE, 0, 0);
    }
    if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // Let the previous copy's hotkeys go before the next one registers its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return hwnd ? std::chrono::duration<double, std::milli>(end - start).count() : -1;
}

// The bench is built for both exes and runs beside the trainer of its own build; the goal is the
// x64 exe's (the x86 figure is emulation's, for the record).
constexpr const char* kArch = sizeof(void*) == 8 ? "x64" : "x86";

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 20;
    std::vector<Program> programs;
    for (int i = 2; i < argc; ++i) programs.push_back(program(argv[i]));
    if (programs.empty()) programs = {program(L"vctrainer.exe"), program(L"least_window.exe")};

    for (auto& p : programs) {
        if (start_once(p) < 0) {
            std::fprintf(stderr, "%ls showed no window\n", p.name.c_str());
            return 1;
        }
    }
    const std::size_t n = programs.size();
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            Program& p = programs[(static_cast<std::size_t>(round) + k) % n];
            const double ms = start_once(p);
            if (ms < 0) {
                std::fprintf(stderr, "%ls showed no window\n", p.name.c_str());
                return 1;
            }
            p.ms.push_back(ms);
        }
    }

    for (const auto& p : programs) {
        std::vector<double> ms = p.ms;
        std::sort(ms.begin(), ms.end());
        std::printf(
            "%-24ls %s start-up to visible window, %d runs: min %.1f ms, median %.1f ms, "
            "max %.1f ms\n",
            p.name.c_str(), kArch, rounds, ms.front(), median(ms), ms.back());
    }
    if (n < 2) return 0;
    const Program& floor = programs[1];
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 1) continue;
        const Program& p = programs[i];
        std::vector<double> paired;
        for (int r = 0; r < rounds; ++r) paired.push_back(p.ms[r] / floor.ms[r]);
        std::sort(paired.begin(), paired.end());
        std::printf(
            "%-24ls / %ls: %.2fx the floor (ratio of medians; rounds' ratios %.2f to "
            "%.2f, median %.2f)%s\n",
            p.name.c_str(), floor.name.c_str(), median(p.ms) / median(floor.ms), paired.front(),
            paired.back(), median(paired), i == 0 && sizeof(void*) == 8 ? "; goal <= 1.30x" : "");
        if (p.window.cx != floor.window.cx || p.window.cy != floor.window.cy) {
            std::printf("  note: window %ldx%ld, the floor's %ldx%ld\n", p.window.cx, p.window.cy,
                        floor.window.cx, floor.window.cy);
        }
    }
    return 0;
}
