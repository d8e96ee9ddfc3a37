// The runtime's sound playback under Wine, in process: what reaches the device for each call,
// looping, and the stop at shutdown. CTest gives it the recording sound device of the e2e tests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<char>;

std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A mono 16 kHz 16-bit PCM wave file around these samples.
Bytes wave_of(const Bytes& samples) {
    const std::string fmt("\x01\x00\x01\x00\x80\x3e\x00\x00\x00\x7d\x00\x00\x02\x00\x10\x00", 16);
    std::string body = "WAVEfmt " + le32(16) + fmt + "data" +
                       le32(static_cast<std::uint32_t>(samples.size())) +
                       std::string(samples.begin(), samples.end());
    const std::string file = "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
    return {file.begin(), file.end()};
}

// Samples that never repeat within a block and have no zero byte, so any slip shows.
Bytes samples(std::size_t bytes) {
    Bytes out(bytes);
    for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<char>(1 + (i * 7 + i / 251) % 250);
    return out;
}

bool play(const Bytes& file, bool loop) {
    return rt::play_sound({reinterpret_cast<const std::byte*>(file.data()), file.size()}, loop);
}

// Without silent 16-bit samples: Wine's sound system writes some into the stream when it falls
// behind on a loaded machine, and after the last block. The test sounds hold none of their own.
Bytes audible(const Bytes& b) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2) {
        if (b[i] != 0 || b[i + 1] != 0) out.insert(out.end(), {b[i], b[i + 1]});
    }
    return out;
}

// The streams the recording device has captured, one file per opened stream.
class PlaySoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        wchar_t conf[512] = {};
        ASSERT_GT(GetEnvironmentVariableW(L"ALSA_CONFIG_PATH", conf, 512), 0u)
            << "run through CTest, which sets up the recording sound device";
    }
    void TearDown() override { rt::detail::stop_sounds(); }
    e2e::SoundCapture capture_;
};

TEST_F(PlaySoundTest, RefusesBytesThatHoldNoWaveSoundAndPlaysNothing) {
    const std::string midi = "MThd" + le32(6) + std::string(40, '\0');
    const Bytes not_sound[] = {{}, Bytes(midi.begin(), midi.end()), wave_of({})};
    for (const Bytes& b : not_sound) EXPECT_FALSE(play(b, false));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(capture_.streams().empty());
}

TEST_F(PlaySoundTest, PlaysItsOwnCopyEvenWhenTheCallersBytesChangeAtOnce) {
    const Bytes data = samples(100000);  // several blocks and a partial last one
    Bytes file = wave_of(data);
    ASSERT_TRUE(play(file, false));
    std::fill(file.begin(), file.end(), 0);
    const auto streams = capture_.settled(1, 30s);
    ASSERT_EQ(streams.size(), 1u);
    EXPECT_EQ(audible(streams.begin()->second), data);
}

TEST_F(PlaySoundTest, LoopStartsAgainAtTheFirstSampleUntilStopped) {
    const Bytes data = samples(20000);
    ASSERT_TRUE(play(wave_of(data), true));
    ASSERT_TRUE(e2e::wait_until([&] { return capture_.captured_bytes() > 5 * data.size(); }, 30s));
    rt::detail::stop_sounds();
    const auto streams = capture_.streams();
    ASSERT_EQ(streams.size(), 1u);
    const Bytes got = audible(streams.begin()->second);
    ASSERT_GT(got.size(), 5 * data.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], data[i % data.size()]) << "byte " << i;
    }
}

TEST_F(PlaySoundTest, StopEndsEveryPlaybackBeforeItReturns) {
    const Bytes file = wave_of(samples(960000));  // 30 s: far from over when stopped
    ASSERT_TRUE(play(file, false));
    ASSERT_TRUE(play(file, false));
    ASSERT_TRUE(e2e::wait_until(
        [&] { return capture_.streams().size() == 2 && capture_.captured_bytes() > 200000; }, 20s));
    rt::detail::stop_sounds();
    const std::size_t at_stop = capture_.captured_bytes();
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(capture_.captured_bytes(), at_stop) << "a playback went on after the stop";
    EXPECT_LT(at_stop, 2 * 960000u);
}

}  // namespace
