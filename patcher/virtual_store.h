// Where Windows shows the game a copy of its files from the player's VirtualStore (UAC
// virtualization), decided from what Windows itself decides it by: platform-free.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patcher {

// What the game's executable says about how Windows starts it.
struct GameExe {
    bool x86 = false;         // its machine is 32-bit x86
    bool asks_level = false;  // its embedded manifest holds a requestedExecutionLevel
    bool as_admin = false;    // a compatibility layer (per user or per machine) says RUNASADMIN
};

// The system's side: the policy values (absent is on, as Windows reads them), the system drive
// ("C:"), the folders whose files Windows redirects (Program Files, ProgramData, Windows, each a
// full path) and the player's local application data folder, under which the VirtualStore lies.
struct Virtualization {
    std::optional<std::uint32_t> enable_lua;
    std::optional<std::uint32_t> enable_virtualization;
    std::wstring system_drive;
    std::vector<std::wstring> redirected_roots;
    std::wstring local_app_data;
};

// True when file (a full path) lies in one of the redirected folders on the system drive: only
// there does the game's executable matter.
bool in_redirected_root(std::wstring_view file, const Virtualization& system);

// The copy of file (a full path) in the player's VirtualStore that a game started without
// elevation reads in the file's place where one exists, or empty where Windows does not redirect
// the game: a 64-bit or unknown executable, a manifest that asks for a level, RUNASADMIN, UAC or
// its virtualization off, a file outside the redirected folders.
std::wstring virtual_store_copy(std::wstring_view file, const GameExe& exe,
                                const Virtualization& system);

// True when a compatibility layers value ("~ RUNASADMIN WIN98") holds the RUNASADMIN layer.
bool layers_run_as_admin(std::wstring_view layers);

}  // namespace patcher
