// GIF animations decoded with WIC, every frame composed onto the logical screen once.
#include "runtime/gif.h"

// wincodec.h needs windows.h first.
#include <objbase.h>
#include <wincodec.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <unordered_map>

#include "runtime/film.h"
#include "runtime/handles.h"
#include "runtime/internal.h"

namespace rt::detail {
namespace {

std::uint32_t background_pixel() {
    const COLORREF c = GetSysColor(COLOR_BTNFACE);
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

// The most a picture may take once decoded. A GIF names its screen's size in two 16-bit fields,
// so a file of a few bytes can ask for 65535 x 65535 pixels (16 GB) and each of its frames for as
// much again; such a picture is not decoded at all, as one that can't be. The preview's screen is
// 176 x 144 pixels and its 42 frames take 1.1 MB.
constexpr std::uint64_t kMaxScreenPixels = 4096 * 4096;
constexpr std::uint64_t kMaxFramesBytes = 256 << 20;

// Each frame is kept as at least a byte per pixel, in rows of a multiple of 4 bytes.
std::uint64_t row_bytes(std::uint64_t width) {
    return (width + 3) & ~std::uint64_t{3};
}

// Whether a screen of this size, and count frames of it, stay within the bounds above.
bool within_bounds(std::uint64_t width, std::uint64_t height, std::uint64_t count) {
    return width * height <= kMaxScreenPixels &&
           count * row_bytes(width) * height <= kMaxFramesBytes;
}

// COM comes from ole32.dll, loaded when a picture is first decoded rather than imported:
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
        HMODULE m = system_library(L"ole32.dll");
        if (!m) return o;
        auto get = [m](auto& fn, const char* name) {
            fn = exported<std::remove_reference_t<decltype(fn)>>(m, name);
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

// A composed screen as a frame: a byte per pixel and a palette where 256 colours are enough.
Frame compact(const std::vector<std::uint32_t>& screen, int width, int height, DWORD delay) {
    Frame f;
    f.delay_ms = delay;
    const auto stride = static_cast<std::size_t>(row_bytes(static_cast<std::uint64_t>(width)));
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    f.indices.assign(stride * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t colour = screen[static_cast<std::size_t>(y) * width + x];
            auto [at, added] = index.try_emplace(colour, static_cast<std::uint8_t>(index.size()));
            if (added) {
                if (f.palette.size() == 256) {
                    f.indices.clear();
                    f.palette.clear();
                    f.pixels = screen;
                    return f;
                }
                f.palette.push_back(colour);
            }
            f.indices[y * stride + x] = at->second;
        }
    }
    return f;
}

// decode_gif, once the thread has joined COM.
std::shared_ptr<const Animation> decode_with(std::span<const std::byte> bytes) {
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
    if (!within_bounds(anim->width, anim->height, count)) return nullptr;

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
        if (!within_bounds(fw, fh, 1)) return nullptr;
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
                if (!within_bounds(fw, fh, count)) return nullptr;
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
        anim->frames.push_back(compact(canvas, anim->width, anim->height, delay));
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

}  // namespace

bool is_gif(std::span<const std::byte> bytes) {
    if (bytes.size() <= 13) return false;
    return std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
           std::memcmp(bytes.data(), "GIF89a", 6) == 0;
}

std::shared_ptr<const Animation> decode_gif(std::span<const std::byte> bytes) {
    const Ole32* com = ole32();
    if (!com) return nullptr;
    const HRESULT joined = com->initialize(nullptr, COINIT_MULTITHREADED);
    auto anim = decode_with(bytes);
    if (SUCCEEDED(joined)) com->uninitialize();
    return anim;
}

}  // namespace rt::detail
