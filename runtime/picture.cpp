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

#include "runtime/film.h"
#include "runtime/gif.h"
#include "runtime/handles.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace rt {
namespace detail {

class Player;

// Whether the main window is wholly covered by the windows in front of it (a full-screen game),
// learnt from the system's events as they come: the foreground window, windows shown, hidden,
// minimised, restored, cloaked or moved, the main window's own activation and moves, and the end
// of a thread whose windows cover it (a window goes with its thread: a game that ends). It
// watches only while a picture wants to play, so a box off screen costs nothing, and sets no
// timer. Wine raises none of these events but a window's creation: there the main window's
// deactivation tells that it is covered, and its activation or the end of the covering windows'
// threads that it is not; a covering window hidden while its thread goes on is not seen there.
class CoverWatch {
  public:
    CoverWatch() = default;
    CoverWatch(const CoverWatch&) = delete;
    CoverWatch& operator=(const CoverWatch&) = delete;
    ~CoverWatch() { stop(); }

    bool covered() const { return covered_; }

    // Watches and answers anew while `wanted`; otherwise stops watching and counts as uncovered.
    void update(bool wanted) {
        if (!wanted) {
            stop();
            return;
        }
        if (hooks_.empty()) start();
        InFront in_front;
        covered_ = main_covered(in_front);
        follow_moves(covered_ ? in_front.processes : std::vector<DWORD>{});
        follow_ends(covered_ ? in_front.threads : std::vector<DWORD>{});
    }

  private:
    // EVENT_OBJECT_CLOAKED and _UNCLOAKED, of Windows 8 and later.
    static constexpr DWORD kObjectCloaked = 0x8017, kObjectUncloaked = 0x8018;

    // Changes that can cover or uncover the window, of any process but this one, whose own
    // changes reach its windows as messages.
    void start() {
        constexpr std::pair<DWORD, DWORD> kRanges[] = {
            {EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND},
            {EVENT_SYSTEM_MOVESIZEEND, EVENT_SYSTEM_MOVESIZEEND},
            {EVENT_SYSTEM_MINIMIZESTART, EVENT_SYSTEM_MINIMIZEEND},
            {EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE},
            {kObjectCloaked, kObjectUncloaked},
        };
        for (const auto& [first, last] : kRanges) {
            if (HWINEVENTHOOK h =
                    SetWinEventHook(first, last, nullptr, on_event, 0, 0,
                                    WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS)) {
                hooks_.push_back(h);
            }
        }
    }

    void stop() {
        for (HWINEVENTHOOK h : hooks_) UnhookWinEvent(h);
        hooks_.clear();
        follow_moves({});
        follow_ends({});
        covered_ = false;
    }

    // A thread whose windows cover part of the main window, and the wait for its end.
    struct ThreadEnd {
        DWORD id = 0;
        UniqueHandle thread;
        HANDLE wait = nullptr;
    };

    // Waits, in the system's wait thread, for the end of each of these threads while they cover
    // the main window; an end posts the main window a word to look again.
    void follow_ends(const std::vector<DWORD>& threads) {
        std::vector<ThreadEnd> kept;
        for (ThreadEnd& t : ends_) {
            if (std::find(threads.begin(), threads.end(), t.id) != threads.end()) {
                kept.push_back(std::move(t));
            } else {
                // Waits for a callback under way, which only posts a message.
                UnregisterWaitEx(t.wait, INVALID_HANDLE_VALUE);
            }
        }
        for (const DWORD id : threads) {
            const bool followed =
                std::any_of(kept.begin(), kept.end(), [&](const auto& t) { return t.id == id; });
            if (followed) continue;
            ThreadEnd t{id, UniqueHandle(OpenThread(SYNCHRONIZE, FALSE, id))};
            if (!t.thread || !RegisterWaitForSingleObject(
                                 &t.wait, t.thread.get(), on_thread_end, state().main, INFINITE,
                                 WT_EXECUTEONLYONCE | WT_EXECUTEINWAITTHREAD)) {
                continue;
            }
            kept.push_back(std::move(t));
        }
        ends_ = std::move(kept);
    }

    static void CALLBACK on_thread_end(void* main, BOOLEAN) {
        PostMessageW(static_cast<HWND>(main), kMsgCoverMayHaveChanged, 0, 0);
    }

