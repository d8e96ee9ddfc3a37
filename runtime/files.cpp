// File commands of the runtime, and the one door to the resources embedded in the exe.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// The opened file, or an empty handle (with the system's last error) when it can't be opened.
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
    // In pieces, so that the first difference ends the reading.
    std::vector<std::byte> piece(std::min<std::size_t>(bytes.size(), 256 << 10));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD want = static_cast<DWORD>(std::min(piece.size(), bytes.size() - done));
        DWORD got = 0;
        if (!ReadFile(file.get(), piece.data(), want, &got, nullptr) || got != want ||
            std::memcmp(piece.data(), bytes.data() + done, want) != 0) {
            return false;
        }
        done += want;
    }
    return true;
}

bool remove_file(std::wstring_view path) {
    if (path.empty()) return false;
    return DeleteFileW(std::wstring(path).c_str()) != FALSE;
}

ReadStatus read_file(std::wstring_view path, std::string& bytes) {
    bytes.clear();
    const FileHandle file =
        open_file(detail::extended_path(path), GENERIC_READ,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    if (!file) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadStatus::Missing
                                                                              : ReadStatus::Failed;
    }
    LARGE_INTEGER size{};
    // Larger than any definition file; refuse rather than hold it all in memory.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > (64 << 20)) return ReadStatus::Failed;
    bytes.resize(static_cast<std::size_t>(size.QuadPart));
    DWORD got = 0;
    if (!bytes.empty() &&
        (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
         got != bytes.size())) {
        bytes.clear();
        return ReadStatus::Failed;
    }
    return ReadStatus::Read;
}

bool replace_file(std::wstring_view path, std::span<const std::byte> bytes) {
    if (path.empty()) return false;
    const std::wstring target = detail::extended_path(path);
    // Moving over a read-only file must fail as it does on Windows, also where the system
    // would allow it: the user has protected that file.
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        return false;
    }
    const std::wstring beside = target + L".new";
    bool written = false;
    {
        const FileHandle file = open_file(beside, GENERIC_WRITE, 0, CREATE_ALWAYS);
        if (!file) return false;
        // On disk before it takes the old file's place, so a crash can't leave a short file.
        written = write_all(file.get(), bytes) && FlushFileBuffers(file.get());
    }
    if (written && MoveFileExW(beside.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }
    DeleteFileW(beside.c_str());
    return false;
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
