// play_sound: each call streams its own copy of a wave sound to the default output device from a
// thread of its own. On the GUI thread the call copies a sound that is not one of the exe's
// resources (its bytes may change once the call returns) and makes the thread; the thread copies
// an embedded sound, opens the device and feeds it, so the GUI thread never waits for the device
// nor while a sound plays.
#include <windows.h>
// mmsystem.h needs windows.h first.
#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "runtime/internal.h"
#include "runtime/runtime.h"
#include "runtime/wav.h"

namespace rt {
namespace detail {
namespace {

constexpr std::size_t kBlockBytes = 15360;
constexpr std::size_t kBlockCount = 20;
// A device that completes no block for this long is taken as dead.
constexpr DWORD kGiveUpMs = 8888;

using Handle = detail::UniqueHandle;

// The wave output functions. Their library is loaded by the first playback's thread, from Windows'
// system folder: linked to the exe it would be loaded at every start (some 7 ms under Wine), for a
// sound that most runs never play. Null when it can't be loaded.
struct WaveOut {
    decltype(&waveOutOpen) open;
    decltype(&waveOutClose) close;
    decltype(&waveOutPrepareHeader) prepare;
    decltype(&waveOutUnprepareHeader) unprepare;
    decltype(&waveOutWrite) write;
    decltype(&waveOutPause) pause;
    decltype(&waveOutReset) reset;
};

const WaveOut* wave_out() {
    static const WaveOut* const loaded = []() -> const WaveOut* {
        HMODULE winmm = detail::system_library(L"winmm.dll");
        if (!winmm) return nullptr;
        static const WaveOut w{
            detail::exported<decltype(&waveOutOpen)>(winmm, "waveOutOpen"),
            detail::exported<decltype(&waveOutClose)>(winmm, "waveOutClose"),
            detail::exported<decltype(&waveOutPrepareHeader)>(winmm, "waveOutPrepareHeader"),
            detail::exported<decltype(&waveOutUnprepareHeader)>(winmm, "waveOutUnprepareHeader"),
            detail::exported<decltype(&waveOutWrite)>(winmm, "waveOutWrite"),
            detail::exported<decltype(&waveOutPause)>(winmm, "waveOutPause"),
            detail::exported<decltype(&waveOutReset)>(winmm, "waveOutReset"),
        };
        const bool all =
            w.open && w.close && w.prepare && w.unprepare && w.write && w.pause && w.reset;
        return all ? &w : nullptr;
    }();
    return loaded;
}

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

// The exe's own embedded resources: nothing changes them while the process lives. (The section
// that holds them is not always marked read-only: GNU ld marks it writable.)
bool embedded_resource(std::span<const std::byte> bytes) {
    const auto base = reinterpret_cast<std::uintptr_t>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& resources =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_RESOURCE];
    const std::uintptr_t begin = base + resources.VirtualAddress;
    const std::uintptr_t end = begin + resources.Size;
    const auto first = reinterpret_cast<std::uintptr_t>(bytes.data());
    return resources.Size > 0 && first >= begin && first <= end && bytes.size() <= end - first;
}

// Every playback not yet finished is in the state's list, so that the shutdown can find it.
void unregister(const Playback* p) {
    Sounds& sounds = state().sounds;
    std::lock_guard guard(sounds.lock);
    sounds.running.remove_if([p](const auto& q) { return q.get() == p; });
}

void enrol(std::shared_ptr<Playback> p) {
    Sounds& sounds = state().sounds;
    std::lock_guard guard(sounds.lock);
    sounds.running.push_back(std::move(p));
}

}  // namespace

class Playback : public std::enable_shared_from_this<Playback> {
  public:
    // Copying the samples and opening the device take milliseconds each, so both are left to the
    // playback's thread. Bytes that may change once the call has returned are copied here.
    Playback(const WaveParts& parts, bool loop)
        : loop_(loop),
          stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
          block_done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
        if (embedded_resource(parts.samples) && embedded_resource(parts.format)) {
            source_ = parts;
        } else {
            samples_.assign(parts.samples.begin(), parts.samples.end());
            format_ = format_copy(parts.format);
        }
    }

