// The spoken help prompt of Shift+Z.
#include "trainer/voice.h"

namespace trainer {

// The prompt is not part of the program yet; the hotkey is registered and does nothing.
void play_voice_prompt() {}

}  // namespace trainer
