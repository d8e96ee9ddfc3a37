// What the benchmark programs share: finding the trainer's window and reading the sound captures.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cwchar>
#include <string>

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
