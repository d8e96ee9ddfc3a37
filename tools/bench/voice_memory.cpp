// Voice prompt memory benchmark: the trainer's memory at idle, at its peak while many prompts
// play at once, and after they have all ended, to show that a playback leaves nothing behind.
//   voice_memory.exe [presses, default 20] [rounds, default 2]
// Each round presses Shift+Z as a user would (injected key events that reach the trainer through
// its registered hotkey), then waits until every playback thread is gone. The very first prompt
// also loads the system's sound libraries and starts its helper threads, once per process, so a
// round of a single prompt comes first: a leak then shows as growth from one round's end to the
// next, which grows with the number of prompts, while the one-time cost does not.
#include <windows.h>
// psapi.h and tlhelp32.h need windows.h first.
#include <psapi.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "thread_count.h"
#include "trainer.h"
#include "typed_key.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

struct Sample {
    double private_mib = 0;
    double working_mib = 0;
    int threads = 0;
    int modules = 0;
};

// Private bytes as Windows counts them: the committed memory that belongs to the process alone.
// Read from the address space itself because Wine's GetProcessMemoryInfo leaves PrivateUsage 0.
double private_mib(HANDLE process) {
    std::size_t bytes = 0;
    MEMORY_BASIC_INFORMATION mbi{};
    for (auto* at = static_cast<char*>(nullptr);
         VirtualQueryEx(process, at, &mbi, sizeof mbi) == sizeof mbi;
         at = static_cast<char*>(mbi.BaseAddress) + mbi.RegionSize) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) bytes += mbi.RegionSize;
    }
    return bytes / 1048576.0;
}

// Loaded modules: the first prompt loads the sound libraries, which stay for the process's life.
int module_count(DWORD pid) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    MODULEENTRY32W me{};
    me.dwSize = sizeof me;
    int n = 0;
    for (BOOL ok = Module32FirstW(snap, &me); ok; ok = Module32NextW(snap, &me)) ++n;
    CloseHandle(snap);
    return n;
}

Sample sample(HANDLE process, DWORD pid) {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof pmc;
    Sample s;
    if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                             sizeof pmc)) {
        s.working_mib = pmc.WorkingSetSize / 1048576.0;
    }
    s.private_mib = private_mib(process);
    s.threads = thread_count(pid);
    s.modules = module_count(pid);
    return s;
}

void print(const char* what, const Sample& s) {
    std::printf("%-44s private %8.2f MiB  working set %8.2f MiB  threads %3d  modules %3d\n", what,
                s.private_mib, s.working_mib, s.threads, s.modules);
}

// A quiet moment's reading: the last of a few samples taken once the figures have settled.
Sample settled(HANDLE process, DWORD pid) {
    Sample s{};
    for (int i = 0; i < 5; ++i) {
        Sleep(200);
        s = sample(process, pid);
    }
    return s;
}

void shift_z() {
    type_key(VK_SHIFT, false);
    type_key('Z', false);
    type_key('Z', true);
    type_key(VK_SHIFT, true);
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    wchar_t conf[512] = {};
    const bool device = GetEnvironmentVariableW(L"ALSA_CONFIG_PATH", conf, 512) > 0;
    const std::wstring capture = bench::own_dir() + L"voice-capture\\";
    if (device) bench::clear_captures(capture);
    std::printf("voice prompt memory, one prompt, then %d rounds of %d, %s\n", rounds, presses,
                device ? "recording sound device" : "no sound device");

    bench::Trainer trainer = bench::start_trainer();
    const HANDLE process = trainer.pi.hProcess;
    const DWORD pid = trainer.pi.dwProcessId;
    Sleep(2000);  // start-up work (fonts, the animation's first frames) is done by then

    const Sample idle = settled(process, pid);
    print("idle, before any prompt", idle);
    Sample previous_end = idle;
    bool all_ended = true;
    for (int r = 0; r <= rounds; ++r) {
        const int count = r == 0 ? 1 : presses;
        const Sample before = sample(process, pid);
        Sample peak = before;
        const auto started = Clock::now();
        auto track = [&] {
            const Sample s = sample(process, pid);
            peak.private_mib = std::max(peak.private_mib, s.private_mib);
            peak.working_mib = std::max(peak.working_mib, s.working_mib);
            peak.threads = std::max(peak.threads, s.threads);
            peak.modules = std::max(peak.modules, s.modules);
            return s;
        };
        for (int i = 0; i < count; ++i) {
            shift_z();
            Sleep(150);
            track();
        }
        // Playbacks start together and last alike, so they end together: the round is over once
        // the thread count has fallen from its peak and stayed put for three seconds.
        int last = -1;
        auto steady_since = Clock::now();
        bool ended = false;
        while (seconds_since(started) < 240) {
            Sleep(100);
            const Sample s = track();
            if (s.threads != last) {
                last = s.threads;
                steady_since = Clock::now();
            }
            if (s.threads < peak.threads && seconds_since(steady_since) >= 3) {
                ended = true;
                break;
            }
        }
        all_ended = all_ended && ended;
        const double took = seconds_since(started);
        const Sample end = settled(process, pid);
        char what[64];
        std::snprintf(what, sizeof what, "round %d (%d), peak while playing", r, count);
        print(what, peak);
        std::snprintf(what, sizeof what, "round %d (%d), after they ended (%.1f s)", r, count,
                      took);
        print(what, end);
        if (!ended) std::printf("  the playbacks had not ended after %.0f s\n", took);
        std::printf(
            "  change since idle: private %+.2f MiB, working set %+.2f MiB; "
            "since the previous end: private %+.2f MiB, working set %+.2f MiB\n",
            end.private_mib - idle.private_mib, end.working_mib - idle.working_mib,
            end.private_mib - previous_end.private_mib, end.working_mib - previous_end.working_mib);
        if (device) {
            std::printf("  streams recorded by the sound device this round: %d\n",
                        bench::captured_streams(capture));
            bench::clear_captures(capture);
        }
        previous_end = end;
    }

    bench::close_trainer(trainer);
    return all_ended ? 0 : 1;
}
