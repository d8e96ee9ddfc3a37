// play_sound: each call streams its own copy of a wave sound to the default output device from a
// thread of its own, so the GUI thread never waits while a sound plays.
#include <windows.h>
// mmsystem.h needs windows.h first.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/internal.h"
#include "runtime/runtime.h"
#include "runtime/wav.h"

namespace rt {
namespace {

constexpr std::size_t kBlockBytes = 15360;
constexpr std::size_t kBlockCount = 20;
// A device that completes no block for this long is taken as dead.
constexpr DWORD kGiveUpMs = 8888;

using Handle = detail::UniqueHandle;

// waveOutOpen reads a whole WAVEFORMATEX, and cbSize extra bytes behind it for formats other
// than PCM; a "fmt " chunk may be shorter than that, so the copy is zero-filled to cover it.
std::vector<std::byte> format_copy(std::span<const std::byte> fmt) {
    std::vector<std::byte> out(fmt.begin(), fmt.end());
    out.resize(std::max(out.size(), sizeof(WAVEFORMATEX)));
    WAVEFORMATEX head;
    std::memcpy(&head, out.data(), sizeof head);
    if (head.wFormatTag != WAVE_FORMAT_PCM) {
        out.resize(std::max(out.size(), sizeof(WAVEFORMATEX) + head.cbSize));
    }
    return out;
}

class Playback : public std::enable_shared_from_this<Playback> {
  public:
    Playback(std::span<const std::byte> samples, bool loop)
        : samples_(samples.begin(), samples.end()),
          loop_(loop),
          stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          block_done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

    ~Playback() {
        if (device_) waveOutClose(device_);
    }

    // A device that cannot be opened is no error here: the thread then waits out its give-up
    // time, exactly as it would for a device that never finishes a block.
    void open(const std::vector<std::byte>& format) {
        if (waveOutOpen(&device_, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(format.data()),
                        reinterpret_cast<DWORD_PTR>(&Playback::on_device),
                        reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
            device_ = nullptr;
        }
    }

    bool start();
    void stop() const { SetEvent(stop_.get()); }
    HANDLE thread() const { return thread_.get(); }

  private:
    // Runs on the device's own thread: only SetEvent is allowed here.
    static void CALLBACK on_device(HWAVEOUT, UINT msg, DWORD_PTR self, DWORD_PTR, DWORD_PTR) {
        if (msg == WOM_DONE) SetEvent(reinterpret_cast<Playback*>(self)->block_done_.get());
    }
    static DWORD WINAPI thread_main(void* param);
    void stream();
    bool queue(std::size_t slot);
    void release_finished();

    std::vector<std::byte> samples_;
    const bool loop_;
    Handle stop_;
    Handle block_done_;
    Handle thread_;
    HWAVEOUT device_ = nullptr;
    std::vector<std::byte> blocks_ = std::vector<std::byte>(kBlockBytes * kBlockCount);
    std::array<WAVEHDR, kBlockCount> headers_{};
    std::array<bool, kBlockCount> queued_{};
    std::size_t next_sample_byte_ = 0;
};

// Every playback not yet finished, so the shutdown can find them.
struct Registry {
    std::mutex lock;
    std::list<std::shared_ptr<Playback>> running;
};

Registry& registry() {
    static Registry r;
    return r;
}

void unregister(const Playback* p) {
    std::lock_guard guard(registry().lock);
    registry().running.remove_if([p](const auto& q) { return q.get() == p; });
}

bool Playback::start() {
    // The thread holds the playback alive until it has released the device.
    auto* self = new std::shared_ptr<Playback>(shared_from_this());
    std::lock_guard guard(registry().lock);
    thread_.reset(CreateThread(nullptr, 0, &Playback::thread_main, self, 0, nullptr));
    if (!thread_) {
        delete self;
        return false;
    }
    registry().running.push_back(shared_from_this());
    return true;
}

DWORD WINAPI Playback::thread_main(void* param) {
    std::unique_ptr<std::shared_ptr<Playback>> self(static_cast<std::shared_ptr<Playback>*>(param));
    (*self)->stream();
    unregister(self->get());
    return 0;
}

bool Playback::queue(std::size_t slot) {
    if (next_sample_byte_ == samples_.size()) {
        if (!loop_) return false;
        next_sample_byte_ = 0;
    }
    const std::size_t n = std::min(kBlockBytes, samples_.size() - next_sample_byte_);
    std::byte* block = blocks_.data() + slot * kBlockBytes;
    std::memcpy(block, samples_.data() + next_sample_byte_, n);
    next_sample_byte_ += n;

    WAVEHDR& h = headers_[slot];
    h = WAVEHDR{};
    h.lpData = reinterpret_cast<LPSTR>(block);
    h.dwBufferLength = static_cast<DWORD>(n);
    if (waveOutPrepareHeader(device_, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    if (waveOutWrite(device_, &h, sizeof h) != MMSYSERR_NOERROR) {
        waveOutUnprepareHeader(device_, &h, sizeof h);
        return false;
    }
    queued_[slot] = true;
    return true;
}

void Playback::release_finished() {
    for (std::size_t i = 0; i < kBlockCount; ++i) {
        if (queued_[i] && (headers_[i].dwFlags & WHDR_DONE)) {
            waveOutUnprepareHeader(device_, &headers_[i], sizeof headers_[i]);
            queued_[i] = false;
        }
    }
}

void Playback::stream() {
    const HANDLE wake[] = {stop_.get(), block_done_.get()};
    if (!device_) {
        WaitForSingleObject(stop_.get(), kGiveUpMs);
    } else {
        while (true) {
            for (std::size_t i = 0; i < kBlockCount; ++i) {
                if (!queued_[i] && !queue(i)) break;
            }
            if (std::none_of(queued_.begin(), queued_.end(), [](bool q) { return q; })) break;
            const DWORD woke = WaitForMultipleObjects(2, wake, FALSE, kGiveUpMs);
            if (woke != WAIT_OBJECT_0 + 1) break;  // stopped, or the device went silent
            release_finished();
        }
        // Reset hands every queued block back as done; a block still out cannot be unprepared
        // and would keep the device from closing, so wait (briefly) for the last ones.
        waveOutPause(device_);
        waveOutReset(device_);
        for (int tries = 0; tries < 20; ++tries) {
            release_finished();
            if (std::none_of(queued_.begin(), queued_.end(), [](bool q) { return q; })) break;
            WaitForSingleObject(block_done_.get(), 50);
        }
        waveOutClose(device_);
        device_ = nullptr;
    }
    samples_ = {};
    blocks_ = {};
}

}  // namespace

bool play_sound(std::span<const std::byte> sound, bool loop) {
    const auto parts = find_wave_parts(sound);
    if (!parts) return false;
    auto playback = std::make_shared<Playback>(parts->samples, loop);
    playback->open(format_copy(parts->format));
    return playback->start();
}

namespace detail {

void stop_sounds() {
    std::list<std::shared_ptr<Playback>> running;
    {
        std::lock_guard guard(registry().lock);
        running = registry().running;
    }
    for (const auto& p : running) p->stop();
    for (const auto& p : running) WaitForSingleObject(p->thread(), INFINITE);
}

}  // namespace detail
}  // namespace rt
