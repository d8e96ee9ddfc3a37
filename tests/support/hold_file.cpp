// Holds a file as another program (the game, an editor) would, until it is ended:
//   hold_file.exe alone|locked|reading <path> <event>
// alone: open for reading and writing, shared with nobody; locked: open and shared, every byte
// locked; reading: open for reading, shared for reading only. The named event is set once the
// file is held. Exit code 2: the file could not be held.
#include <windows.h>

#include <string_view>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    const std::wstring_view how = argv[1];
    DWORD access = GENERIC_READ | GENERIC_WRITE;
    DWORD share = 0;
    if (how == L"locked") share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    if (how == L"reading") {
        access = GENERIC_READ;
        share = FILE_SHARE_READ;
    }
    HANDLE file = CreateFileW(argv[2], access, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    OVERLAPPED whole{};
    if (how == L"locked" && !LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY,
                                        0, MAXDWORD, MAXDWORD, &whole)) {
        return 2;
    }
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3]);
    if (!ready || !SetEvent(ready)) return 2;
    Sleep(INFINITE);
    return 0;
}
