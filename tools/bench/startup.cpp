// Start-up benchmark: time from starting vctrainer.exe until its window is visible, over runs.
//   startup_bench.exe [runs]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr wchar_t kTitle[] = L"Kestad 侠盗车手罪恶都市外挂";

struct Find {
    DWORD pid;
    HWND hwnd;
};

BOOL CALLBACK match(HWND hwnd, LPARAM lp) {
    auto* f = reinterpret_cast<Find*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    if (pid == f->pid && IsWindowVisible(hwnd) && std::wcscmp(title, kTitle) == 0) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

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
        Find f{pi.dwProcessId, nullptr};
        while (!f.hwnd && WaitForSingleObject(pi.hProcess, 1) == WAIT_TIMEOUT) {
            EnumWindows(match, reinterpret_cast<LPARAM>(&f));
        }
        const auto end = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        if (f.hwnd) PostMessageW(f.hwnd, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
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
