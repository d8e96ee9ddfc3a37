// The picture box's picture: GIF animations decoded once with WIC and played by a worker thread.
#include <windows.h>
// wincodec.h needs windows.h first.
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

// A frame stays up at least its graphic-control delay; a delay of 0 means this long.
constexpr DWORD kDefaultDelayMs = 50;
// The player tests the clock after each wait of this length.
constexpr DWORD kTickMs = 10;

struct Frame {
    std::vector<std::uint32_t> pixels;  // the whole logical screen after this frame, BGRX
    DWORD delay_ms;
};

struct Animation {
    int width = 0;
    int height = 0;
    std::vector<Frame> frames;
};

DWORD frame_delay_ms(unsigned delay_cs) {
    return delay_cs ? delay_cs * 10 : kDefaultDelayMs;
}

bool is_gif(std::span<const std::byte> bytes) {
    if (bytes.size() <= 13) return false;
    return std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
           std::memcmp(bytes.data(), "GIF89a", 6) == 0;
}

std::uint32_t background_pixel() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

using detail::Com;

// COM comes from ole32.dll, loaded by name when a picture is first decoded rather than imported:
// importing it makes every start load COM, which costs start-up time and, under Wine, delayed
// the first ticks of the runtime's timers.
struct Ole32 {
    decltype(&CoInitializeEx) initialize = nullptr;
    decltype(&CoUninitialize) uninitialize = nullptr;
    decltype(&CoCreateInstance) create_instance = nullptr;
    decltype(&PropVariantClear) clear_variant = nullptr;
};

const Ole32* ole32() {
    static const Ole32 loaded = [] {
        Ole32 o;
        HMODULE m = LoadLibraryW(L"ole32.dll");
        if (!m) return o;
        auto get = [m](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(
                reinterpret_cast<void*>(GetProcAddress(m, name)));
        };
        get(o.initialize, "CoInitializeEx");
        get(o.uninitialize, "CoUninitialize");
        get(o.create_instance, "CoCreateInstance");
        get(o.clear_variant, "PropVariantClear");
        return o;
    }();
    const bool complete =
        loaded.initialize && loaded.uninitialize && loaded.create_instance && loaded.clear_variant;
    return complete ? &loaded : nullptr;
}

unsigned metadata_uint(IWICMetadataQueryReader* reader, const wchar_t* name, unsigned fallback) {
    if (!reader) return fallback;
    PROPVARIANT v;
    PropVariantInit(&v);
    unsigned out = fallback;
    if (SUCCEEDED(reader->GetMetadataByName(name, &v))) {
        switch (v.vt) {
            case VT_UI1: out = v.bVal; break;
            case VT_UI2: out = v.uiVal; break;
            case VT_UI4: out = v.ulVal; break;
            case VT_BOOL: out = v.boolVal ? 1 : 0; break;
            default: break;
        }
    }
    ole32()->clear_variant(&v);
    return out;
}

