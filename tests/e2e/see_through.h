// What the window's see-through holes are checked against: a backdrop of one colour under the
// window, and the calligraphy slogan as a face draws it.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

#include "harness.h"

namespace e2e {

using namespace std::chrono_literals;

// The backdrop's colour, which no pixel of the trainer's window has.
inline constexpr COLORREF kBehind = RGB(255, 0, 255);

// Lets this thread's windows paint and take their input.
inline void pump(std::chrono::milliseconds for_how_long) {
    const auto end = std::chrono::steady_clock::now() + for_how_long;
    do {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < end);
}

// A plain window of kBehind under every other window, seen through the trainer's holes. (Clicks
// through a hole are not checked: Wine routes injected mouse input by window rectangles, not by
// the colour key.)
class Backdrop {
  public:
    Backdrop() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = CreateSolidBrush(kBehind);
        wc.lpszClassName = L"E2eBackdrop";
        RegisterClassW(&wc);
        hwnd_ = CreateWindowExW(WS_EX_NOACTIVATE, wc.lpszClassName, L"backdrop", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowPos(hwnd_, HWND_BOTTOM, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        UpdateWindow(hwnd_);
        pump(300ms);
    }
    ~Backdrop() { DestroyWindow(hwnd_); }
    Backdrop(const Backdrop&) = delete;
    Backdrop& operator=(const Backdrop&) = delete;
    HWND hwnd() const { return hwnd_; }

  private:
    static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
        return DefWindowProcW(h, m, w, l);
    }
    HWND hwnd_ = nullptr;
};

// The trainer's carried calligraphy face, made available to this program for its life.
class CarriedCalligraphy {
  public:
    CarriedCalligraphy() : bytes_(embedded(L"CALIMOR_TTF")) {
        DWORD faces = 0;
        handle_ =
            AddFontMemResourceEx(bytes_.data(), static_cast<DWORD>(bytes_.size()), nullptr, &faces);
    }
    ~CarriedCalligraphy() {
        if (handle_) RemoveFontMemResourceEx(handle_);
    }
    CarriedCalligraphy(const CarriedCalligraphy&) = delete;
    CarriedCalligraphy& operator=(const CarriedCalligraphy&) = delete;
    explicit operator bool() const { return handle_ != nullptr; }

  private:
    std::vector<char> bytes_;
    HANDLE handle_ = nullptr;
};

// The slogan as the given face draws it at a character height of `pixels` into a box of the
// slogan's size: true where a glyph covers the pixel. Drawn as the trainer draws it, as a filled
// outline without smoothing.
inline std::vector<bool> slogan_glyphs(const wchar_t* face, int pixels, SIZE box) {
    LOGFONTW lf{};
    lf.lfHeight = -pixels;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, box.cx, box.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
    HGDIOBJ old_font = SelectObject(dc, font);
    RECT r{0, 0, box.cx, box.cy};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    BeginPath(dc);
    DrawTextW(dc, L"为人民服务", -1, &r, DT_WORDBREAK | DT_NOCLIP | DT_CENTER);
    EndPath(dc);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(dc, WINDING);
    FillPath(dc);
    std::vector<bool> covered(static_cast<std::size_t>(box.cx) * box.cy);
    for (int y = 0; y < box.cy; ++y) {
        for (int x = 0; x < box.cx; ++x) {
            covered[static_cast<std::size_t>(y) * box.cx + x] = GetPixel(dc, x, y) == RGB(0, 0, 0);
        }
    }
    SelectObject(dc, old_brush);
    SelectObject(dc, old_font);
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteObject(font);
    return covered;
}

// How far two masks differ: the pixels set in one only, over the pixels set in either.
inline double mismatch(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::size_t either = 0, one = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        either += a[i] || b[i];
        one += a[i] != b[i];
    }
    return either ? static_cast<double>(one) / either : 1.0;
}

}  // namespace e2e
