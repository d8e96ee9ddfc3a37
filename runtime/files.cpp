// File commands of the runtime, and the exe's embedded RCDATA resources (icon.cpp reads the icon).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/internal.h"
#include "runtime/path_root.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

using FileHandle = detail::UniqueHandle;

// The opened file, or an empty handle (with Windows' last error) when it can't be opened.
FileHandle open_file(const std::wstring& path, DWORD access, DWORD share, DWORD disposition) {
    HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    return FileHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

// WriteFile takes at most 4 GiB a call; write in bounded pieces.
bool write_all(HANDLE file, std::span<const std::byte> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD piece =
            static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, piece, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Sets or lifts the mark that has Windows delete the file when its last handle closes; the
// handle needs delete access. False where the file system can't mark it.
bool delete_on_close(HANDLE file, bool on) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = on ? TRUE : FALSE;
    return SetFileInformationByHandle(file, FileDispositionInfo, &disposition,
                                      sizeof disposition) != FALSE;
}

// Temporary names tried beside a file before giving up: "<name>.new", "<name>.new1", ...
constexpr int kTemporaryNames = 100;

// Who keeps the file from being deleted or replaced, asked as the move asks: an open for delete
// that shares everything, so that it shuts no other program out (the game or a scanner opening the
// file in that moment). Another program holding the file without sharing delete refuses it as a
// sharing violation; a protected file, as access denied.
enum class DeleteAccess { Granted, HeldByAnother, Denied };
DeleteAccess delete_access(const std::wstring& path) {
    const FileHandle probe = open_file(
        path, DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (probe) return DeleteAccess::Granted;
    return GetLastError() == ERROR_SHARING_VIOLATION ? DeleteAccess::HeldByAnother
                                                     : DeleteAccess::Denied;
}

// What a Windows error means to the user. Access to a folder in a file's place is denied, but
// running as administrator would not help there. Windows refuses to replace a file that another
// program holds open, even one that shares delete, or that holds a lock on it, and says only
// "access denied"; so does a protected file. After a refused replace (replacing), a file that may
// be deleted is one that another program holds; anywhere else access denied with delete granted
// is protection of another kind.
FileStatus status_of(DWORD error, const std::wstring& path, bool replacing = false) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return FileStatus::Missing;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return FileStatus::InUse;
        case ERROR_ACCESS_DENIED: {
            const DWORD attributes = GetFileAttributesW(path.c_str());
            const bool folder =
                attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
            if (folder) return FileStatus::Failed;
            switch (delete_access(path)) {
                case DeleteAccess::HeldByAnother: return FileStatus::InUse;
                case DeleteAccess::Granted:
                    return replacing ? FileStatus::InUse : FileStatus::Denied;
                case DeleteAccess::Denied: return FileStatus::Denied;
            }
            return FileStatus::Denied;
        }
        default: return FileStatus::Failed;
    }
}

// How long a file held by another program is waited for, and how often it is tried meanwhile.
// Virus scanners and the search indexer open a file that has just been written for a moment;
// trusted tools wait about as long for them (Go's toolchain retries such a rename for 2 s).
constexpr ULONGLONG kPatience = 2000;
constexpr ULONGLONG kRetryStep = 50;

// Waits until the tick count `until` while the window goes on answering: woken by each message,
// not polling. False, at once, when the window has been closed.
bool wait_answering(ULONGLONG until) {
    while (process_events()) {
        const ULONGLONG now = GetTickCount64();
        if (now >= until) return true;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(until - now), QS_ALLINPUT,
                                    MWMO_INPUTAVAILABLE);
    }
    return false;
}

// The attempt's outcome, tried again while another program holds the file, for up to
// kPatience: InUse when the hold lasts longer, or when the window is closed meanwhile.
template <class Attempt>
FileStatus patiently(Attempt attempt) {
    const ULONGLONG give_up = GetTickCount64() + kPatience;
    while (true) {
        const FileStatus status = attempt();
        const ULONGLONG now = GetTickCount64();
        if (status != FileStatus::InUse || now >= give_up ||
            !wait_answering(std::min(now + kRetryStep, give_up))) {
            return status;
        }
    }
}

// A creation failed because the name is taken (by a file, or by a folder, which some systems
// report as access denied).
bool name_taken(DWORD error, const std::wstring& path) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
           (error == ERROR_ACCESS_DENIED &&
            GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES);
}

// The whole file, or why not.
FileStatus read_once(const std::wstring& name, std::string& bytes, std::size_t limit) {
    bytes.clear();
    const FileHandle file = open_file(
        name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) return status_of(GetLastError(), name);
    LARGE_INTEGER size{};
    // Refused rather than held in memory: larger than anything the caller reads.
    if (!GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > limit) {
        return FileStatus::Failed;
    }
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    if (bytes.empty()) return FileStatus::Done;
    DWORD got = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
        // A file that another program has locked opens, and fails here.
        const DWORD error = GetLastError();
        bytes.clear();
        return status_of(error, name);
    }
    if (got != bytes.size()) {
        bytes.clear();
        return FileStatus::Failed;
    }
    return FileStatus::Done;
}