// Every frame composed onto the logical screen, as a player shows them in file order.
std::shared_ptr<const Animation> decode_gif(std::span<const std::byte> bytes) {
    Com<IWICImagingFactory> factory;
    if (FAILED(ole32()->create_instance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IWICImagingFactory,
                                        reinterpret_cast<void**>(factory.put())))) {
        return nullptr;
    }
    Com<IWICStream> stream;
    Com<IWICBitmapDecoder> decoder;
    UINT count = 0;
    if (FAILED(factory->CreateStream(stream.put())) ||
        FAILED(stream->InitializeFromMemory(
            reinterpret_cast<BYTE*>(const_cast<std::byte*>(bytes.data())),
            static_cast<DWORD>(bytes.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnLoad,
                                                decoder.put())) ||
        FAILED(decoder->GetFrameCount(&count)) || count == 0) {
        return nullptr;
    }
    auto anim = std::make_shared<Animation>();
    Com<IWICMetadataQueryReader> screen;
    decoder->GetMetadataQueryReader(screen.put());
    anim->width = static_cast<int>(metadata_uint(screen.get(), L"/logscrdesc/Width", 0));
    anim->height = static_cast<int>(metadata_uint(screen.get(), L"/logscrdesc/Height", 0));

    const std::uint32_t background = background_pixel();
    std::vector<std::uint32_t> canvas;
    for (UINT i = 0; i < count; ++i) {
        Com<IWICBitmapFrameDecode> frame;
        Com<IWICFormatConverter> converter;
        UINT fw = 0, fh = 0;
        if (FAILED(decoder->GetFrame(i, frame.put())) ||
            FAILED(factory->CreateFormatConverter(converter.put())) ||
            FAILED(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA,
                                         WICBitmapDitherTypeNone, nullptr, 0,
                                         WICBitmapPaletteTypeCustom)) ||
            FAILED(converter->GetSize(&fw, &fh)) || fw == 0 || fh == 0) {
            break;
        }
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(fw) * fh);
        if (FAILED(converter->CopyPixels(nullptr, fw * 4, static_cast<UINT>(pixels.size() * 4),
                                         reinterpret_cast<BYTE*>(pixels.data())))) {
            break;
        }
        Com<IWICMetadataQueryReader> meta;
        frame->GetMetadataQueryReader(meta.put());
        const int left = static_cast<int>(metadata_uint(meta.get(), L"/imgdesc/Left", 0));
        const int top = static_cast<int>(metadata_uint(meta.get(), L"/imgdesc/Top", 0));
        const unsigned disposal = metadata_uint(meta.get(), L"/grctlext/Disposal", 0);
        const DWORD delay = frame_delay_ms(metadata_uint(meta.get(), L"/grctlext/Delay", 0));
        if (canvas.empty()) {
            if (anim->width <= 0 || anim->height <= 0) {
                anim->width = static_cast<int>(fw);
                anim->height = static_cast<int>(fh);
            }
            canvas.assign(static_cast<std::size_t>(anim->width) * anim->height, background);
        }
        const std::vector<std::uint32_t> before =
            disposal == 3 ? canvas : std::vector<std::uint32_t>{};
        const int x0 = std::max(left, 0), y0 = std::max(top, 0);
        const int x1 = std::min(left + static_cast<int>(fw), anim->width);
        const int y1 = std::min(top + static_cast<int>(fh), anim->height);
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y - top) * fw + (x - left)];
                // A transparent pixel keeps what the earlier frames left there.
                if (p >> 24) canvas[static_cast<std::size_t>(y) * anim->width + x] = p & 0xFFFFFF;
            }
        }
        anim->frames.push_back({canvas, delay});
        if (disposal == 2) {
            for (int y = y0; y < y1; ++y) {
                std::fill_n(canvas.begin() + y * anim->width + x0, std::max(x1 - x0, 0),
                            background);
            }
        } else if (disposal == 3) {
            canvas = before;
        }
    }
    if (anim->frames.empty()) return nullptr;
    return anim;
}

BITMAPINFO bitmap_info(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// Stretches a frame over the box's client area; the mode follows the display's depth.
void stretch_frame(HDC dc, int mode, SIZE to, const Animation& anim, const Frame& frame) {
    const BITMAPINFO bi = bitmap_info(anim.width, anim.height);
    SetStretchBltMode(dc, mode);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, to.cx, to.cy, 0, 0, anim.width, anim.height, frame.pixels.data(), &bi,
                  DIB_RGB_COLORS, SRCCOPY);
}

int stretch_mode(HDC display) {
    return GetDeviceCaps(display, BITSPIXEL) > 16 ? HALFTONE : COLORONCOLOR;
}

SIZE client_size(HWND box) {
    RECT r;
    GetClientRect(box, &r);
    return {r.right, r.bottom};
}

void draw_frame(HWND box, HDC dc, const Animation& anim, const Frame& frame) {
    stretch_frame(dc, stretch_mode(dc), client_size(box), anim, frame);
}

// Frames already stretched to the box's size. Halftone stretching is the dearest step of
// playing, so each frame is stretched once and then only copied on every later round.
class StretchedFrames {
  public:
    void clear() {
        frames_.clear();
        size_ = {};
    }

