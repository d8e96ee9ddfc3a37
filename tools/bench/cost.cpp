// What the trainer costs a game it waits beside: drives the trainer through the states a player
// leaves it in, then the two floors, and says when each state begins and ends.
//   cost_bench.exe [seconds per state, default 8]
// It prints "phase <exe> <state>" once a state has settled and "end" when its time is up; cost.sh
// reads the Wine process of <exe> from Linux meanwhile (wake-ups, CPU, memory), since Wine does
// not count another process's context switches. Other lines are remarks. Exit code 1 when a
// state could not be reached.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cover_game.h"
#include "thread_count.h"
#include "trainer.h"
#include "typed_key.h"

namespace {

constexpr int kTabsId = 10;
constexpr int kPictureId = 11;
double g_seconds = 8;

[[noreturn]] void fail(const char* why) {
    std::printf("failed: %s\n", why);
    std::fflush(stdout);
    std::exit(1);
}

void phase(const char* exe, const char* state) {
    Sleep(1500);  // past what the change itself costs
    std::printf("phase %s %s\n", exe, state);
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(g_seconds * 1000));
    std::printf("end\n");
    std::fflush(stdout);
    Sleep(1000);  // while cost.sh reads the state's last figures, before the next change
}

void shift(WORD key) {
    type_key(VK_SHIFT, false);
    type_key(key, false);
    type_key(key, true);
    type_key(VK_SHIFT, true);
}

// The tab's rectangle lives in the trainer's memory: ask for it through a buffer there.
RECT tab_rect(HWND tab, DWORD pid, int index) {
    RECT r{};
    HANDLE p = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!p) return r;
    void* remote = VirtualAllocEx(p, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
    if (remote) {
        SendMessageW(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index),
                     reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(p, remote, &r, sizeof r, nullptr);
        VirtualFreeEx(p, remote, 0, MEM_RELEASE);
    }
    CloseHandle(p);
    return r;
}

// A real click on the tab of a page, as a player selects it.
void select_page(HWND tab, DWORD pid, int page) {
    const RECT r = tab_rect(tab, pid, page);
    POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(tab, &p);
    INPUT in[3] = {};
    const LONG x = static_cast<LONG>(p.x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    const LONG y = static_cast<LONG>(p.y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    const DWORD flags[3] = {0, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP};
    for (int i = 0; i < 3; ++i) {
        in[i].type = INPUT_MOUSE;
        in[i].mi.dx = x;
        in[i].mi.dy = y;
        in[i].mi.dwFlags = flags[i] | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    }
    SendInput(3, in, sizeof in[0]);
    for (int i = 0; i < 500 && SendMessageW(tab, TCM_GETCURSEL, 0, 0) != page; ++i) Sleep(10);
    if (SendMessageW(tab, TCM_GETCURSEL, 0, 0) != page) fail("a page was not selected");
    // The player goes back to the game. A pointer that SendInput left over a Wine window keeps
    // that window's thread waking about 100 times a second until it moves (measured: the trainer's
    // and the least tab window's alike), where an X pointer resting there costs nothing.
    SetCursorPos(0, 0);
}

// Shift+Z, then until its playback has ended (faster than real time on the test harness's
// recording device): the thread count has fallen from its peak and stayed put for 3 s, as Wine's
// sound system keeps threads of its own once started.
void spoken_help(DWORD pid) {
    shift('Z');
    const ULONGLONG deadline = GetTickCount64() + 120000;
    int last = -1, peak = 0;
    ULONGLONG steady_since = GetTickCount64();
    while (GetTickCount64() < deadline) {
        Sleep(100);
        const int n = thread_count(pid);
        peak = n > peak ? n : peak;
        if (n != last) {
            last = n;
            steady_since = GetTickCount64();
        }
        if (n < peak && GetTickCount64() - steady_since >= 3000) return;
    }
    std::printf("remark: the spoken help had not ended after 120 s\n");
}

// Starts one of the floors beside this program and returns once its window shows.
PROCESS_INFORMATION start_floor(const std::wstring& args) {
    const std::wstring exe = bench::own_dir() + L"least_tabs.exe";
    std::wstring cmd = L"\"" + exe + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi)) {
        fail("least_tabs.exe did not start");
    }
    for (int i = 0; i < 2000 && !FindWindowW(nullptr, L"least tabs"); ++i) Sleep(10);
    if (!FindWindowW(nullptr, L"least tabs")) fail("least_tabs.exe showed no window");
    return pi;
}