// Writes the bytes to a file of a new name beside target and moves it to target's name with
// the given flags: target then holds them whole, or is left as it was.
FileStatus put_beside(const std::wstring& target, std::span<const std::byte> bytes,
                      DWORD move_flags) {
    // Beside the file, so that the move is a rename within one volume; under a name that no
    // file has, so that no file of the user's is ever written over or deleted. Shared only with a
    // move or a removal until it has taken the old file's place: no other program (a scanner
    // that opens each new file) can open it meanwhile, so none can keep it from moving or, where
    // the replace fails, from going.
    std::wstring beside;
    FileHandle file;
    for (int n = 0; !file; ++n) {
        if (n == kTemporaryNames) return FileStatus::Failed;
        beside = target + L".new" + (n == 0 ? std::wstring() : std::to_wstring(n));
        file = open_file(beside, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, CREATE_NEW);
        const DWORD error = GetLastError();
        if (!file && !name_taken(error, beside)) return status_of(error, beside);
    }
    // Marked for deletion from its creation: Windows itself removes it when the handle closes,
    // also when the process is ended before the move (Task Manager, a log-off, a crash). Where a
    // file system can't mark it, a failed write or move removes it by name (below); a process
    // ended before that leaves it.
    bool marked = delete_on_close(file.get(), true);
    // On disk before it takes the old file's place, so a crash can't leave a short file.
    FileStatus result = write_all(file.get(), bytes) && FlushFileBuffers(file.get())
                            ? FileStatus::Done
                            : FileStatus::Failed;
    if (result == FileStatus::Done) {
        result = patiently([&] {
            // The mark is lifted for the move alone. It must be off before the move: Wine moves
            // a marked file all the same, and the mark goes with it, so the definition file
            // itself would be deleted when the handle closes.
            if (marked && !delete_on_close(file.get(), false)) return FileStatus::Failed;
            if (MoveFileExW(beside.c_str(), target.c_str(), move_flags)) {
                return FileStatus::Done;
            }
            const DWORD error = GetLastError();
            if (marked) marked = delete_on_close(file.get(), true);
            return status_of(error, target, true);
        });
    }
    // Unmarked, it is removed while still held: it goes when the handle closes, before anyone
    // else can open it.
    if (result != FileStatus::Done && !marked) DeleteFileW(beside.c_str());
    return result;
}

}  // namespace

bool write_file(std::wstring_view path, std::span<const std::byte> bytes) {
    if (path.empty()) return false;
    const FileHandle file = open_file(std::wstring(path), GENERIC_WRITE, 0, CREATE_ALWAYS);
    return file && write_all(file.get(), bytes);
}

bool file_holds(std::wstring_view path, std::span<const std::byte> bytes) {
    if (path.empty()) return false;
    const FileHandle file =
        open_file(std::wstring(path), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) != bytes.size()) {
        return false;
    }
    if (bytes.empty()) return true;
    // Compared in place: mapping the file spares a copy of megabytes on every start.
    const detail::UniqueHandle mapping(
        CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping) return false;
    const detail::MappedView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
    return view && std::memcmp(view.get(), bytes.data(), bytes.size()) == 0;
}

FileStatus read_file(std::wstring_view path, std::string& bytes, std::size_t limit) {
    const std::wstring name = detail::extended_path(path);
    return patiently([&] { return read_once(name, bytes, limit); });
}

FileStatus replace_file(std::wstring_view path, std::span<const std::byte> bytes) {
    if (path.empty()) return FileStatus::Missing;
    const std::wstring target = detail::extended_path(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return status_of(GetLastError(), target);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileStatus::Failed;
    // Moving over a read-only file must fail as it does on Windows, also where the file system
    // would allow it: the user has protected that file, and the mark is theirs to lift.
    if (attributes & FILE_ATTRIBUTE_READONLY) return FileStatus::ReadOnly;

    return put_beside(target, bytes, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

FileStatus create_file(std::wstring_view path, std::span<const std::byte> bytes) {
    if (path.empty()) return FileStatus::Missing;
    const std::wstring target = detail::extended_path(path);
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) return FileStatus::Failed;
    // The folders on the way that are missing, made from the top down and, where the file can't
    // be made, removed again from the bottom up: nothing of this call's is left.
    std::vector<std::wstring> made;
    const auto unmake = [&] {
        for (auto folder = made.rbegin(); folder != made.rend(); ++folder) {
            RemoveDirectoryW(folder->c_str());
        }
    };
    // Below the drive or the share, which exist or can't be made.
    const std::size_t root = detail::path_root_size(target);
    if (root == 0) return FileStatus::Failed;
    for (std::size_t i = target.find(L'\\', root); i != std::wstring::npos;
         i = target.find(L'\\', i + 1)) {
        const std::wstring folder = target.substr(0, i);
        if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        if (!CreateDirectoryW(folder.c_str(), nullptr)) {
            const DWORD error = GetLastError();
            unmake();
            return status_of(error, folder);
        }
        made.push_back(folder);
    }
    const FileStatus result = put_beside(target, bytes, MOVEFILE_WRITE_THROUGH);
    if (result != FileStatus::Done) unmake();
    return result;
}

std::span<const std::byte> resource_bytes(const wchar_t* name) {
    HMODULE self = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(self, name, MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return {};
    HGLOBAL loaded = LoadResource(self, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data) return {};
    return {static_cast<const std::byte*>(data), SizeofResource(self, found)};
}

}  // namespace rt
