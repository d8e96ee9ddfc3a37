// Where Windows shows the game a copy of its files from the player's VirtualStore.
#include "patcher/virtual_store.h"

#include "patcher/letters.h"

namespace patcher {
namespace {

// True when path lies below folder (a full path), in any case of its ASCII letters.
bool below(std::wstring_view path, std::wstring_view folder) {
    return !folder.empty() && path.size() > folder.size() + 1 &&
           same_ignoring_case(path.substr(0, folder.size()), folder) &&
           path[folder.size()] == L'\\';
}

bool on_drive(std::wstring_view path, std::wstring_view drive) {
    return drive.size() == 2 && drive[1] == L':' && path.size() > 2 &&
           same_ignoring_case(path.substr(0, 2), drive) && path[2] == L'\\';
}

bool in_redirected_root(std::wstring_view file, const Virtualization& system) {
    if (!on_drive(file, system.system_drive)) return false;
    for (const std::wstring& root : system.redirected_roots) {
        if (on_drive(root, system.system_drive) && below(file, root)) return true;
    }
    return false;
}

// A policy value: absent or anything but 0 is on.
bool on(const std::optional<std::uint32_t>& value) {
    return !value || *value != 0;
}

}  // namespace

std::wstring virtual_store_path(std::wstring_view file, const Virtualization& system) {
    if (system.local_app_data.empty() || !in_redirected_root(file, system)) return {};
    return system.local_app_data + L"\\VirtualStore" + std::wstring(file.substr(2));
}

GameReads game_reads(const GameExe& exe, const Virtualization& system) {
    if (!on(system.enable_lua) || !on(system.enable_virtualization)) return GameReads::Folder;
    // Every condition must hold for Windows to redirect: one known not to settles it, and only
    // where all are known is the copy sure.
    const std::optional<bool> holds[] = {
        exe.x86,
        exe.asks_level ? std::optional(!*exe.asks_level) : std::nullopt,
        exe.as_admin ? std::optional(!*exe.as_admin) : std::nullopt,
    };
    bool sure = true;
    for (const std::optional<bool>& condition : holds) {
        if (condition == false) return GameReads::Folder;
        sure = sure && condition.has_value();
    }
    return sure ? GameReads::Copy : GameReads::Unsure;
}

bool layers_run_as_admin(std::wstring_view layers) {
    std::size_t start = 0;
    while (start < layers.size()) {
        std::size_t end = layers.find(L' ', start);
        if (end == std::wstring_view::npos) end = layers.size();
        if (same_ignoring_case(layers.substr(start, end - start), L"RUNASADMIN")) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace patcher
