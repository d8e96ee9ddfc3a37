// The folder of the running program, where the build puts the programs a test or a benchmark
// starts beside it.
#pragma once

#include <windows.h>

#include <string>

// With its final separator.
inline std::wstring own_folder() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring p(path, n);
    return p.substr(0, p.find_last_of(L"\\/") + 1);
}
