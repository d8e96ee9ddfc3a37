// The tank/plane patch: find the game on every fixed drive and rewrite its model definitions.
#include "patcher/patch.h"

#include <chrono>
#include <span>

#include "patcher/walk.h"

namespace patcher {
namespace {

constexpr wchar_t kGameExe[] = L"gta-vc.exe";
constexpr wchar_t kDefinitionFile[] = L"data\\default.ide";

constexpr wchar_t kSearching[] = L"正在搜索游戏目录....";
constexpr wchar_t kRewriting[] = L"正在修改游戏文件....";
constexpr wchar_t kPlaneDone[] = L"坦克已经变成飞机啦!~~";
constexpr wchar_t kTankDone[] = L"飞机已经变回坦克啦!~~.";
constexpr wchar_t kNotFound[] = L"没有找到游戏目录!~~";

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

// State of the run in progress; there is never more than one.
struct PatchRun {
    bool running = false;
    Failure failure;  // the latest failure of this run: no later success may hide it
};
PatchRun g_run;

// Shows the entry examined last and keeps the window responsive. Redrawing the label for every
// entry, or even for every folder, costs more than the walk itself (three times as long over
// 200,000 entries), so the text goes to the label before an event pump only when it has not been
// updated for a moment, and always at the end: faster than anyone can read, and exact when the
// walk ends. The event pump, too, costs a call to the window system even when nothing waits,
// about a tenth of what listing a small folder costs; so it runs at the first folder and then
// at the first folder after kPumpInterval: hotkeys, ticks, clicks and repaints wait no longer
// than that, far below what anyone can notice.
class ProgressLabel final : public WalkObserver {
  public:
    explicit ProgressLabel(rt::Component label) : label_(label) {}
    ~ProgressLabel() override { flush(); }

    void examined(const std::wstring& folder, const std::wstring& name) override {
        text_.assign(folder);
        text_.append(name);
        dirty_ = true;
    }
    bool keep_going() override {
        const auto now = std::chrono::steady_clock::now();
        if (now - pumped_at_ < kPumpInterval) return !rt::quitting();
        pumped_at_ = now;
        if (now - shown_at_ >= kInterval) flush();
        return rt::process_events();
    }

  private:
    static constexpr std::chrono::milliseconds kInterval{40};
    static constexpr std::chrono::milliseconds kPumpInterval{10};

    void flush() {
        if (dirty_) rt::set_caption(label_, text_, {0, text_.size()});
        dirty_ = false;
        shown_at_ = std::chrono::steady_clock::now();
    }
    rt::Component label_;
    std::wstring text_;
    bool dirty_ = false;
    std::chrono::steady_clock::time_point shown_at_{};
    std::chrono::steady_clock::time_point pumped_at_{};
};

std::span<const std::byte> as_bytes(const std::string& s) {
    return std::as_bytes(std::span(s.data(), s.size()));
}

// The two steps of a rewrite of the definition file whose path 标签3 holds (defined below
// patch_run). false: the window was closed meanwhile and nothing more may be done.
bool announce_rewrite();
void write_definition(Version v);

// The game on one drive. Players keep the trainer in the game's folder (under Proton the advice
// is to), and a walk of a whole drive can take minutes there: so the trainer's folder and its
// parents are looked at first, and only where none holds the game is the drive walked. The copy
// beside the trainer is the one the player means, even where the walk would reach another first.
// Appends "\" to drive, as tree_search does.
std::wstring find_game(std::wstring& drive, const std::wstring& trainer_folder);

}  // namespace

// The names go into the strings of the folder listed before, which mostly have the room: a walk
// over 200,000 entries then allocates for a few thousand of them, not for each.
bool SystemFolders::list(const std::wstring& folder, std::vector<Entry>& entries) {
    std::size_t n = 0;
    const bool listed =
        rt::list_folder(folder, [&](std::wstring_view name, std::uint32_t attributes) {
            if (n == entries.size()) entries.emplace_back();
            entries[n].name.assign(name);
            entries[n].attributes = attributes;
            ++n;
        });
    entries.resize(n);
    return listed;
}

void patch_run(Version v, std::vector<std::wstring>& drives) {
    // The walk processes events, so a button that a rewrite has enabled again can be clicked
    // while later drives are searched; a second run inside this one is not started.
    if (g_run.running) return;
    g_run.running = true;
    g_run.failure = {};
    struct Done {
        ~Done() { g_run.running = false; }
    } done;

    rt::set_disabled(plane_button(), true);
    rt::set_disabled(tank_button(), true);
    rt::set_caption(status(), kSearching);
    drives = rt::list_drives();
    const std::wstring trainer_folder = rt::program_folder();

    bool found = false;
    const std::size_t count = drives.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::wstring exe = find_game(drives[i], trainer_folder);
        if (rt::quitting()) return;
        rt::set_caption(found_label(), exe);
        if (exe.empty()) continue;
        found = true;
        const std::wstring folder = exe.substr(0, exe.size() - std::wstring_view(kGameExe).size());
        rt::set_caption(definition_label(), folder + kDefinitionFile);
        if (!announce_rewrite()) return;
        write_definition(v);
        if (rt::quitting()) return;
    }
    if (!found) {
        rt::set_caption(status(), kNotFound);
        enable_buttons();
    }
}

std::wstring tree_search(std::wstring& folder, std::wstring_view name, rt::Component progress) {
    SystemFolders folders;
    ProgressLabel label(progress);
    return find_first(folder, name, folders, label).match;
}

namespace {

std::wstring find_game(std::wstring& drive, const std::wstring& trainer_folder) {
    {
        SystemFolders folders;
        ProgressLabel label(progress_label());
        const WalkResult beside = find_beside(drive, trainer_folder, kGameExe, folders, label);
        if (!beside.match.empty() || beside.stopped) {
            drive += L'\\';
            return beside.match;
        }
    }
    return tree_search(drive, kGameExe, progress_label());
}

bool announce_rewrite() {
    rt::set_caption(status(), kRewriting);
    // Only the status changes here: the old file stays until write_definition moves the new one
    // over it, so a failed write can't leave the game without its definitions.
    return rt::process_events();
}

void write_definition(Version v) {
    const std::wstring path = rt::caption(definition_label());
    std::string current;
    Failure outcome;
    // Only the player's own file is rewritten: where there is none, none is made.
    rt::FileStatus result = rt::read_file(path, current);
    if (result == rt::FileStatus::Done) {
        if (const auto changed = rewrite_definition(current, v)) {
            result = rt::replace_file(path, as_bytes(*changed));
        } else {
            outcome = unrecognised(path);
        }
    }
    if (result != rt::FileStatus::Done) outcome = failure_text(result, path);
    if (!rt::process_events()) return;
    if (!outcome.text.empty()) g_run.failure = outcome;
    if (g_run.failure.text.empty()) {
        rt::set_caption(status(), v == Version::Plane ? kPlaneDone : kTankDone);
    } else {
        rt::set_caption(status(), g_run.failure.text, g_run.failure.path);
    }
    enable_buttons();
}

}  // namespace

}  // namespace patcher
