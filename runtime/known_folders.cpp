// The system's folders by their known-folder ids.
#include <shlobj.h>
#include <windows.h>

#include <memory>

#include "runtime/runtime.h"

namespace rt {
namespace {

std::wstring shell_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owner(path, CoTaskMemFree);
    if (FAILED(result) || !path) return {};
    std::wstring folder = path;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

// A 32-bit program on a 64-bit system is told the 32-bit Program Files for FOLDERID_ProgramFiles
// and may not ask for FOLDERID_ProgramFilesX64; Windows gives every process the 64-bit one in
// ProgramW6432 (and on a 32-bit system sets none).
std::wstring native_program_files() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ProgramW6432", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        std::wstring folder(buffer, n);
        while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
        return folder;
    }
    return shell_folder(FOLDERID_ProgramFiles);
}

}  // namespace

std::wstring known_folder(KnownFolder folder) {
    switch (folder) {
        case KnownFolder::ProgramFiles: return native_program_files();
        case KnownFolder::ProgramFilesX86: return shell_folder(FOLDERID_ProgramFilesX86);
        case KnownFolder::ProgramData: return shell_folder(FOLDERID_ProgramData);
        case KnownFolder::Windows: return shell_folder(FOLDERID_Windows);
        case KnownFolder::LocalAppData: return shell_folder(FOLDERID_LocalAppData);
    }
    return {};
}

}  // namespace rt
