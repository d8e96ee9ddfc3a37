// The floors of the cost benchmark: the least program showing a window like the trainer's, with a
// tab control of four pages.
//   least_tabs.exe                          idle: nothing else
//   least_tabs.exe <gif> <width> <height>   also plays the GIF's frames in a box of that size on
//                                           the first page, stretched (HALFTONE) at each frame,
//                                           woken once per frame by a GUI timer
// Decodes with WIC as the trainer does, keeping the decoded frames and nothing stretched.
#include <windows.h>
// commctrl.h, shellapi.h and wincodec.h need windows.h first.
#include <commctrl.h>
#include <shellapi.h>
#include <wincodec.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr wchar_t kTitle[] = L"least tabs";
constexpr int kWidth = 373;
constexpr int kHeight = 331;
constexpr UINT_PTR kFrameTimer = 1;

struct Film {
    UINT width = 0, height = 0;
    std::vector<std::vector<std::uint32_t>> frames;  // whole frames: the preview has no partial ones
    std::size_t current = 0;
    HWND box = nullptr;
};
Film g_film;

// Every frame as 32-bit pixels, or nothing.
void decode(const wchar_t* path) {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    IWICImagingFactory* factory = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    UINT count = 0;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, reinterpret_cast<void**>(&factory))) ||
        FAILED(factory->CreateDecoderFromFilename(path, nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrameCount(&count))) {
        count = 0;
    }
    for (UINT i = 0; i < count; ++i) {
        IWICBitmapFrameDecode* frame = nullptr;
        IWICFormatConverter* converter = nullptr;
        if (SUCCEEDED(decoder->GetFrame(i, &frame)) &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                            WICBitmapDitherTypeNone, nullptr, 0,
                                            WICBitmapPaletteTypeCustom)) &&
            SUCCEEDED(converter->GetSize(&g_film.width, &g_film.height))) {
            std::vector<std::uint32_t> pixels(static_cast<std::size_t>(g_film.width) *
                                              g_film.height);
            converter->CopyPixels(nullptr, g_film.width * 4,
                                  static_cast<UINT>(pixels.size() * 4),
                                  reinterpret_cast<BYTE*>(pixels.data()));
            g_film.frames.push_back(std::move(pixels));
        }
        if (converter) converter->Release();
        if (frame) frame->Release();
    }
    if (decoder) decoder->Release();
    if (factory) factory->Release();
}

LRESULT CALLBACK box_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case WM_TIMER:
            g_film.current = (g_film.current + 1) % g_film.frames.size();
            InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(hwnd, &ps);
            RECT r;
            GetClientRect(hwnd, &r);
            BITMAPINFO bi{};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = static_cast<LONG>(g_film.width);
            bi.bmiHeader.biHeight = -static_cast<LONG>(g_film.height);
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            SetStretchBltMode(dc, HALFTONE);
            SetBrushOrgEx(dc, 0, 0, nullptr);
            StretchDIBits(dc, 0, 0, r.right, r.bottom, 0, 0, static_cast<int>(g_film.width),
                          static_cast<int>(g_film.height),
                          g_film.frames[g_film.current].data(), &bi, DIB_RGB_COLORS, SRCCOPY);
            EndPaint(hwnd, &ps);
            return 0;
        }
        default: return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE inst, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argc > 3) decode(argv[1]);
    InitCommonControls();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpfnWndProc = window_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = L"LeastTabs";
    if (!RegisterClassExW(&wc)) return 1;
    wc.lpfnWndProc = box_proc;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = L"LeastBox";
    if (!RegisterClassExW(&wc)) return 1;
    HWND hwnd = CreateWindowExW(0, L"LeastTabs", kTitle,
                                WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
                                CW_USEDEFAULT, CW_USEDEFAULT, kWidth, kHeight, nullptr, nullptr,
                                inst, nullptr);
    if (!hwnd) return 1;
    RECT client;
    GetClientRect(hwnd, &client);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0,
                                0, client.right, client.bottom, hwnd, nullptr, inst, nullptr);
    const wchar_t* names[] = {L"one", L"two", L"three", L"four"};
    for (int i = 0; i < 4; ++i) {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(names[i]);
        SendMessageW(tabs, TCM_INSERTITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
    if (!g_film.frames.empty()) {
        const int w = _wtoi(argv[2]), h = _wtoi(argv[3]);
        // The box's size may outgrow the window at a large scale; it is the box that counts.
        SetWindowPos(hwnd, nullptr, 0, 0, w + 40, h + 80, SWP_NOMOVE | SWP_NOZORDER);
        GetClientRect(hwnd, &client);
        SetWindowPos(tabs, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
        g_film.box = CreateWindowExW(0, L"LeastBox", L"", WS_CHILD | WS_VISIBLE, 16, 24, w, h, tabs,
                                     nullptr, inst, nullptr);
        // A delay of 0 in the file: 50 ms a frame.
        SetTimer(g_film.box, kFrameTimer, 50, nullptr);
    }
    LocalFree(argv);
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
