// The picture box's picture: a timer on the box times the GIF's frames while the box is on
// screen, and the box paints them.
#include <windows.h>

#include <algorithm>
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

// The box's frame timer; the box has no other.
constexpr UINT_PTR kFrameTimer = 1;
// The least time between the end of a frame's paint and the next frame (see Player::tick).
constexpr DWORD kBreath = USER_TIMER_MINIMUM;

// One picture box's picture, played by a timer on the box, on the GUI thread: the timer fires
// once per frame, and the frame on show changes only when its delay is over. While the box is off
// screen (another page, a minimised window) the timer is killed and nothing of the picture runs.
// Decoding is slow, so a thread of its own does it, once per picture, and tells the box when it
// is done. A patch run's walk pumps the GUI thread's messages, so the timer fires during it too.
class Player {
  public:
    explicit Player(HWND box) : box_(box) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() {
        park();
        join_decoder();
    }

    void load(std::span<const std::byte> bytes) {
        park();
        current_ = -1;
        InvalidateRect(box_, nullptr, TRUE);
        // The same picture again restarts it, without decoding it again (or waiting for a decode
        // under way). The bytes are kept only until they are decoded; the picture is known again
        // by its fingerprint.
        const std::uint64_t print = fingerprint(bytes);
        if (print != fingerprint_) {
            join_decoder();
            fingerprint_ = print;
            animation_.reset();
            if (detail::is_gif(bytes)) decode(bytes);
        }
        adopt_decoded();
        play_if_on_screen();
    }

    // The decoder has put its animation in decoded_.
    void decoded() {
        adopt_decoded();
        play_if_on_screen();
    }

    // The box may have come on screen or gone from it.
    void screen_changed() {
        if (on_screen(box_)) {
            play_if_on_screen();
        } else {
            park();
        }
    }

    // The frame timer fired: the next frame, once this one's delay is over. Off screen without
    // a word to screen_changed (a window over it is not that; a hidden parent is), it parks.
    void tick() {
        if (!playing_ || !animation_ || !on_screen(box_)) {
            park();
            return;
        }
        const DWORD now = GetTickCount();
        const DWORD spent = now - shown_at_;
        const DWORD delay = delay_of(current_);
        if (spent < delay) {
            arm(delay - spent);
            return;
        }
        // A paint that took the whole of a frame's delay (a slow machine, an emulator) would
        // otherwise be followed at once by the next frame and its paint, for ever: the GUI thread
        // would never find its queue empty, and a patch run's walk, which goes on only then,
        // would stand still. The next frame waits until the last paint is kBreath behind.
        if (painted_ && now - painted_at_ < kBreath) {
            arm(kBreath - (now - painted_at_));
            return;
        }
        // The frames keep their pace: the next frame starts when this one's delay ended, which
        // also keeps the timer's period in step with them. Late (the GUI thread was busy, or the
        // paint was slow), the frames whose whole time has passed meanwhile are skipped, as a
        // film goes on while nobody paints it; after whole loops (a machine that slept), only
        // the part of the last loop counts.
        const int count = static_cast<int>(animation_->frames.size());
        DWORD start = shown_at_ + delay;
        int next = (current_ + 1) % count;
        if (now - start >= loop_ms_) start += (now - start) / loop_ms_ * loop_ms_;
        while (now - start >= delay_of(next)) {
            start += delay_of(next);
            next = (next + 1) % count;
        }
        show(next, start);
    }

    // False when there is no frame to show yet.
    bool paint(HDC dc, SIZE size) {
        if (!animation_ || current_ < 0) return false;
        stretch_frame(dc, size, *animation_, static_cast<std::size_t>(current_));
        painted_ = true;
        painted_at_ = GetTickCount();
        return true;
    }

    unsigned frames_shown() const { return frames_shown_; }

