// Shift+Z on the real trainer under Wine: the spoken help reaches the sound device sample for
// sample, in the background, one independent playback per press.
//
// Sound is captured by pointing the trainer's ALSA at a "file" device that pipes every stream it
// opens into a file of its own; Wine streams into it about four times faster than real time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <thread>

#include "harness.h"
#include "thread_count.h"

namespace e2e {
namespace {

using Bytes = std::vector<char>;

// Where the data model puts the samples of the embedded prompt.
constexpr std::size_t kSamplesAt = 56;
constexpr std::size_t kSampleBytes = 1515904;

std::uint32_t u32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t u16(const Bytes& b, std::size_t at) {
    std::uint16_t v = 0;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
std::string id(const Bytes& b, std::size_t at) {
    return {b.data() + at, 4};
}

// The VOICE_PROMPT resource of the exe under test, read from the file as any tool would.
Bytes embedded_prompt() {
    const std::wstring exe = build_dir() + L"vctrainer.exe";
    HMODULE m = LoadLibraryExW(exe.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!m) return {};
    Bytes out;
    if (HRSRC r = FindResourceW(m, L"VOICE_PROMPT", MAKEINTRESOURCEW(10))) {
        const auto* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
        if (p) out.assign(p, p + SizeofResource(m, r));
    }
    FreeLibrary(m);
    return out;
}

Bytes prompt_samples() {
    const Bytes wav = embedded_prompt();
    if (wav.size() < kSamplesAt + kSampleBytes) return {};
    return {wav.begin() + kSamplesAt, wav.begin() + kSamplesAt + kSampleBytes};
}

// The non-silent 16-bit samples, in order. A device may add silence after the last block, and
// Wine's sound system writes some into the stream when it falls behind on a loaded machine;
// anything else that differs (a sample lost or changed, a restart, bytes of another chunk) shows.
using Samples = std::vector<std::int16_t>;
Samples audible(const Bytes& b) {
    Samples out;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        std::int16_t v;
        std::memcpy(&v, b.data() + i, 2);
        if (v != 0) out.push_back(v);
    }
    return out;
}

// Where two sample streams part ways, told briefly: gtest would print megabytes of samples.
std::string difference(const Samples& got, const Samples& want) {
    const auto g = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first;
    if (got == want) return {};
    return "got " + std::to_string(got.size()) + " audible samples, want " +
           std::to_string(want.size()) + "; first difference at " + std::to_string(g - got.begin());
}

bool is_prefix(const Samples& part, const Samples& whole) {
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

using WindowState = std::vector<std::pair<std::wstring, bool>>;

// A lambda would have the default calling convention, which the 32-bit exe's callback lacks.
BOOL CALLBACK add_window_state(HWND h, LPARAM lp) {
    reinterpret_cast<WindowState*>(lp)->emplace_back(text_of(h), IsWindowVisible(h) != 0);
    return TRUE;
}

// Everything a user could see change: each window's text and whether it shows.
WindowState window_state(HWND main) {
    WindowState out{{text_of(main), IsWindowVisible(main) != 0}};
    EnumChildWindows(main, add_window_state, reinterpret_cast<LPARAM>(&out));
    return out;
}

void shift_z() {
    chord({VK_SHIFT}, 'Z');
}

// How many whole health and wanted-clearing sequences a stream of key events holds.
std::pair<int, int> count_sequences(const std::vector<KeyEvent>& events) {
    const auto health = expected_events("ASPIRINE");
    const auto clear = expected_events("LEAVEMEALONE");
    const auto pairs = as_pairs(events);
    int h = 0, c = 0;
    for (std::size_t i = 0; i < pairs.size();) {
        auto matches = [&](const auto& seq) {
            return i + seq.size() <= pairs.size() &&
                   std::equal(seq.begin(), seq.end(), pairs.begin() + static_cast<long>(i));
        };
        if (matches(health)) {
            ++h;
            i += health.size();
        } else if (matches(clear)) {
            ++c;
            i += clear.size();
        } else {
            ++i;
        }
    }
    return {h, c};
}

TEST(EmbeddedPrompt, IsAMonoPcm16kWaveWithItsDataChunkBeforeAListChunk) {
    const Bytes w = embedded_prompt();
    ASSERT_EQ(w.size(), 1516244u);
    EXPECT_EQ(id(w, 0), "RIFF");
    EXPECT_EQ(u32(w, 4), w.size() - 8);
    EXPECT_EQ(id(w, 8), "WAVE");
    EXPECT_EQ(id(w, 12), "fmt ");
    EXPECT_EQ(u32(w, 16), 16u);
    EXPECT_EQ(u16(w, 20), 1);  // PCM
    EXPECT_EQ(u16(w, 22), 1);
    EXPECT_EQ(u32(w, 24), 16000u);
    EXPECT_EQ(u32(w, 28), 32000u);
    EXPECT_EQ(u16(w, 32), 2);
    EXPECT_EQ(u16(w, 34), 16);
    EXPECT_EQ(id(w, 36), "fact");
    EXPECT_EQ(u32(w, 44), kSampleBytes / 2);
    EXPECT_EQ(id(w, 48), "data");
    EXPECT_EQ(u32(w, 52), kSampleBytes);
    EXPECT_EQ(id(w, kSamplesAt + kSampleBytes), "LIST");
    EXPECT_EQ(id(w, kSamplesAt + kSampleBytes + 8), "INFO");
    EXPECT_EQ(kSamplesAt + kSampleBytes + 8 + u32(w, kSamplesAt + kSampleBytes + 4), w.size());
    // Something is said: the samples are not all silence.
    const Bytes samples = prompt_samples();
    EXPECT_GT(std::count_if(samples.begin(), samples.end(), [](char c) { return c != 0; }),
              static_cast<long>(kSampleBytes / 4));
}

class VoicePromptTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(capture_.configured()) << "run through CTest, which sets up the capture device";
        expected_ = prompt_samples();
        ASSERT_EQ(expected_.size(), kSampleBytes);
        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
    }

