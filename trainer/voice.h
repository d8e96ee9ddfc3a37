// The spoken help prompt of Shift+Z.
#pragma once

namespace trainer {

void play_voice_prompt();

}  // namespace trainer
