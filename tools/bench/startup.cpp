// Start-up benchmark: time from starting vctrainer.exe until its window is visible, over runs.
//   startup_bench.exe [runs]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "trainer.h"

namespace {}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring exe(self);
    exe = exe.substr(0, exe.find_last_of(L'\\') + 1) + L"vctrainer.exe";

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        std::wstring cmd = L"\"" + exe + L"\"";
        const auto start = std::chrono::steady_clock::now();
        if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &si, &pi)) {
            std::fprintf(stderr, "cannot start vctrainer.exe (%lu)\n", GetLastError());
            return 1;
        }
        HWND hwnd = nullptr;
        while (!hwnd && WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT) {
            hwnd = bench::trainer_window(pi.dwProcessId);
        }
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (hwnd) PostMessageW(hwnd, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0)
            TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        // Let the previous copy's hotkeys go before the next one registers its own.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    std::sort(ms.begin(), ms.end());
    std::printf("start-up to visible window, %d runs: min %.1f ms, median %.1f ms, max %.1f ms\n",
                runs, ms.front(), ms[ms.size() / 2], ms.back());
    return 0;
}