  private:
    void decode(std::span<const std::byte> bytes) {
        bytes_.assign(bytes.begin(), bytes.end());
        try {
            decoder_ = std::thread([this] {
                auto anim = detail::decode_gif(bytes_);
                {
                    std::lock_guard lock(mutex_);
                    decoded_ = std::move(anim);
                    decoding_done_ = true;
                }
                PostMessageW(box_, detail::kMsgPictureDecoded, 0, 0);
            });
        } catch (const std::system_error&) {
            // No thread to spare: the box stays empty, as for a picture that can't be decoded.
            std::vector<std::byte>().swap(bytes_);
        }
    }

    void join_decoder() {
        if (decoder_.joinable()) decoder_.join();
        std::vector<std::byte>().swap(bytes_);
        std::lock_guard lock(mutex_);
        decoded_.reset();
        decoding_done_ = false;
    }

    // Takes the decoder's animation, once it is done.
    void adopt_decoded() {
        {
            std::lock_guard lock(mutex_);
            if (!decoding_done_) return;
            animation_ = std::move(decoded_);
        }
        join_decoder();
        loop_ms_ = 0;
        if (animation_) {
            for (const detail::Frame& f : animation_->frames) loop_ms_ += f.delay_ms;
        }
    }

    // Shows the frame it was parked at (the first, after a load) whole, and goes on from there.
    void play_if_on_screen() {
        if (playing_ || !animation_ || animation_->frames.empty() || !on_screen(box_)) return;
        playing_ = true;
        const DWORD now = GetTickCount();
        if (current_ >= 0 && now - shown_at_ >= delay_of(current_)) {
            show((current_ + 1) % static_cast<int>(animation_->frames.size()), now);
        } else {
            show(std::max(current_, 0), now);
        }
    }

    void park() {
        if (!playing_) return;
        playing_ = false;
        KillTimer(box_, kFrameTimer);
        armed_ms_ = 0;
    }

    void show(int index, DWORD at) {
        current_ = index;
        painted_ = false;
        ++frames_shown_;
        shown_at_ = at;
        InvalidateRect(box_, nullptr, FALSE);
        arm(delay_of(index));
    }

    // The timer repeats at its period: it is set again only when the period changes.
    void arm(DWORD ms) {
        ms = std::max<DWORD>(ms, USER_TIMER_MINIMUM);
        if (ms == armed_ms_) return;
        armed_ms_ = SetTimer(box_, kFrameTimer, ms, nullptr) ? ms : 0;
    }

    DWORD delay_of(int index) const {
        return animation_->frames[static_cast<std::size_t>(index)].delay_ms;
    }

    // FNV-1a over the bytes and their length.
    static std::uint64_t fingerprint(std::span<const std::byte> bytes) {
        std::uint64_t h = 0xCBF29CE484222325u ^ bytes.size();
        for (const std::byte b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 0x100000001B3u;
        return h;
    }

    HWND box_;
    std::uint64_t fingerprint_ = 0;  // of the picture loaded last
    std::shared_ptr<const Animation> animation_;
    int current_ = -1;       // the frame on show, -1 before the first
    DWORD shown_at_ = 0;     // when it was put on show, or was due to be
    bool playing_ = false;   // the frame timer runs
    DWORD armed_ms_ = 0;     // the timer's period, 0 when it is not set
    DWORD loop_ms_ = 0;      // the delays of all the frames
    unsigned frames_shown_ = 0;  // frames put on show since the box was made
    bool painted_ = false;       // the frame on show has been painted
    DWORD painted_at_ = 0;       // when its last paint ended

    // The decoder's side: it reads bytes_ and sets decoded_ and decoding_done_.
    std::vector<std::byte> bytes_;
    std::thread decoder_;
    std::mutex mutex_;
    std::shared_ptr<const Animation> decoded_;
    bool decoding_done_ = false;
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

void picture_decoded(HWND box) {
    const auto found = players().find(box);
    if (found != players().end()) found->second->decoded();
}

void picture_tick(HWND box) {
    const auto found = players().find(box);
    if (found != players().end()) found->second->tick();
}

void stop_picture(HWND box) {
    players().erase(box);
}

}  // namespace detail
}  // namespace rt