// Tells the stand-in game a command and waits until `foreground` is the foreground window.
void tell(const cover_game::Game& game, UINT command, HWND foreground) {
    if (!game.tell(command)) fail("cover_game.exe did not do as told");
    for (int i = 0; i < 500 && GetForegroundWindow() != foreground; ++i) Sleep(10);
    if (GetForegroundWindow() != foreground) fail("the stand-in game's window was not in front");
}

void end_floor(PROCESS_INFORMATION& pi) {
    PostMessageW(FindWindowW(nullptr, L"least tabs"), WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_seconds = std::atof(argv[1]);
    const std::wstring capture = bench::own_dir() + L"voice-capture\\";
    bench::clear_captures(capture);

    bench::Trainer trainer = bench::start_trainer();
    const DWORD pid = trainer.pi.dwProcessId;
    HWND tab = GetDlgItem(trainer.hwnd, kTabsId);
    HWND box = tab ? GetDlgItem(tab, kPictureId) : nullptr;
    if (!box) fail("the trainer's window has no picture box in its tabs");
    phase("vctrainer.exe", "page 0, preview never shown");

    spoken_help(pid);
    bench::clear_captures(capture);
    phase("vctrainer.exe", "after the spoken help ended");

    shift('X');
    phase("vctrainer.exe", "auto mode Shift+X on, page 0");
    shift('X');
    phase("vctrainer.exe", "auto mode off again, page 0 (before the preview)");

    select_page(tab, pid, 1);
    phase("vctrainer.exe", "preview page, playing");
    RECT r{};
    GetClientRect(box, &r);

    select_page(tab, pid, 0);
    phase("vctrainer.exe", "page 0 after the preview");

    select_page(tab, pid, 1);
    ShowWindow(trainer.hwnd, SW_MINIMIZE);
    for (int i = 0; i < 500 && !IsIconic(trainer.hwnd); ++i) Sleep(10);
    if (!IsIconic(trainer.hwnd)) fail("the trainer was not minimised");
    phase("vctrainer.exe", "minimised on the preview page");
    ShowWindow(trainer.hwnd, SW_RESTORE);
    for (int i = 0; i < 500 && IsIconic(trainer.hwnd); ++i) Sleep(10);
    SetForegroundWindow(trainer.hwnd);
    {
        // A full-screen game and a small window of its program, away from the trainer (a browser
        // beside the game).
        const cover_game::Game game(L"cost bench game", 30000);
        if (!game.running()) fail("cover_game.exe did not show its windows");
        tell(game, cover_game::kShowFull, game.full());
        phase("vctrainer.exe", "preview page behind a full-screen top-most foreground window");
        tell(game, cover_game::kFocusSmall, game.side());
        tell(game, cover_game::kMinimiseFull, game.side());
        phase("vctrainer.exe",
              "preview page, the full-screen window minimised, its small in front");
        tell(game, cover_game::kShowFull, game.full());
        phase("vctrainer.exe",
              "preview page behind a full-screen window that came while another "
              "program was active");
    }
    bench::close_trainer(trainer);

    PROCESS_INFORMATION idle = start_floor(L"");
    phase("least_tabs.exe", "floor: least tab window, idle");
    end_floor(idle);

    wchar_t args[512];
    std::swprintf(args, 512, L"\"%lspreview.gif\" %ld %ld", bench::own_dir().c_str(), r.right,
                  r.bottom);
    PROCESS_INFORMATION playing = start_floor(args);
    char state[128];
    std::snprintf(state, sizeof state, "floor: 42 frames stretched to %ldx%ld, a timer per frame",
                  r.right, r.bottom);
    phase("least_tabs.exe", state);
    end_floor(playing);
    return 0;
}
