// The stand-in full-screen game (cover_game.exe): its commands, and an owner that starts it
// beside the running program, tells it what to do and ends it.
#pragma once

#include <windows.h>

#include <string>

#include "own_folder.h"

namespace cover_game {

inline constexpr UINT kShowFull = WM_APP + 1;
inline constexpr UINT kFocusSmall = WM_APP + 2;
inline constexpr UINT kMinimiseFull = WM_APP + 3;
inline constexpr UINT kHideFull = WM_APP + 4;
inline constexpr UINT kMoveFull = WM_APP + 5;
inline constexpr UINT kShowOverlay = WM_APP + 6;

// cover_game.exe, started with a name of its own, for as long as the object lives.
class Game {
  public:
    // Waits up to `ms` for its windows.
    Game(const std::wstring& name, DWORD ms) {
        const std::wstring exe = own_folder() + L"cover_game.exe";
        std::wstring cmd = L"\"" + exe + L"\" \"" + name + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &si, &pi_)) {
            return;
        }
        const std::wstring full = name + L" full", side = name + L" small",
                           overlay = name + L" overlay";
        const DWORD began = GetTickCount();
        while (!(full_ && side_ && overlay_) && GetTickCount() - began < ms &&
               WaitForSingleObject(pi_.hProcess, 10) == WAIT_TIMEOUT) {
            full_ = FindWindowW(nullptr, full.c_str());
            side_ = FindWindowW(nullptr, side.c_str());
            overlay_ = FindWindowW(nullptr, overlay.c_str());
        }
    }
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game() {
        if (!pi_.hProcess) return;
        if (full_) PostMessageW(full_, WM_CLOSE, 0, 0);
        if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0) {
            TerminateProcess(pi_.hProcess, 1);
        }
        CloseHandle(pi_.hThread);
        CloseHandle(pi_.hProcess);
    }

    bool running() const { return full_ && side_ && overlay_; }
    HWND full() const { return full_; }
    HWND side() const { return side_; }
    HWND overlay() const { return overlay_; }

    // Tells it a command and waits until it is done; false where it was not.
    bool tell(UINT command, LPARAM lparam = 0) const {
        DWORD_PTR done = 0;
        return SendMessageTimeoutW(full_, command, 0, lparam, SMTO_NORMAL, 20000, &done) && done;
    }

  private:
    PROCESS_INFORMATION pi_{};
    HWND full_ = nullptr, side_ = nullptr, overlay_ = nullptr;
};

}  // namespace cover_game