    SoundCapture capture_;
    Bytes expected_;
    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
};

TEST_F(VoicePromptTest, ShiftZPlaysTheDataChunkOnceAndNothingElseWithNoVisibleEffect) {
    const auto before = window_state(main_);
    shift_z();
    const auto streams = capture_.settled(1, 60s);
    ASSERT_EQ(streams.size(), 1u);
    // Every sample, in order, and nothing of the LIST chunk behind them.
    EXPECT_EQ(difference(audible(streams.begin()->second), audible(expected_)), "");
    EXPECT_GE(streams.begin()->second.size(), kSampleBytes);
    EXPECT_EQ(window_state(main_), before);
    EXPECT_TRUE(trainer_->windows_of_class(L"#32770").empty()) << "a message was shown";
    EXPECT_TRUE(trainer_->running());
}

TEST_F(VoicePromptTest, ASecondPressPlaysFromTheStartBesideTheFirstWhichGoesOn) {
    shift_z();
    ASSERT_TRUE(wait_until([&] { return capture_.captured_bytes() > 150000; }, 20s));
    shift_z();
    ASSERT_TRUE(wait_until([&] { return capture_.streams().size() == 2; }, 20s));
    // The first was still playing when the second began.
    std::size_t longest = 0;
    for (const auto& [name, b] : capture_.streams()) longest = std::max(longest, b.size());
    EXPECT_LT(longest, kSampleBytes);

    const auto streams = capture_.settled(2, 60s);
    ASSERT_EQ(streams.size(), 2u);
    for (const auto& [name, b] : streams) {
        EXPECT_EQ(difference(audible(b), audible(expected_)), "") << "neither is cut or restarted";
    }
}

TEST_F(VoicePromptTest, BothAutoModesKeepTypingWhileThePromptPlays) {
    StandinGame game;
    chord({VK_SHIFT}, 'X');
    chord({VK_SHIFT}, 'C');
    shift_z();
    ASSERT_TRUE(wait_until([&] { return capture_.captured_bytes() > 100000; }, 20s));

    // A stretch of at least three seconds that lies wholly inside the playback.
    const std::size_t seen = game.trainer_events().size();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(3s);
    const auto events = game.trainer_events();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_LT(capture_.captured_bytes(), kSampleBytes) << "the prompt ended too early to judge";

    const auto [health, clear] =
        count_sequences({events.begin() + static_cast<long>(seen), events.end()});
    // Every 300 ms and every 500 ms; generous bounds for a loaded machine.
    EXPECT_GE(health, static_cast<int>(seconds / 0.3 / 2))
        << "health sequences in " << seconds << " s";
    EXPECT_GE(clear, static_cast<int>(seconds / 0.5 / 2))
        << "clearing sequences in " << seconds << " s";

    chord({VK_SHIFT}, 'X');
    chord({VK_SHIFT}, 'C');
    const auto streams = capture_.settled(1, 60s);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(difference(audible(streams.begin()->second), audible(expected_)), "");
}

TEST_F(VoicePromptTest, ClosingTheWindowStopsThePromptAndTheProcessThenEnds) {
    shift_z();
    shift_z();
    ASSERT_TRUE(wait_until([&] { return capture_.streams().size() == 2; }, 20s));
    ASSERT_TRUE(wait_until([&] { return capture_.captured_bytes() > 300000; }, 20s));
    PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(trainer_->wait(10s), exited(0));

    const auto at_exit = capture_.streams();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(capture_.captured_bytes(), SoundCapture::total(at_exit))
        << "sound went on after the end";
    ASSERT_EQ(at_exit.size(), 2u);
    for (const auto& [name, b] : at_exit) {
        EXPECT_LT(b.size(), kSampleBytes) << "the prompt was not stopped";
        EXPECT_TRUE(is_prefix(audible(b), audible(expected_)));
    }
}

// CTest runs these without the capture device: Wine then has no wave output device at all.
class NoSoundDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(SoundCapture().configured()) << "a sound device is configured";
        trainer_ = start_trainer();
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
        // Let start-up threads come and go before counting.
        std::this_thread::sleep_for(1s);
        baseline_ = thread_count(trainer_->pid());
    }

    std::unique_ptr<Process> trainer_;
    HWND main_ = nullptr;
    int baseline_ = 0;
};

