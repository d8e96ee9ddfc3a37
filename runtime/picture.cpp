// The picture box's picture: a timer on the box shows the GIF's frames as the clock says while
// the box is on screen, and the box paints them.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "runtime/cover_watch.h"
#include "runtime/film.h"
#include "runtime/gif.h"
#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace detail {

class Player;

// The picture boxes' animations, and the watch on what covers the window.
struct Pictures {
    std::map<HWND, std::unique_ptr<Player>> players;
    CoverWatch cover;
};

namespace {

// Stretches a frame over the box's client area; the mode follows the display's depth. Each paint
// stretches anew rather than keeping every frame stretched to the box: 42 frames at the box's
// size held 16 MB at 96 DPI and 63 MB at 192 DPI, for a film nobody watches most of the time.
void stretch_frame(HDC dc, SIZE to, const Animation& anim, std::size_t index) {
    const Frame& frame = anim.frames[index];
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

Pictures& pictures() {
    auto& p = state().pictures;
    if (!p) p.reset(new Pictures);
    return *p;
}

// Whether a box would be seen if nothing covered its window: shown on its page, in a window that
// is not minimised.
bool in_view(HWND box) {
    return IsWindowVisible(box) && !IsIconic(GetAncestor(box, GA_ROOT));
}

// Whether the box can be seen: in view, and its window not covered by others.
bool on_screen(HWND box) {
    return in_view(box) && !pictures().cover.covered();
}

// FNV-1a over the bytes and their length.
std::uint64_t fingerprint(std::span<const std::byte> bytes) {
    std::uint64_t h = 0xCBF29CE484222325u ^ bytes.size();
    for (const std::byte b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 0x100000001B3u;
    return h;
}

// Decodes one picture on a thread of its own, as decoding is slow, and tells the box when it is
// done. The thread reads its own copy of the bytes, kept only until the picture is decoded.
class Decoder {
  public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { forget(); }

    // Starts decoding; false where no thread could be started.
    bool start(std::span<const std::byte> bytes, HWND box) {
        forget();
        bytes_.assign(bytes.begin(), bytes.end());
        try {
            thread_ = std::thread([this, box] {
                std::shared_ptr<const Animation> anim;
                try {
                    anim = decode_gif(bytes_);
                } catch (const std::exception&) {
                    // Out of memory for its frames: the box stays empty, as for a picture that
                    // can't be decoded.
                }
                {
                    std::lock_guard lock(mutex_);
                    decoded_ = std::move(anim);
                    done_ = true;
                }
                PostMessageW(box, kMsgPictureDecoded, 0, 0);
            });
        } catch (const std::system_error&) {
            std::vector<std::byte>().swap(bytes_);
            return false;
        }
        return true;
    }

    // The animation once the decode is done (null for a picture that can't be decoded), taken
    // once; nothing while it is under way or when there is none.
    std::optional<std::shared_ptr<const Animation>> take() {
        std::shared_ptr<const Animation> anim;
        {
            std::lock_guard lock(mutex_);
            if (!done_) return std::nullopt;
            anim = std::move(decoded_);
        }
        forget();
        return anim;
    }

    // Waits for a decode under way to end, and forgets it.
    void forget() {
        if (thread_.joinable()) thread_.join();
        std::vector<std::byte>().swap(bytes_);
        std::lock_guard lock(mutex_);
        decoded_.reset();
        done_ = false;
    }

  private:
    // The thread reads bytes_ and sets decoded_ and done_.
    std::vector<std::byte> bytes_;
    std::thread thread_;
    std::mutex mutex_;
    std::shared_ptr<const Animation> decoded_;
    bool done_ = false;
};

}  // namespace

// One picture box's picture, played by a timer on the box, on the GUI thread. The frame on show
// is the one the film's clock gives (film.h); the timer is armed for the moment the next one is
// due, and runs while the film plays. While the box is off screen (another page, a minimised or
// covered window) the film is parked: the timer is killed, nothing of the picture runs and the
// film's clock stands still. A patch run's walk pumps the GUI thread's messages, so the timer
// fires during it too.
class Player {
  public:
    explicit Player(HWND box) : box_(box) {}
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player() { park(); }

    void load(std::span<const std::byte> bytes) {
        park();
        shown_.reset();
        InvalidateRect(box_, nullptr, TRUE);
        // The same picture again restarts it, without decoding it again (or waiting for a decode
        // under way): the picture is known again by its fingerprint. Where no thread could be
        // started to decode it, the box stays empty and the picture is not known, so that its
        // next load (the trainer loads it at each showing of its page) tries again.
        const std::uint64_t print = fingerprint(bytes);
        if (print != fingerprint_) {
            decoder_.forget();
            fingerprint_ = print;
            animation_.reset();
            if (is_gif(bytes) && !decoder_.start(bytes, box_)) fingerprint_ = 0;
        }
        if (auto anim = decoder_.take()) animation_ = std::move(*anim);
        make_film();
    }

    // The decoder is done.
    void decoded() {
        if (auto anim = decoder_.take()) {
            animation_ = std::move(*anim);
            make_film();
        }
    }

    // Whether it would play, were its window not covered.
    bool wants_to_play() const { return film_ && in_view(box_); }

    // The box may have come on screen or gone from it. A film loaded or decoded starts here,
    // once the cover watch has looked, never before: under qemu (the x86 exe) the look can hold
    // the GUI thread long enough for a film already playing to have skipped its first frames.
    void screen_changed() {
        if (on_screen(box_)) {
            play();
        } else {
            park();
        }
    }

    // The frame timer fired. Off screen without a word to screen_changed (a hidden parent), it
    // parks.
    void tick() {
        if (!playing() || !on_screen(box_)) {
            park();
            return;
        }
        show_and_arm();
    }

    // False when there is no frame to show yet.
    bool paint(HDC dc, SIZE size) {
        if (!animation_ || !shown_) return false;
        stretch_frame(dc, size, *animation_, shown_->index);
        return true;
    }

    std::uint64_t frames_passed() const { return frames_passed_; }

  private:
    bool playing() const { return film_ && !film_->parked(); }

    // The animation's film, parked at its first frame; none while there is no animation.
    void make_film() {
        park();
        film_.reset();
        if (!animation_ || animation_->frames.empty()) return;
        std::vector<std::uint32_t> delays;
        for (const Frame& f : animation_->frames) delays.push_back(f.delay_ms);
        film_.emplace(delays);
    }

    // Goes on from where the film was parked (its first frame, after a load).
    void play() {
        if (!film_ || playing()) return;
        film_->play(GetTickCount64());
        show_and_arm();
    }

    void park() {
        if (!playing()) return;
        KillTimer(box_, kFrameTimer);
        armed_ms_ = 0;
        film_->park(GetTickCount64());
    }

    // Puts on show the frame the clock gives, if it is not the one on show, and arms the timer
    // for the moment the next is due. The timer repeats at its period: where the next frame is
    // due a period after this tick, or a little less (the tick came late), it is left to run,
    // which spares a call to the system at each frame of a film of one delay. Where the timer
    // can't be set, the film is parked where it is, rather than left standing still as if it
    // played; the next change of screen tries again.
    void show_and_arm() {
        const FilmPosition at = film_->at(GetTickCount64());
        if (!shown_ || at.frame != shown_->frame) {
            frames_passed_ += shown_ ? at.frame - shown_->frame : 1;
            shown_ = at;
            InvalidateRect(box_, nullptr, FALSE);
        }
        const UINT ms = std::max<UINT>(at.left_ms, USER_TIMER_MINIMUM);
        if (ms <= armed_ms_ && armed_ms_ - ms <= kLateSlackMs) return;
        armed_ms_ = ms;
        if (!SetTimer(box_, kFrameTimer, ms, nullptr)) park();
    }

    // The box's frame timer; the box has no other.
    static constexpr UINT_PTR kFrameTimer = 1;
    // How late a tick may come and the timer still be left at its period. The frame on show is
    // the clock's whatever the timer does, so a timer left to run only shows each frame up to this
    // much late: a tenth of the preview's 50 ms frames, which no one sees. Later than that, the
    // timer is armed anew for the next frame's boundary.
    static constexpr UINT kLateSlackMs = 4;

    HWND box_;
    std::uint64_t fingerprint_ = 0;  // of the picture loaded last; 0 for none known
    std::shared_ptr<const Animation> animation_;
    std::optional<Film> film_;           // the animation's frames on the clock; plays or parked
    std::optional<FilmPosition> shown_;  // the frame on show, none before the first
    UINT armed_ms_ = 0;                  // the timer's period, 0 while it is not set
    std::uint64_t frames_passed_ = 0;    // see picture_frames_passed
    Decoder decoder_;
};

void PicturesDeleter::operator()(Pictures* p) const {
    delete p;
}

namespace {

Player* player_of(HWND box) {
    if (!state().pictures) return nullptr;
    const auto& players = state().pictures->players;
    const auto found = players.find(box);
    return found == players.end() ? nullptr : found->second.get();
}

}  // namespace
}  // namespace detail

void set_picture(Component c, std::span<const std::byte> picture) {
    HWND box = reinterpret_cast<HWND>(get_window_handle(c));
    const detail::ComponentState* st = box ? detail::find(box) : nullptr;
    if (!st || st->entry->kind != Kind::PictureBox) return;
    auto& player = detail::pictures().players[box];
    if (!player) player = std::make_unique<detail::Player>(box);
    player->load(picture);
    detail::pictures_screen_changed();
}

namespace detail {

void paint_picture(HWND box, HDC dc) {
    RECT r;
    GetClientRect(box, &r);
    if (r.right <= 0 || r.bottom <= 0) return;
    if (Player* p = player_of(box); p && p->paint(dc, {r.right, r.bottom})) return;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
}

void pictures_screen_changed() {
    if (!state().pictures) return;
    Pictures& p = *state().pictures;
    bool wanted = false;
    for (const auto& [box, player] : p.players) wanted = wanted || player->wants_to_play();
    p.cover.update(wanted);
    for (auto& [box, player] : p.players) player->screen_changed();
}

unsigned picture_frames_passed(HWND box) {
    const Player* p = player_of(box);
    return p ? static_cast<unsigned>(p->frames_passed()) : 0;
}

void picture_decoded(HWND box) {
    if (Player* p = player_of(box)) p->decoded();
    pictures_screen_changed();
}

void picture_tick(HWND box) {
    if (!state().pictures) return;
    // A playing picture's frames are when the window looks again at what covers it, costing no
    // wake-up of their own.
    if (state().pictures->cover.look_due(GetTickCount64())) pictures_screen_changed();
    if (Player* p = player_of(box)) p->tick();
}

void cover_may_have_changed() {
    if (state().pictures) state().pictures->cover.ask();
}

void covered_timer_fired() {
    if (state().pictures) state().pictures->cover.look_again_if_cover_changed();
}

void stop_picture(HWND box) {
    if (!state().pictures) return;
    state().pictures->players.erase(box);
    pictures_screen_changed();
}

}  // namespace detail
}  // namespace rt
