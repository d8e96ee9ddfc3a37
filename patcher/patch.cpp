// The tank/plane patch: find the game on every fixed drive and rewrite its model definitions.
#include "patcher/patch.h"

#include <optional>
#include <span>
#include <utility>

#include "patcher/drive_search.h"
#include "patcher/runtime_seams.h"
#include "patcher/stores.h"
#include "patcher/virtual_store.h"
#include "patcher/walk.h"

namespace patcher {
namespace {

constexpr wchar_t kDefinitionFile[] = L"data\\default.ide";

constexpr wchar_t kSearching[] = L"正在搜索游戏目录....";
constexpr wchar_t kRewriting[] = L"正在修改游戏文件....";
constexpr wchar_t kPlaneDone[] = L"坦克已经变成飞机啦!~~";
constexpr wchar_t kTankDone[] = L"飞机已经变回坦克啦!~~.";
constexpr wchar_t kNotFound[] = L"没有找到游戏目录!~~";
// A click during a run: the change it asks for is made by a run of its own after this one.
constexpr wchar_t kPlaneNext[] = L"搜索完成后将变为飞机....";
constexpr wchar_t kTankNext[] = L"搜索完成后将变回坦克....";

// What the player reads when the definition file was not changed: the file, what is wrong and
// what to do about it. The path's place in the text lets the status line shorten it to fit.
struct Failure {
    std::wstring text;
    rt::PathSpan path;
};
Failure about(std::wstring_view before, const std::wstring& path, std::wstring_view after) {
    return {std::wstring(before) + path + std::wstring(after), {before.size(), path.size()}};
}
Failure failure_text(rt::FileStatus status, const std::wstring& path) {
    switch (status) {
        case rt::FileStatus::Missing: return about(L"找不到 ", path, L"，文件没有修改.");
        case rt::FileStatus::InUse:
            return about(L"无法写入 ", path, L"：文件正被其他程序使用，请先关闭游戏.");
        // Running as administrator does not let a program replace a read-only file; the player
        // (or a tool of theirs) set the mark, and it is theirs to lift.
        case rt::FileStatus::ReadOnly:
            return about(L"无法写入 ", path, L"：文件是只读的，请在属性中取消“只读”.");
        case rt::FileStatus::Denied: return about(L"无法写入 ", path, L"，请以管理员身份运行!");
        default: return about(L"无法写入 ", path, L"，文件没有修改.");
    }
}
Failure unrecognised(const std::wstring& path) {
    return about(L"无法识别 ", path, L"，文件没有修改.");
}

rt::Component status() {
    return rt::Component::named(kStatusLabel);
}
rt::Component plane_button() {
    return rt::Component::named(kPlaneButton);
}
rt::Component tank_button() {
    return rt::Component::named(kTankButton);
}
rt::Component progress_label() {
    return rt::Component::named(kProgressLabel);
}
rt::Component found_label() {
    return rt::Component::named(kFoundLabel);
}
rt::Component definition_label() {
    return rt::Component::named(kDefinitionLabel);
}

void enable_buttons() {
    rt::set_disabled(plane_button(), false);
    rt::set_disabled(tank_button(), false);
}

std::span<const std::byte> as_bytes(const std::string& s) {
    return std::as_bytes(std::span(s.data(), s.size()));
}

// Where the game is looked for on each drive before the drive is walked, in this order. Players
// keep the trainer in the game's folder (under Proton the advice was to): so the trainer's folder
// and its parents come first. Then the places where the game's stores record it: a walk of a
// whole drive can take minutes, and on a drive with two copies it may reach another copy first,
// while the stores name the copy the player plays.
std::vector<std::wstring> places_to_look(const std::vector<std::wstring>& drives) {
    std::vector<std::wstring> places = folder_and_parents(rt::program_folder());
    RuntimeRecords records;
    for (std::wstring& place : recorded_places(records, drives)) places.push_back(std::move(place));
    return places;
}

bool announce_rewrite() {
    rt::set_caption(status(), kRewriting);
    // Only the status changes here: the old file stays until write_definition moves the new one
    // over it, so a failed write can't leave the game without its definitions.
    return rt::process_events();
}

// The patch run's own state: one window has one patch run at a time.
struct PatchState {
    bool running = false;         // a run is under way (the walk processes events meanwhile)
    std::optional<Version> next;  // a click that came meanwhile, served once it ends; the last wins
    Failure latest;               // the run's latest failure: no later success may hide it
};
PatchState& state() {
    static PatchState s;
    return s;
}

const wchar_t* next_text(Version v) {
    return v == Version::Plane ? kPlaneNext : kTankNext;
}

// What became of one file set to the version: its status, the new bytes where the file was read
// and recognised, and what the player reads when it failed (empty text otherwise).
struct Rewrite {
    rt::FileStatus status = rt::FileStatus::Done;
    std::optional<std::string> bytes;
    Failure failure;
};
// Sets the file at path, whose bytes were read with the status read, to the version.
Rewrite rewrite_file(const std::wstring& path, rt::FileStatus read, const std::string& current,
                     Version v) {
    Rewrite r;
    r.status = read;
    if (read == rt::FileStatus::Done) {
        r.bytes = rewrite_definition(current, v);
        if (!r.bytes) {
            r.failure = unrecognised(path);
            return r;
        }
        r.status = rt::replace_file(path, as_bytes(*r.bytes));
    }
    if (r.status != rt::FileStatus::Done) r.failure = failure_text(r.status, path);
    return r;
}

// A copy in the player's VirtualStore, where one exists, follows every click by the same safe
// save, whichever file the game reads: it is the player's own file, keeping it in step with the
// folder's harms nothing, and the trainer can't always be sure which one the game reads. That
// decides the rest. Only where the game surely reads the copy is a folder that the trainer may
// not write patched through a new copy, made from the folder's new bytes. A copy that can't be
// written is the player's to hear of unless the game surely reads the folder's file. Returns
// what the player reads, given the folder's rewrite.
Failure follow_copy(const StoreCopy& copy, Version v, const Rewrite& folder) {
    std::string current;
    const rt::FileStatus read = rt::read_file(copy.path, current);
    if (read == rt::FileStatus::Missing) {
        const bool through_copy = copy.reads == GameReads::Copy &&
                                  folder.status == rt::FileStatus::Denied && folder.bytes;
        if (!through_copy) return folder.failure;
        const rt::FileStatus made = rt::create_file(copy.path, as_bytes(*folder.bytes));
        return made == rt::FileStatus::Done ? Failure{} : failure_text(made, copy.path);
    }
    const Rewrite written = rewrite_file(copy.path, read, current, v);
    switch (copy.reads) {
        case GameReads::Folder: return folder.failure;
        case GameReads::Copy: {
            // A folder's file that is missing or that only an administrator may touch is no
            // failure where the game reads the copy and the copy took the version.
            const bool moot =
                folder.status == rt::FileStatus::Missing || folder.status == rt::FileStatus::Denied;
            return moot || folder.failure.text.empty() ? written.failure : folder.failure;
        }
        case GameReads::Unsure: break;
    }
    // Either file may be the one the game reads: the folder's failure is told first.
    return folder.failure.text.empty() ? written.failure : folder.failure;
}

// Rewrites the file that the definition label names (the game exe's, in its folder) and shows
// how it went. While a click waits for its own run, the status line goes on saying that its
// change will follow: that run tells how it went.
void write_definition(Version v, const std::wstring& exe) {
    PatchState& s = state();
    const std::wstring path = rt::caption(definition_label());
    std::string current;
    // Only the player's own file is rewritten: where there is none, none is made.
    const rt::FileStatus read = rt::read_file(path, current);
    const Rewrite folder = rewrite_file(path, read, current, v);
    Failure outcome = folder.failure;
    if (const StoreCopy copy = store_copy(exe, path); !copy.path.empty()) {
        outcome = follow_copy(copy, v, folder);
    }
    if (!rt::process_events()) return;
    if (!outcome.text.empty()) s.latest = outcome;
    if (s.next) {
        rt::set_caption(status(), next_text(*s.next));
    } else if (s.latest.text.empty()) {
        rt::set_caption(status(), v == Version::Plane ? kPlaneDone : kTankDone);
    } else {
        rt::set_caption(status(), s.latest.text, s.latest.path);
    }
    enable_buttons();
}

// One run over every fixed drive.
void run_once(Version v, std::vector<std::wstring>& drives) {
    state().latest = {};

    rt::set_disabled(plane_button(), true);
    rt::set_disabled(tank_button(), true);
    rt::set_caption(status(), kSearching);
    drives = rt::list_drives();
    const std::vector<std::wstring> places = places_to_look(drives);

    bool found = false;
    const std::size_t count = drives.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring exe = find_game(drives[i], places, progress_label());
        drives[i] += L'\\';
        if (rt::quitting()) return;
        rt::set_caption(found_label(), exe);
        if (exe.empty()) continue;
        found = true;
        const std::wstring folder = exe.substr(0, exe.size() - std::wstring_view(kGameExe).size());
        rt::set_caption(definition_label(), folder + kDefinitionFile);
        if (!announce_rewrite()) return;
        write_definition(v, exe);
        if (rt::quitting()) return;
    }
    if (!found) {
        rt::set_caption(status(), kNotFound);
        enable_buttons();
    }
}

}  // namespace

void patch_run(Version v, std::vector<std::wstring>& drives) {
    // The walk processes events, so a button that a rewrite has enabled again can be clicked
    // while later drives are searched. That click is not lost, and no second run starts inside
    // this one, under its drive list and labels: it is remembered, and served by a run of its
    // own once this one ends.
    PatchState& s = state();
    if (s.running) {
        s.next = v;
        rt::set_caption(status(), next_text(v));
        return;
    }
    s.running = true;
    struct Done {
        PatchState& s;
        ~Done() {
            s.running = false;
            s.next.reset();
        }
    } done{s};
    for (std::optional<Version> next = v; next && !rt::quitting();
         next = std::exchange(s.next, {})) {
        run_once(*next, drives);
    }
}

}  // namespace patcher
