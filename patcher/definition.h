// The model definition rewrite that decides what the tank cheat delivers: bytes in, bytes out.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace patcher {

// Which vehicle the game's tank cheat delivers once the definition file is written.
enum class Version { Plane, Tank };

// The definition file with only the model ids of its hunter and rhino lines in the cars section
// set for the version; every other byte is kept. Empty when the file is not one we can safely
// change: not exactly one hunter and one rhino line there, or ids other than 155 and 162.
std::optional<std::string> rewrite_definition(std::string_view file, Version v);

}  // namespace patcher
