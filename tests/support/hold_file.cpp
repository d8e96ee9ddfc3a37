// Holds a file as another program (the game, an editor, a virus scanner) would:
//   hold_file.exe alone|locked|reading|watch <path> <event>
// alone: open for reading and writing, shared with nobody; locked: open and shared, every byte
// locked; reading: open for reading, shared for reading only. The named event is set once the
// file is held, which lasts until the program is ended. Exit code 2: the file could not be held.
// watch: a reader that opens the file without sharing as soon as it appears, as a scanner opens a
// file just written. The event is set at its first try at the file there, whether it got it or
// not; what it gets, it holds until it is ended. Exit code 0: the file has gone again, never held.
#include <windows.h>

#include <string_view>

namespace {

HANDLE open_alone(const wchar_t* path) {
    return CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool signal(const wchar_t* event_name) {
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, event_name);
    return ready && SetEvent(ready);
}

// Tries the file every millisecond: a file that is only there for a moment is met all the same.
int watch(const wchar_t* path, const wchar_t* event_name) {
    bool tried = false;
    while (true) {
        HANDLE file = open_alone(path);
        const DWORD error = GetLastError();
        const bool there = file != INVALID_HANDLE_VALUE ||
                           (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND);
        if (there && !tried) {
            tried = true;
            if (!signal(event_name)) return 2;
        }
        if (file != INVALID_HANDLE_VALUE) Sleep(INFINITE);
        if (tried && !there) return 0;
        Sleep(1);
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) return 2;
    const std::wstring_view how = argv[1];
    if (how == L"watch") return watch(argv[2], argv[3]);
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
    if (!signal(argv[3])) return 2;
    Sleep(INFINITE);
    return 0;
}
