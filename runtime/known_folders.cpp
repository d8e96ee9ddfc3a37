// The system's folders by their known-folder ids.
#include <windows.h>
// shlobj.h needs windows.h first.
#include <shlobj.h>

#include <memory>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

// Shell32 and ole32 are loaded at the first question, not at every start: only the patch asks.
using GetKnownFolderPath = HRESULT(WINAPI*)(REFKNOWNFOLDERID, DWORD, HANDLE, PWSTR*);
using FreeTaskMemory = void(WINAPI*)(void*);

std::wstring without_final_separator(std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    return folder;
}

std::wstring shell_folder(const KNOWNFOLDERID& id) {
    static const auto get = detail::exported<GetKnownFolderPath>(
        detail::system_library(L"shell32.dll"), "SHGetKnownFolderPath");
    static const auto free =
        detail::exported<FreeTaskMemory>(detail::system_library(L"ole32.dll"), "CoTaskMemFree");
    if (!get || !free) return {};
    PWSTR path = nullptr;
    const HRESULT result = get(id, KF_FLAG_DONT_VERIFY, nullptr, &path);
    const std::unique_ptr<wchar_t, FreeTaskMemory> owner(path, free);
    if (FAILED(result) || !path) return {};
    return without_final_separator(path);
}

// A 32-bit program on a 64-bit system is told the 32-bit Program Files for FOLDERID_ProgramFiles
// and may not ask for FOLDERID_ProgramFilesX64; Windows gives every process the 64-bit one in
// ProgramW6432 (and on a 32-bit system sets none).
std::wstring native_program_files() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"ProgramW6432", buffer, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return without_final_separator(std::wstring(buffer, n));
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
