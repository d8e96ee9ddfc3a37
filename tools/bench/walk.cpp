// Folder walk benchmark: the game search over a large tree, against the floor, in one run.
//   walk_bench.exe T: [rounds] [walk,...]
// Builds the trainer's main window (its page with the progress label shown) and times, over
// the tree of the given drive, which must not hold gta-vc.exe:
//   ours      tree_search: one listing per folder, progress label, event pump per folder;
//   floor     a bare FindFirstFileExW walk (basic information, large fetch) with an explicit
//             stack, nothing else;
//   two-pass  the walk the search replaced: recursive, every folder listed twice (files, then
//             subfolders), the label set for every entry, the pump per folder;
//   lists     the same two listings per folder without label and pump;
// and what ours is made of, each part alone over the same tree:
//   runtime   the floor's walk through the runtime's listing command (rt::list_folder);
//   search    the search's walk (patcher::find_first) on that listing, without label or pump;
//   pump      the floor with the event pump once per folder.
// What ours costs beyond search and pump together is the progress label's.
// The walks named (default: ours,floor) run `rounds` times (default 9), one after the other in
// each round, beginning with a different one each round; each is reported with its best and
// median time, and ours against the floor by the ratio of the medians. The walking thread's
// processor time is reported beside: on a busy machine it varies far less than the time.
#include "patcher/walk.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "in_window.h"
#include "patcher/drive_search.h"
#include "patcher/patch.h"
#include "patcher/runtime_seams.h"
#include "runtime/runtime.h"

