// Folder walk benchmark: the game search over a large tree, against the old walk and the floor.
//   walk_bench.exe T: [rounds]
// Builds the trainer's main window (its page with the progress label shown) and times, over
// the tree of the given drive, which must not hold gta-vc.exe:
//   ours      tree_search: one listing per folder, progress label, event pump per folder;
//   two-pass  the walk the search replaced: recursive, every folder listed twice (files, then
//             subfolders), the label set for every entry, the pump per folder;
//   lists     the same two listings per folder without label and pump;
//   floor     a bare FindFirstFileExW walk with an explicit stack, nothing else.
// Each walk runs `rounds` times, interleaved; the best time of each is reported.
#include <windows.h>
// commctrl.h needs windows.h first.
#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "patcher/patch.h"
#include "runtime/runtime.h"
#include "ui/pages.h"

namespace {

std::wstring g_drive = L"T:";
int g_rounds = 3;

rt::Component label() {
    return rt::Component::named(patcher::kProgressLabel);
}

std::wstring extended(const std::wstring& folder) {
    return L"\\\\?\\" + folder;
}

// The floor: every entry once, nothing done with it but counting.
long long floor_walk() {
    long long entries = 0;
    std::vector<std::wstring> stack{g_drive + L"\\"};
    WIN32_FIND_DATAW d;
    while (!stack.empty()) {
        const std::wstring folder = std::move(stack.back());
        stack.pop_back();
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

double seconds(const std::function<void()>& walk) {
    const auto start = std::chrono::steady_clock::now();
    walk();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run_benchmark() {
    const std::wstring name = L"gta-vc.exe";
    const long long entries = floor_walk();  // also warms the caches
    std::printf("tree %ls: %lld entries, best of %d rounds\n", g_drive.c_str(), entries, g_rounds);
    double ours = 1e9, old = 1e9, lists = 1e9, bare = 1e9;
    for (int round = 0; round < g_rounds; ++round) {
        ours = std::min(ours, seconds([&] {
                            std::wstring root = g_drive;
                            if (!patcher::tree_search(root, name, label()).empty()) {
                                std::printf("the tree holds %ls: not a full walk\n", name.c_str());
                            }
                        }));
        old = std::min(old, seconds([&] {
                           std::wstring root = g_drive;
                           two_pass(root, name, true);
                       }));
        lists = std::min(lists, seconds([&] {
                             std::wstring root = g_drive;
                             two_pass(root, name, false);
                         }));
        bare = std::min(bare, seconds([&] { floor_walk(); }));
    }
    auto row = [&](const char* what, double s) {
        std::printf("  %-34s %7.2f s %10.0f entries/s\n", what, s, entries / s);
    };
    row("ours (tree_search, label, pump)", ours);
    row("two-pass (label, pump)", old);
    row("two-pass listings only", lists);
    row("floor (bare FindFirstFileExW)", bare);
    std::printf("ours / two-pass speed: %.2fx (target >= 1.6)\n", old / ours);
    std::printf("ours / two-pass listings only speed: %.2fx\n", lists / ours);
    std::printf("ours / floor time:     %.2fx (target <= 1.5)\n", ours / bare);
    std::fflush(stdout);
}

void CALLBACK start_benchmark(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Show the page of the patch buttons, as a user who clicked one would see it.
    HWND tabs = reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::named(ui::kTabs)));
    HWND main = reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::main_window()));
    SendMessageW(tabs, TCM_SETCURSEL, 3, 0);
    NMHDR change{tabs, static_cast<UINT_PTR>(GetDlgCtrlID(tabs)), static_cast<UINT>(TCN_SELCHANGE)};
    SendMessageW(main, WM_NOTIFY, change.idFrom, reinterpret_cast<LPARAM>(&change));
    run_benchmark();
    DestroyWindow(main);
}

void on_shown() {
    // After the window has been shown and drawn, from the message loop.
    SetTimer(nullptr, 0, 0, start_benchmark);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc > 1) g_drive = std::wstring(argv[1]).substr(0, 2);
    if (argc > 2) g_rounds = std::max(1, _wtoi(argv[2]));
    rt::WindowSpec spec = app::kMainWindow;
    spec.created = nullptr;  // no hotkeys
    spec.shown = on_shown;
    rt::initialise(spec);
    return rt::run();
}