    ~Playback() {
        if (device_) wave_out()->close(device_);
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

    void prepare();
    void open();

    WaveParts source_;  // embedded bytes that the thread copies; empty once copied
    std::vector<std::byte> samples_;
    std::vector<std::byte> format_;
    const bool loop_;
    Handle stop_;
    Handle block_done_;
    Handle thread_;
    HWAVEOUT device_ = nullptr;
    std::vector<std::byte> blocks_;
    std::array<WAVEHDR, kBlockCount> headers_{};
    std::array<bool, kBlockCount> queued_{};
    std::size_t next_sample_byte_ = 0;
};

bool Playback::start() {
    // The thread holds the playback alive until it has released the device.
    auto* self = new std::shared_ptr<Playback>(shared_from_this());
    thread_.reset(CreateThread(nullptr, 0, &Playback::thread_main, self, 0, nullptr));
    if (!thread_) {
        delete self;
        return false;
    }
    return true;
}

DWORD WINAPI Playback::thread_main(void* param) {
    std::unique_ptr<std::shared_ptr<Playback>> self(static_cast<std::shared_ptr<Playback>*>(param));
    (*self)->prepare();
    (*self)->stream();
    unregister(self->get());
    return 0;
}

void Playback::prepare() {
    // A stop that came before the thread ran leaves the sound uncopied and the device alone.
    if (WaitForSingleObject(stop_.get(), 0) == WAIT_OBJECT_0) return;
    if (!source_.samples.empty()) {
        samples_.assign(source_.samples.begin(), source_.samples.end());
        format_ = format_copy(source_.format);
        source_ = {};
    }
    blocks_.resize(kBlockBytes * kBlockCount);
    open();
}

// A device that cannot be opened is no error here: the thread then waits out its give-up time,
// exactly as it would for a device that never finishes a block.
void Playback::open() {
    const WaveOut* out = wave_out();
    if (!out ||
        out->open(&device_, WAVE_MAPPER, reinterpret_cast<const WAVEFORMATEX*>(format_.data()),
                  reinterpret_cast<DWORD_PTR>(&Playback::on_device),
                  reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
        device_ = nullptr;
    }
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
    if (wave_out()->prepare(device_, &h, sizeof h) != MMSYSERR_NOERROR) return false;
    if (wave_out()->write(device_, &h, sizeof h) != MMSYSERR_NOERROR) {
        wave_out()->unprepare(device_, &h, sizeof h);
        return false;
    }
    queued_[slot] = true;
    return true;
}

void Playback::release_finished() {
    for (std::size_t i = 0; i < kBlockCount; ++i) {
        if (queued_[i] && (headers_[i].dwFlags & WHDR_DONE)) {
            wave_out()->unprepare(device_, &headers_[i], sizeof headers_[i]);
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
        wave_out()->pause(device_);
        wave_out()->reset(device_);
        for (int tries = 0; tries < 20; ++tries) {
            release_finished();
            if (std::none_of(queued_.begin(), queued_.end(), [](bool q) { return q; })) break;
            WaitForSingleObject(block_done_.get(), 50);
        }
        wave_out()->close(device_);
        device_ = nullptr;
    }
    samples_ = {};
    blocks_ = {};
}

void stop_sounds() {
    std::list<std::shared_ptr<Playback>> running;
    {
        std::lock_guard guard(state().sounds.lock);
        running = state().sounds.running;
    }
    for (const auto& p : running) p->stop();
    for (const auto& p : running) {
        if (p->thread()) WaitForSingleObject(p->thread(), INFINITE);
    }
}

}  // namespace detail

bool play_sound(std::span<const std::byte> sound, bool loop) {
    const auto parts = find_wave_parts(sound);
    if (!parts) return false;
    auto playback = std::make_shared<detail::Playback>(*parts, loop);
    // Enrolled before its thread exists: a thread that ends at once takes out what is there.
    detail::enrol(playback);
    if (playback->start()) return true;
    detail::unregister(playback.get());
    return false;
}

}  // namespace rt
