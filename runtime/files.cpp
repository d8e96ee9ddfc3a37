// File commands of the runtime, and the one door to the resources embedded in the exe.
#include <windows.h>

#include <algorithm>
#include <memory>

#include "runtime/runtime.h"

namespace rt {
namespace {

struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

}  // namespace

bool write_file(std::wstring_view path, std::span<const std::byte> bytes) {
    if (path.empty()) return false;
    const std::wstring p(path);
    FileHandle file(CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.get() == INVALID_HANDLE_VALUE) {
        file.release();
        return false;
    }
    // WriteFile takes at most 4 GiB a call; write in bounded pieces.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.get(), bytes.data() + done, piece, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool remove_file(std::wstring_view path) {
    if (path.empty()) return false;
    return DeleteFileW(std::wstring(path).c_str()) != FALSE;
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