    void draw(HDC dc, SIZE size, const Animation& anim, std::size_t index) {
        if (size.cx <= 0 || size.cy <= 0) return;
        if (size.cx != size_.cx || size.cy != size_.cy || frames_.size() != anim.frames.size()) {
            frames_.assign(anim.frames.size(), {});
            size_ = size;
        }
        auto& pixels = frames_[index];
        if (pixels.empty() && !stretch(dc, anim, index, pixels)) {
            draw_frame(WindowFromDC(dc), dc, anim, anim.frames[index]);
            return;
        }
        const BITMAPINFO bi = bitmap_info(size.cx, size.cy);
        SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(size.cx), static_cast<DWORD>(size.cy), 0, 0,
                          0, static_cast<UINT>(size.cy), pixels.data(), &bi, DIB_RGB_COLORS);
    }

  private:
    bool stretch(HDC display, const Animation& anim, std::size_t index,
                 std::vector<std::uint32_t>& out) {
        const detail::MemoryDc mem(CreateCompatibleDC(display));
        if (!mem) return false;
        const BITMAPINFO bi = bitmap_info(size_.cx, size_.cy);
        void* bits = nullptr;
        const detail::GdiObject<HBITMAP> dib(
            CreateDIBSection(mem.get(), &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
        if (!dib || !bits) return false;
        const detail::Selection selected(mem.get(), dib.get());
        stretch_frame(mem.get(), stretch_mode(display), size_, anim, anim.frames[index]);
        GdiFlush();
        const auto* p = static_cast<const std::uint32_t*>(bits);
        out.assign(p, p + static_cast<std::size_t>(size_.cx) * size_.cy);
        return true;
    }

    SIZE size_{};
    std::vector<std::vector<std::uint32_t>> frames_;
};

// One picture box's picture and the thread that plays it.
class Player {
  public:
    explicit Player(HWND box) : box_(box), stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() { stop(); }

    void load(std::span<const std::byte> bytes) {
        stop();
        // The same picture again restarts it without decoding it again.
        if (!std::equal(bytes.begin(), bytes.end(), bytes_.begin(), bytes_.end())) {
            bytes_.assign(bytes.begin(), bytes.end());
            stretched_.clear();
            std::lock_guard lock(mutex_);
            animation_.reset();
        }
        current_ = -1;
        InvalidateRect(box_, nullptr, TRUE);
        // The player starts now and waits until the box is shown (the page is usually being
        // switched to), so it does not depend on the box's next WM_PAINT arriving.
        if (is_gif(bytes_)) worker_ = std::thread([this] { play(); });
    }

    void paint(HDC dc) {
        if (const auto anim = animation(); anim && current_ >= 0) {
            draw_frame(box_, dc, *anim, anim->frames[static_cast<std::size_t>(current_)]);
        }
    }

    void stop() {
        if (!worker_.joinable()) return;
        SetEvent(stop_.get());
        worker_.join();
        ResetEvent(stop_.get());
    }

  private:
    std::shared_ptr<const Animation> animation() {
        std::lock_guard lock(mutex_);
        return animation_;
    }

    void play() {
        auto anim = animation();
        if (!anim) {
            if (const Ole32* com = ole32()) {
                const HRESULT joined = com->initialize(nullptr, COINIT_MULTITHREADED);
                anim = decode_gif(bytes_);
                if (SUCCEEDED(joined)) com->uninitialize();
            }
            std::lock_guard lock(mutex_);
            animation_ = anim;
        }
        if (!anim) return;
        // The first frame is the first thing the user sees of it.
        while (!IsWindowVisible(box_)) {
            if (WaitForSingleObject(stop_.get(), kTickMs) == WAIT_OBJECT_0) return;
        }
        // The loop count of the file is not honoured: the animation runs until it is stopped.
        while (true) {
            for (std::size_t i = 0; i < anim->frames.size(); ++i) {
                const DWORD began = GetTickCount();
                current_ = static_cast<int>(i);
                // A hidden box (another page) costs no drawing; its frames still advance.
                if (IsWindowVisible(box_)) {
                    if (const detail::WindowDc dc(box_); dc) {
                        stretched_.draw(dc.get(), client_size(box_), *anim, i);
                    }
                }
                do {
                    if (WaitForSingleObject(stop_.get(), kTickMs) == WAIT_OBJECT_0) return;
                } while (GetTickCount() - began < anim->frames[i].delay_ms);
            }
        }
    }

    HWND box_;
    const detail::UniqueHandle stop_;
    std::vector<std::byte> bytes_;  // read by the worker; changed only while no worker runs
    std::mutex mutex_;
    std::shared_ptr<const Animation> animation_;
    std::atomic<int> current_{-1};
    StretchedFrames stretched_;  // used by the worker only
    std::thread worker_;
};

// Picture boxes with a picture; used on the GUI thread only.
std::map<HWND, std::unique_ptr<Player>>& players() {
    static std::map<HWND, std::unique_ptr<Player>> p;
    return p;
}

}  // namespace

void set_picture(Component c, std::span<const std::byte> picture) {
    HWND box = reinterpret_cast<HWND>(get_window_handle(c));
    const detail::ComponentState* st = box ? detail::find(box) : nullptr;
    if (!st || st->spec->kind != Kind::PictureBox) return;
    auto& player = players()[box];
    if (!player) player = std::make_unique<Player>(box);
    player->load(picture);
}

namespace detail {

void paint_picture(HWND box, HDC dc) {
    RECT r;
    GetClientRect(box, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    const auto found = players().find(box);
    if (found != players().end()) found->second->paint(dc);
}

void stop_picture(HWND box) {
    players().erase(box);
}

}  // namespace detail
}  // namespace rt
