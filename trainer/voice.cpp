// The spoken help prompt of Shift+Z.
#include "trainer/voice.h"

#include "runtime/runtime.h"

namespace trainer {

// Returns at once; a second press starts another playback beside the first.
void play_voice_prompt() {
    rt::play_sound(rt::resource_bytes(L"VOICE_PROMPT"), false);
}

}  // namespace trainer
