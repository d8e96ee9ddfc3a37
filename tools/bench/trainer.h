// What the benchmark programs share: starting the trainer beside them, finding its window, and
// reading the sound captures.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "own_folder.h"

namespace bench {

inline constexpr wchar_t kTrainerTitle[] = L"Kestad 侠盗车手罪恶都市外挂";

struct FindTrainer {
    DWORD pid;
    HWND hwnd;
};

// Named rather than a lambda: the 32-bit build needs its CALLBACK calling convention.
inline BOOL CALLBACK find_trainer(HWND hwnd, LPARAM lp) {
    auto* f = reinterpret_cast<FindTrainer*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t title[128] = {};
    GetWindowTextW(hwnd, title, 128);
    if (owner == f->pid && IsWindowVisible(hwnd) && std::wcscmp(title, kTrainerTitle) == 0) {
        f->hwnd = hwnd;
        return FALSE;
    }
    return TRUE;
}

// The visible main window of the trainer process pid, or nullptr while there is none.
inline HWND trainer_window(DWORD pid) {
    FindTrainer f{pid, nullptr};
    EnumWindows(find_trainer, reinterpret_cast<LPARAM>(&f));
    return f.hwnd;
}

// The folder of this program's exe, with a trailing backslash: the trainer and the sound
// captures are beside it.
inline std::wstring own_dir() {
    return own_folder();
}

struct Trainer {
    PROCESS_INFORMATION pi{};
    HWND hwnd = nullptr;
};

// Starts the vctrainer.exe beside this program and returns once its window is visible. Without
// the window there is nothing to measure: a start that fails, a trainer that ends first, or a
// window that takes more than 20 s end this program with exit code 1, saying which.
inline Trainer start_trainer() {
    Trainer t;
    const std::wstring exe = own_dir() + L"vctrainer.exe";
    std::wstring cmd = L"\"" + exe + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &t.pi)) {
        std::fprintf(stderr, "cannot start vctrainer.exe (%lu)\n", GetLastError());
        std::exit(1);
    }
    const ULONGLONG deadline = GetTickCount64() + 20000;
    while (!(t.hwnd = trainer_window(t.pi.dwProcessId)) && GetTickCount64() < deadline) {
        if (WaitForSingleObject(t.pi.hProcess, 5) == WAIT_OBJECT_0) {
            DWORD code = 0;
            GetExitCodeProcess(t.pi.hProcess, &code);
            std::fprintf(stderr, "vctrainer.exe ended (exit code %lu) before its window appeared\n",
                         code);
            std::exit(1);
        }
    }
    if (!t.hwnd) {
        std::fprintf(stderr, "the trainer's window did not appear within 20 s\n");
        TerminateProcess(t.pi.hProcess, 1);
        std::exit(1);
    }
    return t;
}

// Closes the trainer as its close box does and waits for the process to end (ends it after 20 s).
inline void close_trainer(Trainer& t) {
    PostMessageW(t.hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (WaitForSingleObject(t.pi.hProcess, 20000) != WAIT_OBJECT_0) {
        TerminateProcess(t.pi.hProcess, 1);
    }
    CloseHandle(t.pi.hThread);
    CloseHandle(t.pi.hProcess);
}

// Calls f(its find data) for every stream the recording sound device wrote into dir.
template <class F>
void for_each_capture(const std::wstring& dir, F f) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"stream-*.raw").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        f(fd);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}

inline std::size_t captured_bytes(const std::wstring& dir) {
    std::size_t n = 0;
    for_each_capture(dir, [&](const WIN32_FIND_DATAW& fd) { n += fd.nFileSizeLow; });
    return n;
}

inline int captured_streams(const std::wstring& dir) {
    int n = 0;
    for_each_capture(dir, [&](const WIN32_FIND_DATAW&) { ++n; });
    return n;
}

inline void clear_captures(const std::wstring& dir) {
    for_each_capture(
        dir, [&](const WIN32_FIND_DATAW& fd) { DeleteFileW((dir + fd.cFileName).c_str()); });
}

}  // namespace bench