    // Moves and resizes are followed only in the processes whose windows cover the main window,
    // and only while they do: a hook on every process's locations would also wake for every move
    // of the mouse pointer.
    void follow_moves(const std::vector<DWORD>& processes) {
        std::vector<std::pair<DWORD, HWINEVENTHOOK>> kept;
        for (auto& [pid, hook] : moves_) {
            if (std::find(processes.begin(), processes.end(), pid) != processes.end()) {
                kept.emplace_back(pid, hook);
            } else {
                UnhookWinEvent(hook);
            }
        }
        for (const DWORD pid : processes) {
            const bool followed = std::any_of(kept.begin(), kept.end(),
                                              [&](const auto& m) { return m.first == pid; });
            if (followed) continue;
            if (HWINEVENTHOOK h =
                    SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                    nullptr, on_event, pid, 0, WINEVENT_OUTOFCONTEXT)) {
                kept.emplace_back(pid, h);
            }
        }
        moves_ = std::move(kept);
    }

    static void CALLBACK on_event(HWINEVENTHOOK, DWORD, HWND hwnd, LONG object, LONG child, DWORD,
                                  DWORD) {
        // Windows only: not the caret, the pointer or the parts of a window.
        if (hwnd && object == OBJID_WINDOW && child == CHILDID_SELF) pictures_screen_changed();
    }

    // Whether a window hides what lies behind it. A layered window may let it show through (a
    // colour key, per-pixel alpha), and so may a click-through one (the overlays that games and
    // their launchers put over the screen): neither counts, so that a box that can be seen plays.
    static bool hides_behind(HWND hwnd) {
        if (!IsWindowVisible(hwnd) || IsIconic(hwnd)) return false;
        const auto ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        if (ex & (WS_EX_LAYERED | WS_EX_TRANSPARENT)) return false;
        return !cloaked(hwnd);
    }

    // Hidden by the system though shown (another virtual desktop, a suspended app): Windows 8
    // and later.
    static bool cloaked(HWND hwnd) {
        using GetAttribute = HRESULT(WINAPI*)(HWND, DWORD, void*, DWORD);
        static const auto get =
            exported<GetAttribute>(system_library(L"dwmapi.dll"), "DwmGetWindowAttribute");
        constexpr DWORD kCloaked = 14;  // DWMWA_CLOAKED
        DWORD value = 0;
        return get && SUCCEEDED(get(hwnd, kCloaked, &value, sizeof value)) && value != 0;
    }

    // The processes and threads of the windows that cover part of the main window.
    struct InFront {
        std::vector<DWORD> processes;
        std::vector<DWORD> threads;
    };

    // The main window's rectangle less those of the windows in front of it, in z-order; covered
    // when nothing is left. `in_front` gets whose windows cover part of it.
    static bool main_covered(InFront& in_front) {
        const HWND main = state().main;
        RECT rect;
        if (!main || !GetWindowRect(main, &rect) || IsRectEmpty(&rect)) return false;
        const GdiObject<HRGN> left(CreateRectRgnIndirect(&rect));
        if (!left) return false;
        // Bounded, as the z-order may change under the walk.
        int n = 0;
        for (HWND h = GetWindow(main, GW_HWNDPREV); h && n < 10000;
             h = GetWindow(h, GW_HWNDPREV), ++n) {
            RECT r, overlap;
            if (!hides_behind(h) || !GetWindowRect(h, &r) || !IntersectRect(&overlap, &r, &rect)) {
                continue;
            }
            DWORD pid = 0;
            const DWORD tid = GetWindowThreadProcessId(h, &pid);
            for (auto [list, id] :
                 {std::pair{&in_front.processes, pid}, {&in_front.threads, tid}}) {
                if (std::find(list->begin(), list->end(), id) == list->end()) list->push_back(id);
            }
            const GdiObject<HRGN> window(CreateRectRgnIndirect(&r));
            if (window &&
                CombineRgn(left.get(), left.get(), window.get(), RGN_DIFF) == NULLREGION) {
                return true;
            }
        }
        return false;
    }

    std::vector<HWINEVENTHOOK> hooks_;
    std::vector<std::pair<DWORD, HWINEVENTHOOK>> moves_;
    std::vector<ThreadEnd> ends_;
    bool covered_ = false;
};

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

}  // namespace