TEST_F(NoSoundDeviceTest,
       ShiftZShowsNothingKeepsHotkeysWorkingAndReleasesItsPlaybackAfterAboutNineSeconds) {
    StandinGame game;
    const auto before = window_state(main_);
    const auto pressed = std::chrono::steady_clock::now();
    shift_z();
    EXPECT_TRUE(wait_until([&] { return thread_count(trainer_->pid()) > baseline_; }, 3s))
        << "no playback was started";
    // Wine's sound system may keep a thread of its own from the first open on; the playback's
    // end shows as the count falling from its peak.
    std::this_thread::sleep_for(500ms);
    const int peak = thread_count(trainer_->pid());

    chord({VK_CONTROL}, VK_F1);
    EXPECT_EQ(as_pairs(game.wait_for_trainer_events(16, 3s)), expected_events("ASPIRINE"));
    EXPECT_EQ(window_state(main_), before);
    EXPECT_TRUE(trainer_->windows_of_class(L"#32770").empty()) << "a message was shown";

    ASSERT_TRUE(wait_until([&] { return thread_count(trainer_->pid()) < peak; }, 20s))
        << "the playback never gave up";
    const double after =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - pressed).count();
    EXPECT_GT(after, 6.0);
    EXPECT_LT(after, 14.0);
    EXPECT_TRUE(trainer_->running());
}

TEST_F(NoSoundDeviceTest, ClosingWhileAPlaybackWaitsForItsDeviceEndsAtOnce) {
    shift_z();
    ASSERT_TRUE(wait_until([&] { return thread_count(trainer_->pid()) > baseline_; }, 3s));
    const auto start = std::chrono::steady_clock::now();
    PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(trainer_->wait(10s), exited(0));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << "shutdown sat out the device wait";
}

}  // namespace
}  // namespace e2e
