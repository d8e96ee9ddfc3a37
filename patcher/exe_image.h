// The game executable's machine and manifest, read from its bytes (a PE image): platform-free.
#pragma once

#include <optional>
#include <string_view>

namespace patcher {

// What the executable says about how Windows starts it.
struct ExeImage {
    bool x86 = false;         // its machine is 32-bit x86
    bool asks_level = false;  // its embedded manifest holds a requestedExecutionLevel
};

// Nothing where the bytes are not a PE image. The bytes are outside input: any of them may lie.
std::optional<ExeImage> read_exe_image(std::string_view bytes);

}  // namespace patcher