// One picture box's picture, played by a timer on the box, on the GUI thread. The frame on show
// is the one the film's clock gives (film.h); the timer is armed for the moment the next one is
// due. While the box is off screen (another page, a minimised or covered window) the timer is
// killed, nothing of the picture runs and the film's clock stands still. Decoding is slow, so a
// thread of its own does it, once per picture, and tells the box when it is done. A patch run's
// walk pumps the GUI thread's messages, so the timer fires during it too.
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
        shown_.reset();
        InvalidateRect(box_, nullptr, TRUE);
        // The same picture again restarts it, without decoding it again (or waiting for a decode
        // under way). The bytes are kept only until they are decoded; the picture is known again
        // by its fingerprint.
        const std::uint64_t print = fingerprint(bytes);
        if (print != fingerprint_) {
            join_decoder();
            fingerprint_ = print;
            animation_.reset();
            if (is_gif(bytes)) decode(bytes);
        }
        adopt_decoded();
        make_film();
    }

    // The decoder has put its animation in decoded_.
    void decoded() { adopt_decoded(); }

    // Whether it would play, were its window not covered.
    bool wants_to_play() const { return film_ && in_view(box_); }

    // The box may have come on screen or gone from it. A film loaded or decoded starts here too,
    // once the cover watch has answered: its first answer can hold the GUI thread a while, and a
    // film started before it (the x86 exe under qemu) stood still on screen for 300 ms and then
    // skipped ahead, as the clock had gone on.
    void screen_changed() {
        if (on_screen(box_)) {
            play_if_on_screen();
        } else {
            park();
        }
    }

    // The frame timer fired. Off screen without a word to screen_changed (a hidden parent), it
    // parks.
    void tick() {
        if (!playing_ || !on_screen(box_)) {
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
    void decode(std::span<const std::byte> bytes) {
        bytes_.assign(bytes.begin(), bytes.end());
        try {
            decoder_ = std::thread([this] {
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
                    decoding_done_ = true;
                }
                PostMessageW(box_, kMsgPictureDecoded, 0, 0);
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

    // Takes the decoder's animation, once it is done, and makes its film.
    void adopt_decoded() {
        {
            std::lock_guard lock(mutex_);
            if (!decoding_done_) return;
            animation_ = std::move(decoded_);
        }
        join_decoder();
        make_film();
    }

    // The animation's film, parked at its first frame; none while there is no animation.
    void make_film() {
        film_.reset();
        if (!animation_ || animation_->frames.empty()) return;
        std::vector<std::uint32_t> delays;
        for (const Frame& f : animation_->frames) delays.push_back(f.delay_ms);
        film_.emplace(delays);
    }

    // Goes on from where the film was parked (its first frame, after a load).
    void play_if_on_screen() {
        if (playing_ || !film_ || !on_screen(box_)) return;
        playing_ = true;
        film_->play(GetTickCount64());
        show_and_arm();
    }

    void park() {
        if (!playing_) return;
        playing_ = false;
        KillTimer(box_, kFrameTimer);
        armed_ms_ = 0;
        if (film_) film_->park(GetTickCount64());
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

    // FNV-1a over the bytes and their length.
    static std::uint64_t fingerprint(std::span<const std::byte> bytes) {
        std::uint64_t h = 0xCBF29CE484222325u ^ bytes.size();
        for (const std::byte b : bytes) h = (h ^ static_cast<std::uint8_t>(b)) * 0x100000001B3u;
        return h;
    }

    // The box's frame timer; the box has no other.
    static constexpr UINT_PTR kFrameTimer = 1;
    // How late a tick may come and the timer still be left at its period.
    static constexpr UINT kLateSlackMs = 4;

    HWND box_;
    std::uint64_t fingerprint_ = 0;  // of the picture loaded last
    std::shared_ptr<const Animation> animation_;
    std::optional<Film> film_;           // the animation's frames on the clock
    std::optional<FilmPosition> shown_;  // the frame on show, none before the first
    bool playing_ = false;               // the frame timer runs and the film's clock with it
    UINT armed_ms_ = 0;                  // the timer's period, 0 while it is not set
    std::uint64_t frames_passed_ = 0;    // see picture_frames_passed

    // The decoder's side: it reads bytes_ and sets decoded_ and decoding_done_.
    std::vector<std::byte> bytes_;
    std::thread decoder_;
    std::mutex mutex_;
    std::shared_ptr<const Animation> decoded_;
    bool decoding_done_ = false;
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
    if (Player* p = player_of(box)) p->tick();
}

void stop_picture(HWND box) {
    if (!state().pictures) return;
    state().pictures->players.erase(box);
    pictures_screen_changed();
}

}  // namespace detail
}  // namespace rt
