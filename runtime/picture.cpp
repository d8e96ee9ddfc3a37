// The picture box's picture: a worker thread times the GIF's frames while the box is on screen,
// and the box paints them.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "runtime/gif.h"
#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace {

using detail::Animation;
using detail::bitmap_info;

// Stretches a frame over the box's client area; the mode follows the display's depth. Each paint
// stretches anew rather than keeping every frame stretched to the box: 42 frames at the box's
// size held 16 MB at 96 DPI and 63 MB at 192 DPI, for a film nobody watches most of the time.
void stretch_frame(HDC dc, SIZE to, const Animation& anim, std::size_t index) {
    const detail::Frame& frame = anim.frames[index];
    // A BITMAPINFO with room for a palette of 256 colours.
    struct {
        BITMAPINFO info;
        RGBQUAD more_colours[255];
    } bi{};
    bi.info = bitmap_info(anim.width, anim.height);
    const void* bits = frame.pixels.data();
    if (!frame.indices.empty()) {
        bi.info.bmiHeader.biBitCount = 8;
        bi.info.bmiHeader.biClrUsed = static_cast<DWORD>(frame.palette.size());
        std::memcpy(bi.info.bmiColors, frame.palette.data(), frame.palette.size() * 4);
        bits = frame.indices.data();
    }
    SetStretchBltMode(dc, GetDeviceCaps(dc, BITSPIXEL) > 16 ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    StretchDIBits(dc, 0, 0, to.cx, to.cy, 0, 0, anim.width, anim.height, bits, &bi.info,
                  DIB_RGB_COLORS, SRCCOPY);
}

// Whether the box can be seen: shown on its page, in a window that is not minimised.
bool on_screen(HWND box) {
    return IsWindowVisible(box) && !IsIconic(GetAncestor(box, GA_ROOT));
}

// One picture box's picture. The worker thread decodes it and then only advances the frame and
// invalidates the box, waking once per frame; the box paints the current frame on the GUI
// thread. While the box is off screen (another page, a minimised window) the worker is parked on
// its events and nothing of it runs.
class Player {
  public:
    explicit Player(HWND box)
        : box_(box),
          stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          wake_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() { stop(); }

    void load(std::span<const std::byte> bytes) {
        stop();
        // The same picture again restarts it without decoding it again. The bytes are kept only
        // until the worker has decoded them; the picture is known again by its fingerprint.
        const std::uint64_t print = fingerprint(bytes);
        if (print != fingerprint_ || !animation()) {
            fingerprint_ = print;
            bytes_.assign(bytes.begin(), bytes.end());
            std::lock_guard lock(mutex_);
            animation_.reset();
        }
        current_ = -1;
        InvalidateRect(box_, nullptr, TRUE);
        // Without its events the worker could never be stopped or woken: then the box stays empty.
        if (!stop_ || !wake_ || !detail::is_gif(bytes)) return;
        // Usually the box's page is being switched to and is not shown yet: the worker decodes
        // meanwhile and starts playing when the box comes on screen.
        showing_ = on_screen(box_);
        try {
            worker_ = std::thread([this] { play(); });
        } catch (const std::system_error&) {
            // No thread to spare: the box stays empty, as for a picture that can't be decoded.
        }
    }

    // The box may have come on screen or gone from it.
    void screen_changed() {
        const bool now = on_screen(box_);
        if (now == showing_.exchange(now)) return;
        SetEvent(wake_.get());
    }

    // False when there is no frame to show yet.
    bool paint(HDC dc, SIZE size) {
        const int current = current_;
        const auto anim = animation();
        if (!anim || current < 0) return false;
        stretch_frame(dc, size, *anim, static_cast<std::size_t>(current));
        return true;
    }

    unsigned frames_shown() const { return frames_shown_; }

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

    // Waits up to ms for a stop or a change on screen; false once stopped.
    bool wait(DWORD ms) const {
        const HANDLE events[] = {stop_.get(), wake_.get()};
        return WaitForMultipleObjects(2, events, FALSE, ms) != WAIT_OBJECT_0;
    }

    void play() {
        auto anim = animation();
        if (!anim) {
            anim = detail::decode_gif(bytes_);
            std::vector<std::byte>().swap(bytes_);
            std::lock_guard lock(mutex_);
            animation_ = anim;
        }
        if (!anim) return;
        // The loop count of the file is not honoured: the animation runs until it is stopped.
        for (std::size_t i = 0;;) {
            // Parked until the box is on screen again; the first frame is the first thing the
            // user sees of it, and a frame cut short by leaving is shown whole on return.
            while (!showing_) {
                if (!wait(INFINITE)) return;
            }
            current_ = static_cast<int>(i);
            ++frames_shown_;
            InvalidateRect(box_, nullptr, FALSE);
            const DWORD began = GetTickCount();
            const DWORD delay = anim->frames[i].delay_ms;
            bool whole = true;
            for (DWORD spent; (spent = GetTickCount() - began) < delay;) {
                if (!showing_) {
                    whole = false;
                    break;
                }
                if (!wait(delay - spent)) return;
            }
            if (whole) i = (i + 1) % anim->frames.size();
        }
    }

    // FNV-1a over the bytes and their length.
    static std::uint64_t fingerprint(std::span<const std::byte> bytes) {
        std::uint64_t h = 0xCBF29CE484222325u ^ bytes.size();
        for (const std::byte b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 0x100000001B3u;
        return h;
    }

    HWND box_;
    const detail::UniqueHandle stop_;
    const detail::UniqueHandle wake_;  // set by the GUI thread when showing_ changes
    std::uint64_t fingerprint_ = 0;    // of the picture loaded last
    std::vector<std::byte> bytes_;     // until decoded; changed by load only while no worker runs
    std::mutex mutex_;
    std::shared_ptr<const Animation> animation_;  // set by the worker once decoded
    std::atomic<int> current_{-1};                // the frame on show, -1 before the first
    std::atomic<bool> showing_{false};            // the box is on screen
    std::atomic<unsigned> frames_shown_{0};       // frames put on show since the box was made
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
    if (!st || st->entry->kind != Kind::PictureBox) return;
    auto& player = players()[box];
    if (!player) player = std::make_unique<Player>(box);
    player->load(picture);
}

namespace detail {

void paint_picture(HWND box, HDC dc) {
    RECT r;
    GetClientRect(box, &r);
    if (r.right <= 0 || r.bottom <= 0) return;
    const auto found = players().find(box);
    if (found != players().end() && found->second->paint(dc, {r.right, r.bottom})) return;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

void pictures_screen_changed() {
    for (auto& [box, player] : players()) player->screen_changed();
}

unsigned picture_frames_shown(HWND box) {
    const auto found = players().find(box);
    return found == players().end() ? 0 : found->second->frames_shown();
}

void stop_picture(HWND box) {
    players().erase(box);
}

}  // namespace detail
}  // namespace rt
