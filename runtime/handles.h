// Owners of Windows' handles inside the runtime: each releases what it holds exactly once.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace rt::detail {

struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
// A kernel object (event, thread, mutex, file). Empty is null: a file opened as
// INVALID_HANDLE_VALUE must be stored as null.
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// A listing of FindFirstFileExW. A failed one is INVALID_HANDLE_VALUE, not null: the owner
// counts both as no listing, which it never closes.
class FindHandle {
  public:
    explicit FindHandle(HANDLE h) : h_(h) {}
    ~FindHandle() {
        if (*this) FindClose(h_);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }

  private:
    HANDLE h_;
};

struct WinEventUnhooker {
    void operator()(HWINEVENTHOOK hook) const { UnhookWinEvent(hook); }
};
// A hook of SetWinEventHook.
using WinEventHook = std::unique_ptr<std::remove_pointer_t<HWINEVENTHOOK>, WinEventUnhooker>;

struct WaitUnregisterer {
    // Waits for a callback under way to return.
    void operator()(HANDLE wait) const { UnregisterWaitEx(wait, INVALID_HANDLE_VALUE); }
};
// A wait of RegisterWaitForSingleObject.
using RegisteredWait = std::unique_ptr<void, WaitUnregisterer>;

struct ViewUnmapper {
    void operator()(const void* view) const { UnmapViewOfFile(view); }
};
// A view of MapViewOfFile.
using MappedView = std::unique_ptr<const void, ViewUnmapper>;

struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
// A font, bitmap, region or other GDI object made by this runtime, e.g. GdiObject<HFONT>.
template <class H>
using GdiObject = std::unique_ptr<std::remove_pointer_t<H>, GdiObjectDeleter>;

struct IconDestroyer {
    void operator()(HICON icon) const { DestroyIcon(icon); }
};
// An icon of LoadImage made for this process alone (not LR_SHARED).
using Icon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDestroyer>;

struct DcDeleter {
    void operator()(HDC dc) const { DeleteDC(dc); }
};
// A device context of CreateCompatibleDC.
using MemoryDc = std::unique_ptr<std::remove_pointer_t<HDC>, DcDeleter>;

// A COM interface pointer, released once.
template <class T>
class Com {
  public:
    Com() = default;
    Com(const Com&) = delete;
    Com& operator=(const Com&) = delete;
    ~Com() {
        if (p_) p_->Release();
    }
    // For the creating call's out parameter; only while empty.
    T** put() { return &p_; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

  private:
    T* p_ = nullptr;
};

// An object selected into a device context for the life of the scope; the one it replaced is put
// back, so that the object can be deleted afterwards.
class Selection {
  public:
    Selection(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
    ~Selection() { SelectObject(dc_, old_); }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;

  private:
    HDC dc_;
    HGDIOBJ old_;
};

// A DC that a window lends (GetDC, GetWindowDC, GetDCEx), given back at the end of the scope.
// An object selected into it goes through a Selection made after it, so that the selection is
// undone first: a DC given back is no longer ours to change, and an object still selected there
// can't be deleted.
class WindowDc {
  public:
    // The client area's DC; of the whole screen with a null window.
    static WindowDc client(HWND hwnd) { return WindowDc(hwnd, GetDC(hwnd)); }
    // The whole window's, frame included.
    static WindowDc window(HWND hwnd) { return WindowDc(hwnd, GetWindowDC(hwnd)); }
    // GetDCEx. With DCX_INTERSECTRGN or DCX_EXCLUDERGN the DC takes the region and deletes it
    // when given back; where no DC is given, the region is deleted here.
    static WindowDc ex(HWND hwnd, HRGN region, DWORD flags) {
        HDC dc = GetDCEx(hwnd, region, flags);
        if (!dc && region && (flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN))) DeleteObject(region);
        return WindowDc(hwnd, dc);
    }

    // No DC: nothing to draw on.
    WindowDc() = default;
    // Returned from the functions above as made, never moved: only one owner gives it back.
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    ~WindowDc() {
        if (dc_) ReleaseDC(hwnd_, dc_);
    }

    HDC get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

  private:
    WindowDc(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) {}
    HWND hwnd_ = nullptr;
    HDC dc_ = nullptr;
};

// BeginPaint to EndPaint of one WM_PAINT.
class PaintScope {
  public:
    explicit PaintScope(HWND hwnd) : hwnd_(hwnd), dc_(BeginPaint(hwnd, &ps_)) {}
    ~PaintScope() { EndPaint(hwnd_, &ps_); }
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
    HDC dc() const { return dc_; }

  private:
    HWND hwnd_;
    PAINTSTRUCT ps_{};
    HDC dc_;
};

}  // namespace rt::detail