namespace {

using bench::median;

std::wstring g_drive = L"T:";
int g_rounds = 9;
std::vector<std::string> g_walks = {"ours", "floor"};

rt::Component label() {
    return rt::Component::named(patcher::kProgressLabel);
}

std::wstring extended(const std::wstring& folder) {
    return L"\\\\?\\" + folder;
}

// The floor: every entry once, nothing done with it but counting; pump adds the event pump
// once per folder, as the search does.
long long floor_walk(bool pump = false) {
    long long entries = 0;
    std::vector<std::wstring> stack{g_drive + L"\\"};
    WIN32_FIND_DATAW d;
    while (!stack.empty()) {
        const std::wstring folder = std::move(stack.back());
        stack.pop_back();
        if (pump) rt::process_events();
        HANDLE h = FindFirstFileExW(extended(folder + L"*").c_str(), FindExInfoBasic, &d,
                                    FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const bool dot = d.cFileName[0] == L'.' &&
                             (!d.cFileName[1] || (d.cFileName[1] == L'.' && !d.cFileName[2]));
            if (dot) continue;
            ++entries;
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                stack.push_back(folder + d.cFileName + L"\\");
            }
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    return entries;
}

// The floor's walk through the runtime's listing command.
long long runtime_walk() {
    return bench::entries_under(g_drive + L"\\");
}

class Unseen final : public patcher::WalkObserver {
  public:
    void examined(const std::wstring&, const std::wstring&) override {}
    bool keep_going() override { return true; }
};

// One listing as the old runtime command gave it: the first entry that matches the mask
// (attributes within 0x37 sharing a bit with it; no mask: any entry that is not a folder).
class OldListing {
  public:
    ~OldListing() { close(); }
    std::wstring start(const std::wstring& pattern, DWORD mask) {
        close();
        handle_ = FindFirstFileW(extended(pattern).c_str(), &data_);
        if (handle_ == INVALID_HANDLE_VALUE) return {};
        return skip_to(mask, true);
    }
    std::wstring next(DWORD mask, bool has_mask) {
        if (handle_ == INVALID_HANDLE_VALUE || !FindNextFileW(handle_, &data_)) {
            close();
            return {};
        }
        return skip_to(mask, has_mask);
    }
    void close() {
        if (handle_ != INVALID_HANDLE_VALUE) FindClose(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    std::wstring skip_to(DWORD mask, bool has_mask) {
        do {
            const DWORD a = data_.dwFileAttributes;
            const bool match = has_mask ? ((mask & 0x37) ? (a & mask & 0x37) != 0 : a == 0)
                                        : !(a & FILE_ATTRIBUTE_DIRECTORY);
            if (match) return data_.cFileName;
        } while (FindNextFileW(handle_, &data_));
        close();
        return {};
    }
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW data_{};
};

// The two-listings walk, as the search used to be written; show=false leaves out the label
// and the pump.
std::wstring two_pass(std::wstring& folder, const std::wstring& name, bool show) {
    folder += L"\\";
    if (show) rt::process_events();
    OldListing files;
    for (std::wstring e = files.start(folder + L"*.*", 0x139); !e.empty();
         e = files.next(0, false)) {
        if (show) rt::set_caption(label(), folder + e);
        if (e == name) return folder + name;
    }
    files.close();
    OldListing dirs;
    for (std::wstring e = dirs.start(folder + L"*.*", 0x10); !e.empty();
         e = dirs.next(0x10, true)) {
        if (e == L"." || e == L"..") continue;
        std::wstring sub = folder + e;
        std::wstring found = two_pass(sub, name, show);
        if (!found.empty()) return found;
    }
    return {};
}

constexpr wchar_t kName[] = L"gta-vc.exe";

struct Walk {
    const char* key;
    const char* what;
    std::function<void()> run;
    std::vector<double> seconds{};
    std::vector<double> cpu{};
};

std::vector<Walk> all_walks() {
    auto whole = [](const std::wstring& match) {
        if (!match.empty()) std::printf("the tree holds %ls: not a full walk\n", kName);
    };
    return {
        {"ours", "ours (tree_search, label, pump)",
         [=] { whole(patcher::tree_search(g_drive, kName, label())); }},
        {"floor", "floor (bare FindFirstFileExW)", [] { floor_walk(); }},
        {"two-pass", "two-pass (label, pump)",
         [] {
             std::wstring root = g_drive;
             two_pass(root, kName, true);
         }},
        {"lists", "two-pass listings only",
         [] {
             std::wstring root = g_drive;
             two_pass(root, kName, false);
         }},
        {"runtime", "part: floor via rt::list_folder", [] { runtime_walk(); }},
        {"search", "part: find_first, no label or pump",
         [=] {
             patcher::RuntimeFolders listing;
             Unseen unseen;
             whole(patcher::find_first(g_drive, kName, listing, unseen).match);
         }},
        {"pump", "part: floor + pump per folder", [] { floor_walk(true); }},
    };
}

// The calling thread's user and kernel time, in seconds.
double thread_cpu() {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto s = [](FILETIME f) {
        return ((static_cast<unsigned long long>(f.dwHighDateTime) << 32) | f.dwLowDateTime) / 1e7;
    };
    return s(kernel) + s(user);
}

void time_walk(Walk& w) {
    const double cpu = thread_cpu();
    const auto start = std::chrono::steady_clock::now();
    w.run();
    w.seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    w.cpu.push_back(thread_cpu() - cpu);
}

void run_benchmark() {
    std::vector<Walk> walks;
    for (auto& w : all_walks()) {
        if (std::find(g_walks.begin(), g_walks.end(), w.key) != g_walks.end()) {
            walks.push_back(std::move(w));
        }
    }
    const long long entries = floor_walk();  // also warms the caches
    std::printf("tree %ls: %lld entries, %d rounds\n", g_drive.c_str(), entries, g_rounds);
    std::fflush(stdout);
    for (int round = 0; round < g_rounds; ++round) {
        for (std::size_t k = 0; k < walks.size(); ++k) {
            Walk& w = walks[(static_cast<std::size_t>(round) + k) % walks.size()];
            time_walk(w);
        }
    }
    auto find = [&](const char* key) -> const Walk* {
        for (const auto& w : walks) {
            if (std::string(w.key) == key) return &w;
        }
        return nullptr;
    };
    for (const auto& w : walks) {
        const double best = *std::min_element(w.seconds.begin(), w.seconds.end());
        std::printf("  %-34s best %6.2f s  median %6.2f s %8.0f entries/s  cpu median %6.2f s\n",
                    w.what, best, median(w.seconds), entries / median(w.seconds), median(w.cpu));
    }
    const Walk* ours = find("ours");
    const Walk* old = find("two-pass");
    const Walk* bare = find("floor");
    if (ours && old) {
        std::printf("ours / two-pass speed: %.2fx (medians)\n",
                    median(old->seconds) / median(ours->seconds));
    }
    if (ours && bare) {
        std::vector<double> paired;
        for (int r = 0; r < g_rounds; ++r) paired.push_back(ours->seconds[r] / bare->seconds[r]);
        std::sort(paired.begin(), paired.end());
        std::printf(
            "ours / floor time:     %.2fx (ratio of medians; rounds' ratios %.2f to %.2f, "
            "median %.2f); goal <= 1.10x\n",
            median(ours->seconds) / median(bare->seconds), paired.front(), paired.back(),
            median(paired));
        std::printf("ours / floor cpu:      %.2fx (ratio of medians)\n",
                    median(ours->cpu) / median(bare->cpu));
    }
    std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) g_drive = std::wstring(argv[1]).substr(0, 2);
    if (argc > 2) g_rounds = std::max(1, _wtoi(argv[2]));
    if (argc > 3) {
        g_walks.clear();
        std::wstring list = argv[3];
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t comma = std::min(list.find(L',', at), list.size());
            std::string key;
            for (wchar_t c : list.substr(at, comma - at)) key += static_cast<char>(c);
            g_walks.push_back(key);
            at = comma + 1;
        }
    }
    return bench::run_in_trainer_window(run_benchmark);
}
