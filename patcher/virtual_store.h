// Where Windows shows the game a copy of its files from the player's VirtualStore (UAC
// virtualization), decided from what Windows itself decides it by: platform-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patcher {

// What the game's executable says about how Windows starts it; each fact nothing where the
// trainer can't be sure of it (an executable it can't read, a mark where Windows may not look).
struct GameExe {
    // Its machine is 32-bit x86.
    std::optional<bool> x86 = std::nullopt;
    // Its embedded manifest holds a requestedExecutionLevel.
    std::optional<bool> asks_level = std::nullopt;
    // A compatibility layer (per user or per machine) says RUNASADMIN.
    std::optional<bool> as_admin = std::nullopt;
};

// The system's side: the policy values (absent is on, as Windows reads them), the system drive
// ("C:"), the folders whose files Windows redirects (Program Files, ProgramData, Windows) and the
// player's local application data folder, under which the VirtualStore lies; each folder a full
// path without a final "\", as rt::known_folder gives it.
struct Virtualization {
    std::optional<std::uint32_t> enable_lua;
    std::optional<std::uint32_t> enable_virtualization;
    std::wstring system_drive;
    std::vector<std::wstring> redirected_roots;
    std::wstring local_app_data;
};

// The place of file's copy (file a full path) in the player's VirtualStore, where Windows keeps
// the copy that it shows a redirected program: empty where the file lies outside the redirected
// folders on the system drive, or no local application data is known.
std::wstring virtual_store_path(std::wstring_view file, const Virtualization& system);

// Which file the game reads where both its folder's file and a VirtualStore copy exist: the copy
// where Windows redirects the game (a 32-bit executable whose manifest asks no level, no
// RUNASADMIN, UAC and its virtualization on), the folder's where a fact known says it does not,
// and Unsure where that hangs on a fact the trainer can't be sure of.
enum class GameReads { Folder, Copy, Unsure };
GameReads game_reads(const GameExe& exe, const Virtualization& system);

// True when a compatibility layers value ("~ RUNASADMIN WIN98") holds the RUNASADMIN layer.
bool layers_run_as_admin(std::wstring_view layers);

}  // namespace patcher
