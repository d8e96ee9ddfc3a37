// The voice prompt action: one playback of the embedded prompt per press, played once.
#include "trainer/voice.h"

#include <gtest/gtest.h>

#include "fake_runtime.h"

namespace {

TEST(VoicePrompt, EachPressStartsOnePlaybackOfTheEmbeddedPromptWithoutLoop) {
    fake::reset();
    const auto prompt = rt::resource_bytes(L"VOICE_PROMPT");
    trainer::play_voice_prompt();
    trainer::play_voice_prompt();
    const auto& sounds = fake::runtime().sounds;
    ASSERT_EQ(sounds.size(), 2u);
    for (const auto& s : sounds) {
        EXPECT_EQ(s.data, prompt.data());
        EXPECT_EQ(s.size, prompt.size());
        EXPECT_FALSE(s.loop);
    }
}

}  // namespace
