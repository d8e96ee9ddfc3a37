// The tank/plane patch of the real trainer under Wine, over drives mapped to fixture folders.
// patch_drives.sh runs the Drives tests with fixed C: (the prefix's own) and E:, optical D:, the
// Hostile tests with C: a network drive and fixed E:, F:, G:, the Guarded tests with C: a network
// drive and fixed E:, the Beside tests with C: a network drive and fixed D:, E:, the Stores tests
// with C: a network drive, fixed E:, F:, removable D: and network N:, and the Proton tests in a
// prefix where Proton puts the game's, with C: a network drive and fixed Z:, and the
// VirtualStore and GuardedStore tests with fixed C: alone (the game in its Program Files). X:
// holds the expected files, W: the programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "ink.h"
// winternl.h and shlobj.h need windows.h, which harness.h includes.
#include <shlobj.h>
#include <winternl.h>

namespace e2e {
namespace {

constexpr wchar_t kPlaneText[] = L"坦克已经变成飞机啦!~~";
constexpr wchar_t kTankText[] = L"飞机已经变回坦克啦!~~.";
constexpr wchar_t kNotFoundText[] = L"没有找到游戏目录!~~";
constexpr wchar_t kSearchingText[] = L"正在搜索游戏目录....";
constexpr wchar_t kRewritingText[] = L"正在修改游戏文件....";
// A click during a run, waiting for its own.
constexpr wchar_t kPlaneNextText[] = L"搜索完成后将变为飞机....";
constexpr wchar_t kTankNextText[] = L"搜索完成后将变回坦克....";

// A status line that a run has left: neither the empty one before any run nor a step under way,
// nor a run still to come.
bool is_final(const std::wstring& status) {
    return !status.empty() && status != kSearchingText && status != kRewritingText &&
           status != kPlaneNextText && status != kTankNextText;
}

// The fixed drive a run searches last. The trainer lists the drives of the prefix this program
// runs in, in the order of their letters.
std::wstring last_fixed_drive() {
    std::wstring last;
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::wstring root = {letter, L':', L'\\'};
        if (GetDriveTypeW(root.c_str()) == DRIVE_FIXED) last = root;
    }
    return last;
}

// What the status line says when the definition file was left as it was.
std::wstring missing_text(const std::wstring& path) {
    return L"找不到 " + path + L"，文件没有修改.";
}
std::wstring in_use_text(const std::wstring& path) {
    return L"无法写入 " + path + L"：文件正被其他程序使用，请先关闭游戏.";
}
std::wstring denied_text(const std::wstring& path) {
    return L"无法写入 " + path + L"，请以管理员身份运行!";
}
std::wstring read_only_text(const std::wstring& path) {
    return L"无法写入 " + path + L"：文件是只读的，请在属性中取消“只读”.";
}
std::wstring not_written_text(const std::wstring& path) {
    return L"无法写入 " + path + L"，文件没有修改.";
}
std::wstring unrecognised_text(const std::wstring& path) {
    return L"无法识别 " + path + L"，文件没有修改.";
}

// Paths of any length.
std::wstring extended(const std::wstring& path) {
    return path.size() >= MAX_PATH - 12 ? L"\\\\?\\" + path : path;
}

bool exists(const std::wstring& path) {
    return GetFileAttributesW(extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string read_file(const std::wstring& path) {
    std::string out;
    HANDLE f = CreateFileW(extended(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        ADD_FAILURE() << "cannot read " << utf8(path);
        return out;
    }
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
    CloseHandle(f);
    return out;
}

void write_file(const std::wstring& path, const std::string& bytes) {
    const std::wstring p = extended(path);
    SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
    // Every folder on the way.
    for (std::size_t i = path.find(L'\\', 3); i != std::wstring::npos;
         i = path.find(L'\\', i + 1)) {
        CreateDirectoryW(extended(path.substr(0, i)).c_str(), nullptr);
    }
    HANDLE f = CreateFileW(p.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << "cannot write " << utf8(path);
    DWORD written = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(f);
}

// Removes a folder and everything under it; links are removed, never followed.
void remove_tree(const std::wstring& folder) {
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(extended(folder + L"\\*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring p = folder + L"\\" + name;
            if ((d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                !(d.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                remove_tree(p);
            } else {
                SetFileAttributesW(extended(p).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(extended(p).c_str());
            }
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
    RemoveDirectoryW(extended(folder).c_str());
}

// Every file and folder under a folder (but the named one at its top), by path below it: a
// file's bytes and read-only flag, or "<folder>".
using Tree = std::map<std::wstring, std::string>;
Tree snapshot(const std::wstring& folder, const std::wstring& skip = L"",
              const std::wstring& below = L"") {
    Tree tree;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW(extended(folder + below + L"*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return tree;
    do {
        const std::wstring name = d.cFileName;
        if (name == L"." || name == L".." || (below.empty() && name == skip)) continue;
        const std::wstring path = below + name;
        if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            tree[path] = "<folder>";
            tree.merge(snapshot(folder, skip, path + L"\\"));
        } else {
            const bool read_only = d.dwFileAttributes & FILE_ATTRIBUTE_READONLY;
            tree[path] = (read_only ? "read-only: " : "") + read_file(folder + path);
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return tree;
}

// The same names with the same content, or the names that differ.
testing::AssertionResult same_tree(const Tree& actual, const Tree& expected) {
    std::wstring differ;
    for (const auto& [name, content] : actual) {
        const auto it = expected.find(name);
        if (it == expected.end())
            differ += L" added " + name + L";";
        else if (it->second != content)
            differ += L" changed " + name + L";";
    }
    for (const auto& [name, content] : expected) {
        if (!actual.contains(name)) differ += L" removed " + name + L";";
    }
    if (differ.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << utf8(differ);
}

// Another program holding a file, as the running game or a virus scanner may (hold_file.exe, in
// one of its ways), until the object goes.
class Holder {
  public:
    Holder(const std::wstring& how, const std::wstring& path) {
        static int count = 0;
        const std::wstring event_name = L"vctrainer-e2e-hold-" +
                                        std::to_wstring(GetCurrentProcessId()) + L"-" +
                                        std::to_wstring(++count);
        ready_ = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
        process_ = std::make_unique<Process>(build_dir() + L"hold_file.exe",
                                             how + L" \"" + extended(path) + L"\" " + event_name);
    }
    ~Holder() { CloseHandle(ready_); }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    // Whether it holds the file; a watcher: whether it has tried the file since it appeared.
    bool ready(std::chrono::milliseconds timeout = 0ms) const {
        return WaitForSingleObject(ready_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
    }
    Process& process() const { return *process_; }

  private:
    HANDLE ready_ = nullptr;
    std::unique_ptr<Process> process_;
};

// The file held, once it is.
std::unique_ptr<Holder> hold(const std::wstring& how, const std::wstring& path) {
    auto holder = std::make_unique<Holder>(how, path);
    EXPECT_TRUE(holder->ready(10s)) << "the file was not held (" << utf8(how) << ")";
    return holder;
}

FILETIME written_at(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(extended(path).c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

const std::string& tank() {
    static const std::string bytes = read_file(L"X:\\tank.ide");
    return bytes;
}
const std::string& plane() {
    static const std::string bytes = read_file(L"X:\\plane.ide");
    return bytes;
}

// A game folder: the executable, and the definition file unless bytes is null.
void make_game(const std::wstring& folder, const std::string* definition = &tank()) {
    write_file(folder + L"gta-vc.exe", "MZ");
    if (definition) write_file(folder + L"data\\default.ide", *definition);
}

// Equal bytes, or where the first difference is (the files are too long to print whole).
testing::AssertionResult same_bytes(const std::string& actual, const std::string& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    const std::size_t line_start =
        actual.rfind('\n', at) == std::string::npos ? 0 : actual.rfind('\n', at) + 1;
    return testing::AssertionFailure()
           << actual.size() << " bytes, expected " << expected.size() << "; first difference at "
           << at << ", in the line " << testing::PrintToString(actual.substr(line_start, 80));
}

class PatchTest : public ::testing::Test {
  protected:
    // The fixture's game folders are removed before and after each test, the trainer ended.
    virtual void clean() {}
    void SetUp() override { clean(); }
    void TearDown() override {
        trainer_.reset();
        clean();
    }

    // A fresh trainer on the page of the patch buttons: its labels start empty, so the end of
    // its first run can be told from outside. It is the built exe, or the copy at trainer_exe_.
    void start() {
        trainer_.reset();
        if (trainer_exe_.empty()) {
            trainer_ = start_trainer();
        } else {
            trainer_ = std::make_unique<Process>(trainer_exe_, L"");
            EXPECT_NE(trainer_->window(kTrainerTitle), nullptr) << "the trainer did not start";
        }
        main_ = trainer_->window(kTrainerTitle);
        ASSERT_NE(main_, nullptr);
        click_tab(component(main_, kTabs), 3);
        ASSERT_TRUE(wait_until([&] { return IsWindowVisible(button(kPlaneButton)) != FALSE; }, 5s))
            << "the page of the patch buttons did not show";
    }

    HWND button(int id) const { return component(main_, id); }
    std::wstring text(int id) const { return text_of(component(main_, id)); }
    bool buttons_enabled() const {
        return IsWindowEnabled(button(kPlaneButton)) && IsWindowEnabled(button(kTankButton));
    }

    void press(int id) {
        HWND b = button(id);
        RECT r;
        GetClientRect(b, &r);
        click(b, {r.right / 2, r.bottom / 2});
    }

    // Starts a fresh trainer, clicks a button and waits for the end of the run, in which the last
    // drive searched has left last_found in 标签2. Returns the status line.
    std::wstring run(int id, const std::wstring& last_found,
                     std::chrono::milliseconds timeout = 60s) {
        start();
        if (!main_) return L"";  // said already; no run to wait for
        press(id);
        return run_end(last_found, timeout);
    }
    // The end of a run already started, as run() waits for it. before: the status line before
    // the click, which an earlier run of the same trainer leaves.
    //
    // Each read is answered at a later event pump of the trainer than the one before, so each
    // step below holds from the step before it on: the status line shows a final text other
    // than before (this run has rewritten a copy, or ended); then 标签2 holds the last drive's
    // result, a path on that drive that no other drive's search gives (or last_found itself, as
    // when nothing is found); then the status is final again, the last rewrite done. So the run
    // is judged when it ends, and a copy other than last_found fails at once, with what was
    // found and rewritten, instead of at the time bound.
    std::wstring run_end(const std::wstring& last_found, std::chrono::milliseconds timeout = 60s,
                         const std::wstring& before = L"") {
        const std::wstring last_drive = last_fixed_drive();
        std::wstring status, found;
        const bool ended = wait_until(
            [&] {
                status = text(kStatus);
                if (!is_final(status) || status == before) return false;
                found = text(kLabel2);
                if (found != last_found && (last_drive.empty() || !found.starts_with(last_drive)))
                    return false;
                status = text(kStatus);
                return is_final(status) && buttons_enabled();
            },
            timeout);
        EXPECT_TRUE(ended) << "the run did not end; status: " << utf8(status)
                           << ", found last: " << utf8(found);
        if (ended) {
            EXPECT_TEXT_EQ(found, last_found)
                << "another copy was found on the last drive; the definition file handled last: "
                << utf8(text(kLabel3)) << ", status: " << utf8(status);
        }
        return status;
    }

    // A run's wait for a file that another program holds, as the player sees it.
    struct Waited {
        std::wstring status;                             // the first final status line
        std::chrono::milliseconds to_final{};            // from the click to that line
        std::vector<std::chrono::milliseconds> answers;  // round trips made while the run waited
    };
    // Clicks a button of the started trainer and follows the run to its first final status line.
    // From the first look that finds the line saying that the file is being rewritten, which is
    // when a held file is waited for, each look is timed as a message round trip; while the line
    // still says so, the window is also sent one (WM_NULL), then waiting is called with the time
    // since the click.
    Waited press_and_follow(int id,
                            const std::function<void(std::chrono::milliseconds)>& waiting = {}) {
        using std::chrono::steady_clock;
        const auto since = [](steady_clock::time_point t) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - t);
        };
        Waited w;
        bool at_file = false;
        press(id);
        const auto clicked = steady_clock::now();
        const bool ended = wait_until(
            [&] {
                const auto asked = steady_clock::now();
                w.status = text(kStatus);
                // A wait that stops the window answering holds the look that meets it, which is
                // then answered with this line, or with the final one.
                at_file = at_file || w.status == kRewritingText;
                if (at_file) w.answers.push_back(since(asked));
                if (is_final(w.status)) {
                    w.to_final = since(clicked);
                    return true;
                }
                if (w.status != kRewritingText) return false;
                const auto sent = steady_clock::now();
                DWORD_PTR result = 0;
                SendMessageTimeoutW(main_, WM_NULL, 0, 0, SMTO_NORMAL,
                                    static_cast<UINT>(kRoundTripLimit.count() * 1000), &result);
                w.answers.push_back(since(sent));
                if (waiting) waiting(since(clicked));
                return false;
            },
            60s);
        EXPECT_TRUE(ended) << "no final status line; the last: " << utf8(w.status);
        return w;
    }
    // The window went on answering while the run waited: every round trip but one in ten (and
    // at least one) within 100 ms, and none held for as long as a wait would hold it (2 s). One
    // in ten, because on this shared machine Wine's file calls, which the trainer makes between
    // its answers, now and then take a tenth of a second or more (a close of 114 ms, a flush of
    // 444 ms were seen; under qemu 343 ms in a wait seen 5 times).
    static void expect_answered(const Waited& w) {
        std::vector<std::chrono::milliseconds> sorted = w.answers;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_FALSE(sorted.empty()) << "the window was never seen waiting for the held file";
        const std::size_t within = std::count_if(
            sorted.begin(), sorted.end(), [](std::chrono::milliseconds t) { return t <= 100ms; });
        const std::size_t slow_allowed = std::max<std::size_t>(1, sorted.size() / 10);
        EXPECT_GE(within + slow_allowed, sorted.size())
            << within << " of " << sorted.size()
            << " message round trips were answered within 100 ms while the held file was "
               "waited for; the slowest took "
            << sorted.back().count() << " ms";
        EXPECT_LT(sorted.back(), 1s) << "a message waited " << sorted.back().count()
                                     << " ms for an answer while the held file was waited for";
    }

    std::unique_ptr<Process> trainer_;
    std::wstring trainer_exe_;
    HWND main_ = nullptr;
};

// Fixed C: (the prefix's own) and E:, optical D: holding a game that must stay untouched.
// E:\slow is a tree that takes a moment to walk.
class Drives : public PatchTest {
  protected:
    void clean() override {
        remove_tree(L"C:\\A");
        WIN32_FIND_DATAW d;
        HANDLE h = FindFirstFileW(L"E:\\*", &d);
        if (h == INVALID_HANDLE_VALUE) return;
        do {
            const std::wstring name = d.cFileName;
            if (name == L"." || name == L".." || name == L"slow") continue;
            if (d.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_tree(L"E:\\" + name);
            } else {
                SetFileAttributesW((L"E:\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW((L"E:\\" + name).c_str());
            }
        } while (FindNextFileW(h, &d));
        FindClose(h);
    }
};

TEST_F(Drives, OnlyFixedDrivesAreSearched) {
    // The ground the other tests stand on: no Z: (the Linux root), the repository, the build
    // and the expected files on network drives, D: optical.
    std::set<wchar_t> fixed;
    for (wchar_t l = L'A'; l <= L'Z'; ++l) {
        const wchar_t root[] = {l, L':', L'\\', 0};
        if (GetDriveTypeW(root) == DRIVE_FIXED) fixed.insert(l);
    }
    EXPECT_EQ(fixed, (std::set<wchar_t>{L'C', L'E'}));
    EXPECT_EQ(GetDriveTypeW(L"D:\\"), static_cast<UINT>(DRIVE_CDROM));
    EXPECT_EQ(GetDriveTypeW(L"Y:\\"), static_cast<UINT>(DRIVE_REMOTE));
    EXPECT_EQ(GetDriveTypeW(L"Z:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));

    make_game(L"E:\\");
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), kPlaneText);
    EXPECT_TEXT_EQ(text(kLabel3), L"E:\\data\\default.ide");
    EXPECT_TRUE(buttons_enabled());
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), plane()));
    EXPECT_TRUE(same_bytes(read_file(L"D:\\data\\default.ide"), tank()))
        << "the optical drive was searched";
}

TEST_F(Drives, PlaneThenTankThenPlaneTwice) {
    make_game(L"E:\\");
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), kPlaneText);
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), plane()));
    EXPECT_TEXT_EQ(run(kTankButton, L"E:\\gta-vc.exe"), kTankText);
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), tank()));
    run(kPlaneButton, L"E:\\gta-vc.exe");
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), kPlaneText);
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), plane()));
    EXPECT_FALSE(exists(L"E:\\data\\default.ide.new"));
}

TEST_F(Drives, NameMustMatchExactly) {
    write_file(L"E:\\GTA-VC.EXE", "MZ");
    write_file(L"E:\\data\\default.ide", tank());
    EXPECT_TEXT_EQ(run(kPlaneButton, L""), kNotFoundText);
    EXPECT_TRUE(buttons_enabled());
    EXPECT_TEXT_EQ(text(kLabel2), L"");
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), tank()));
}

// The copy in C:\A is found before the one in its subfolder; after the rewrite on C: the buttons
// are enabled while E: is searched. A click then is not lost: the status line says that its
// change follows, and once the run has ended a run of its own makes it and says so. Of two such
// clicks the last wins.
TEST_F(Drives, ClickWhileALaterDriveIsSearchedIsServedAfterTheRun) {
    struct Case {
        const char* what;
        std::vector<int> clicks;  // on the buttons, while E: is searched after the rewrite on C:
        const std::string& file;  // what the definition file holds in the end
        const wchar_t* done;
    };
    const Case cases[] = {
        {"the other button", {kTankButton}, tank(), kTankText},
        {"both buttons, the other last", {kPlaneButton, kTankButton}, tank(), kTankText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        make_game(L"C:\\A\\");
        make_game(L"C:\\A\\B\\");
        start();
        press(kPlaneButton);
        bool seen_searching_e = false;
        wait_until(
            [&] {
                seen_searching_e = text(kStatus) == kPlaneText &&
                                   text(kLabel1).starts_with(L"E:\\") &&
                                   text(kLabel2) == L"C:\\A\\gta-vc.exe";
                return seen_searching_e;
            },
            60s);
        ASSERT_TRUE(seen_searching_e) << "E: was not seen being searched after the rewrite on C:";
        EXPECT_TRUE(buttons_enabled());
        for (const int id : c.clicks) {
            press(id);
            const std::wstring next = id == kPlaneButton ? kPlaneNextText : kTankNextText;
            EXPECT_TRUE(wait_until([&] { return text(kStatus) == next; }, 10s))
                << "the status line does not say that the change follows; it says "
                << utf8(text(kStatus));
        }
        EXPECT_TRUE(text(kLabel1).starts_with(L"E:\\"))
            << "the run had ended before the clicks were seen; the case shows nothing";
        // The clicks' run ends as any run does: E:'s search, the last, finds nothing.
        EXPECT_TEXT_EQ(run_end(L"", 60s, text(kStatus)), c.done);
        EXPECT_TEXT_EQ(text(kLabel3), L"C:\\A\\data\\default.ide");
        EXPECT_TRUE(buttons_enabled());
        EXPECT_TRUE(same_bytes(read_file(L"C:\\A\\data\\default.ide"), c.file));
        EXPECT_TRUE(same_bytes(read_file(L"C:\\A\\B\\data\\default.ide"), tank()));
        EXPECT_FALSE(exists(L"C:\\A\\data\\default.ide.new"));
    }
}

// C: is searched before E:, so its copy is rewritten first. E:'s copy lies past E:\slow in the
// walk, so the rewrite on C: shows for a while before E:'s: each look reads E:'s write time,
// then C:'s, then E:'s again (never opening the files, which would stand in the rewrites' way),
// and sees the order whichever it is.
TEST_F(Drives, GameOnBothDrivesRewritesCThenE) {
    const std::wstring c_ide = L"C:\\A\\data\\default.ide";
    const std::wstring e_ide = L"E:\\vc\\data\\default.ide";
    make_game(L"C:\\A\\");
    make_game(L"E:\\vc\\");
    const FILETIME c_was = written_at(c_ide), e_was = written_at(e_ide);
    const auto rewritten = [](const std::wstring& path, const FILETIME& was) {
        const FILETIME now = written_at(path);
        return CompareFileTime(&now, &was) != 0;
    };
    start();
    press(kPlaneButton);
    enum class Seen { Neither, CFirst, EFirst, Both } seen = Seen::Neither;
    wait_until(
        [&] {
            const bool e_before = rewritten(e_ide, e_was);
            const bool c = rewritten(c_ide, c_was);
            const bool e_after = rewritten(e_ide, e_was);
            if (e_before && !c)
                seen = Seen::EFirst;
            else if (c && !e_after)
                seen = Seen::CFirst;
            else if (c && e_after)
                seen = Seen::Both;
            return seen != Seen::Neither;
        },
        60s);
    EXPECT_EQ(seen, Seen::CFirst) << "0: neither rewritten, 2: E: first, 3: both at the first look";
    EXPECT_TEXT_EQ(run_end(L"E:\\vc\\gta-vc.exe"), kPlaneText);
    EXPECT_TEXT_EQ(text(kLabel3), e_ide);
    EXPECT_TRUE(same_bytes(read_file(c_ide), plane()));
    EXPECT_TRUE(same_bytes(read_file(e_ide), plane()));
}

TEST_F(Drives, ModdedFileKeepsAllButTheIds) {
    // Another line changed, and the file's line ends changed to LF in one place.
    auto modded = [](const std::string& s) {
        const std::size_t at = s.find("130, \tlandstal");
        const std::string spaced = s.substr(0, at) + "130 " + s.substr(at + 3);
        const std::size_t eol = spaced.find("\r\n");
        return spaced.substr(0, eol) + "\n" + spaced.substr(eol + 2);
    };
    make_game(L"E:\\", nullptr);
    write_file(L"E:\\data\\default.ide", modded(tank()));
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), kPlaneText);
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), modded(plane())));
    EXPECT_TEXT_EQ(run(kTankButton, L"E:\\gta-vc.exe"), kTankText);
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), modded(tank())));
}

// Whatever stands in the way, the game folder is left exactly as it was (no temporary file
// either), the status line says what is wrong with which file and what helps (a read-only file's
// mark is the player's to lift: running as administrator would not help), and the buttons work
// again. A
// file held by another program is waited for a moment first, while the window goes on answering.
TEST_F(Drives, FailuresChangeNothingAndSaySo) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::wstring status;
        const wchar_t* held = nullptr;  // how another program holds the file meanwhile
    };
    const std::wstring ide = L"E:\\data\\default.ide";
    const auto game = [] { make_game(L"E:\\"); };
    const Case cases[] = {
        {"no data folder", [] { make_game(L"E:\\", nullptr); }, missing_text(ide)},
        {"no definition file",
         [] {
             make_game(L"E:\\", nullptr);
             CreateDirectoryW(L"E:\\data", nullptr);
         },
         missing_text(ide)},
        {"held open, shared with nobody", game, in_use_text(ide), L"alone"},
        // Wine does not enforce the lock on reads (Windows does): here the replace fails.
        {"locked", game, in_use_text(ide), L"locked"},
        // Read by the trainer, but can't be replaced while it is open.
        {"held open for reading", game, in_use_text(ide), L"reading"},
        {"read-only",
         [&] {
             make_game(L"E:\\");
             SetFileAttributesW(ide.c_str(), FILE_ATTRIBUTE_READONLY);
         },
         read_only_text(ide)},
        {"a folder in the file's place",
         [&] {
             make_game(L"E:\\", nullptr);
             write_file(ide + L"\\inside.txt", "a folder");
         },
         not_written_text(ide)},
        {"unrecognisable file",
         [&] {
             make_game(L"E:\\", nullptr);
             write_file(ide, "not a definition file\r\n");
         },
         unrecognised_text(ide)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        c.make();
        const Tree before = snapshot(L"E:\\", L"slow");
        {
            const auto holder = c.held ? hold(c.held, ide) : nullptr;
            start();
            const Waited waited = press_and_follow(kPlaneButton);
            EXPECT_TEXT_EQ(run_end(L"E:\\gta-vc.exe"), c.status);
            if (c.held) expect_answered(waited);
        }
        EXPECT_TEXT_EQ(text(kLabel3), ide);
        EXPECT_TRUE(buttons_enabled());
        EXPECT_TRUE(same_tree(snapshot(L"E:\\", L"slow"), before));
    }
}

// A file that another program holds, from before the click, is waited for: the definition file,
// or the file of the new content that takes its place, which a reader opens as soon as it
// appears. Let go 600 ms after the click (and once the run is seen waiting), it is rewritten;
// held on, the status line says so within 3 s of the click. Either way the rest of the folder is
// as it was, nothing is left behind, and the window answers meanwhile. The game lies where the
// search meets it first, so that the click is followed by the wait at once.
TEST_F(Drives, HeldFileIsWaitedForAMoment) {
    // Under qemu (the x86 exe) the steps from the click to the file took up to 0.9 s, not 0.3 s.
    constexpr auto kToldWithin = sizeof(void*) == 4 ? 4s : 3s;
    struct Case {
        const char* what;
        const wchar_t* held;  // how another program holds the definition file
        bool reader;          // another program opens the new file as soon as it appears
        bool let_go;          // 600 ms after the click; else after the run has ended
    };
    const std::wstring folder = L"C:\\A\\";
    const std::wstring ide = folder + L"data\\default.ide";
    // The reader gets its chance while the replacement waits for the definition file.
    const Case cases[] = {
        {"held open, shared with nobody, for a moment", L"alone", false, true},
        {"locked for a moment", L"locked", false, true},
        {"held open for reading for a moment: its replacement waits", L"reading", false, true},
        {"held open for reading for a moment, a reader at the new file", L"reading", true, true},
        {"held open, shared with nobody, on", L"alone", false, false},
        {"held open for reading on, a reader at the new file", L"reading", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        make_game(folder);
        Tree expected = snapshot(folder);
        if (c.let_go) expected[L"data\\default.ide"] = plane();
        auto holder = hold(c.held, ide);
        const auto reader = c.reader ? std::make_unique<Holder>(L"watch", ide + L".new") : nullptr;
        start();
        const Waited waited = press_and_follow(kPlaneButton, [&](std::chrono::milliseconds since) {
            if (c.let_go && since >= 600ms && (!reader || reader->ready())) holder.reset();
        });
        expect_answered(waited);
        if (c.let_go) {
            EXPECT_TEXT_EQ(waited.status, kPlaneText) << "the status line";
            EXPECT_EQ(holder.get(), nullptr) << "the run ended before the file was let go";
        } else {
            EXPECT_TEXT_EQ(waited.status, in_use_text(ide))
                << "the status line: " << utf8(waited.status);
            EXPECT_LE(waited.to_final, kToldWithin)
                << "the file held was told " << waited.to_final.count() << " ms after the click";
        }
        // The rest of the run, which searches E:, has nothing to write.
        trainer_.reset();
        holder.reset();
        EXPECT_TRUE(same_tree(snapshot(folder), expected));
        if (reader) {
            EXPECT_TRUE(reader->ready()) << "the reader never met the new file";
            EXPECT_EQ(reader->process().wait(5s), exited(0))
                << "the reader got hold of the new file before it took the definition file's place";
        }
    }
}

// Closing the window while a held file is waited for ends the wait at once: nothing is written
// after, although the file is let go right after the close, and the new content's file goes.
TEST_F(Drives, ClosingTheWindowWhileAFileIsWaitedForWritesNothing) {
    const std::wstring ide = L"E:\\data\\default.ide";
    make_game(L"E:\\");
    const Tree before = snapshot(L"E:\\", L"slow");
    auto holder = hold(L"reading", ide);
    start();
    press(kPlaneButton);
    // Once the new content's file is there, the next answer comes from the wait for the move.
    ASSERT_TRUE(
        wait_until([&] { return exists(ide + L".new") && text(kStatus) == kRewritingText; }, 60s))
        << "the replacement was never seen waiting";
    PostMessageW(main_, WM_CLOSE, 0, 0);
    holder.reset();
    EXPECT_EQ(trainer_->wait(20s), exited(0)) << "the trainer did not end normally";
    EXPECT_TRUE(same_tree(snapshot(L"E:\\", L"slow"), before)) << "written after the window closed";
}

// The trainer ended from outside (Task Manager, a log-off, a crash) while it waits for a held
// file, its new content's file written beside the definition file: Windows removes that file
// with the process, and the folder is left exactly as it was, ready for the next run.
TEST_F(Drives, KilledWhileAFileIsWaitedForLeavesNothing) {
    const std::wstring ide = L"E:\\data\\default.ide";
    make_game(L"E:\\");
    const Tree before = snapshot(L"E:\\", L"slow");
    {
        const auto holder = hold(L"reading", ide);
        start();
        press(kPlaneButton);
        ASSERT_TRUE(wait_until(
            [&] { return exists(ide + L".new") && text(kStatus) == kRewritingText; }, 60s))
            << "the replacement was never seen waiting";
        HANDLE trainer = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, trainer_->pid());
        ASSERT_NE(trainer, nullptr);
        EXPECT_TRUE(TerminateProcess(trainer, 9));
        CloseHandle(trainer);
        EXPECT_EQ(trainer_->wait(20s), exited(9)) << "the trainer was not ended";
    }
    EXPECT_TRUE(same_tree(snapshot(L"E:\\", L"slow"), before)) << "left in the game's folder";
    // And the next run finds the names free, and leaves nothing either.
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), kPlaneText);
    Tree after = before;
    after[L"data\\default.ide"] = plane();
    EXPECT_TRUE(same_tree(snapshot(L"E:\\", L"slow"), after));
}

// A file of the player's own under the name the rewrite would use first for its new content
// (and under the next one) is never written over or removed, whether the rewrite succeeds,
// waits for a file held for a moment, or fails after its new content was written.
TEST_F(Drives, PlayersOwnNewFilesAreKept) {
    const std::wstring ide = L"E:\\data\\default.ide";
    make_game(L"E:\\");
    write_file(ide + L".new", "the player's own file\r\n");
    write_file(ide + L".new1", "and another\r\n");
    const Tree before = snapshot(L"E:\\data\\");

    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), kPlaneText);
    Tree after = before;
    after[L"default.ide"] = plane();
    EXPECT_TRUE(same_tree(snapshot(L"E:\\data\\"), after));

    {
        auto holder = hold(L"reading", ide);
        start();
        press_and_follow(kTankButton, [&](std::chrono::milliseconds since) {
            if (since >= 600ms) holder.reset();
        });
        EXPECT_TEXT_EQ(run_end(L"E:\\gta-vc.exe"), kTankText);
    }
    after[L"default.ide"] = tank();
    EXPECT_TRUE(same_tree(snapshot(L"E:\\data\\"), after));

    {
        const auto holder = hold(L"reading", ide);
        EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), in_use_text(ide));
    }
    EXPECT_TRUE(same_tree(snapshot(L"E:\\data\\"), after));
}

// A failure under a long game path, as Debian's Steam gives one: the status line holds the whole
// text, shows it inside its own rectangle with the path shortened so that the advice shows, and
// draws nothing outside it. patch_drives.sh reads the saved status line and searched-entry label
// with tesseract: the advice and the file each names.
TEST_F(Drives, LongPathFailureShowsItsAdviceInsideTheStatusLine) {
    const std::wstring folder =
        L"E:\\home\\player\\.steam\\debian-installation\\steamapps\\common\\Grand Theft Auto Vice "
        L"City\\";
    const std::wstring ide = folder + L"data\\default.ide";
    ASSERT_GE(ide.size(), 95u);
    make_game(folder);
    SetFileAttributesW(ide.c_str(), FILE_ATTRIBUTE_READONLY);
    const auto rect = [&](int id) {
        RECT r;
        GetWindowRect(button(id), &r);
        return r;
    };
    start();
    SetCursorPos(0, 0);
    std::this_thread::sleep_for(500ms);
    const RECT group = rect(kGroup4);
    const auto before = screen_pixels(group);
    const std::wstring shots = build_dir() + L"patch-shots\\";
    CreateDirectoryW(shots.c_str(), nullptr);
    save_shot(group, shots + L"long-path-before.bmp");
    press(kPlaneButton);
    EXPECT_TEXT_EQ(run_end(folder + L"gta-vc.exe"), read_only_text(ide));
    SetCursorPos(0, 0);
    std::this_thread::sleep_for(500ms);
    const auto after = screen_pixels(group);
    save_shot(group, shots + L"long-path-after.bmp");

    // Every pixel of the group box is as it was, but in the status line and in what a run
    // changes by design: the searched-entry label, and the buttons (the clicked one has the
    // focus now).
    const RECT changing[] = {rect(kStatus), rect(kLabel1), rect(kPlaneButton), rect(kTankButton)};
    const int width = group.right - group.left;
    int changed = 0;
    for (int y = group.top; y < group.bottom; ++y) {
        for (int x = group.left; x < group.right; ++x) {
            const POINT p{x, y};
            if (std::any_of(std::begin(changing), std::end(changing),
                            [&](const RECT& r) { return PtInRect(&r, p) != FALSE; })) {
                continue;
            }
            const std::size_t i =
                static_cast<std::size_t>(y - group.top) * width + (x - group.left);
            changed += before[i] != after[i];
        }
    }
    EXPECT_EQ(changed, 0) << "pixels outside the status line changed";

    // The searched-entry label shows the game's path on one line: one band of rows with ink.
    EXPECT_TEXT_EQ(text(kLabel1), folder + L"gta-vc.exe");
    RECT entry = rect(kLabel1);
    InflateRect(&entry, -2, -2);
    EXPECT_EQ(Ink::of_screen(entry).lines().size(), 1u) << "lines of the searched entry";
    save_shot(rect(kLabel1), shots + L"long-path-entry.bmp");

    save_shot(rect(kStatus), shots + L"long-path-status.bmp");
    SetFileAttributesW(ide.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A failure on one drive is not hidden by a success on a later one.
TEST_F(Drives, FailureOnCStaysShownAfterSuccessOnE) {
    make_game(L"C:\\A\\", nullptr);
    make_game(L"E:\\");
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), missing_text(L"C:\\A\\data\\default.ide"));
    EXPECT_FALSE(exists(L"C:\\A\\data"));
    EXPECT_TRUE(same_bytes(read_file(L"E:\\data\\default.ide"), plane()));
}

TEST_F(Drives, NoGameAnywhere) {
    EXPECT_TEXT_EQ(run(kTankButton, L""), kNotFoundText);
    EXPECT_TRUE(buttons_enabled());
    EXPECT_TEXT_EQ(text(kLabel2), L"");
}

// C: is a network drive; fixed E: holds a game whose data folder only an administrator may write
// (patch_drives.sh makes it immutable: no program of the user's may add a file there).
class Guarded : public PatchTest {};

// The administrator's advice stays where it helps: the file may be read but nothing may be
// written beside it. The folder is left as it was.
TEST_F(Guarded, FolderOnlyAnAdministratorMayWriteGetsTheAdministratorsAdvice) {
    const std::wstring ide = L"E:\\data\\default.ide";
    HANDLE probe =
        CreateFileW(L"E:\\data\\probe", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    const DWORD error = GetLastError();
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        DeleteFileW(L"E:\\data\\probe");
    }
    ASSERT_EQ(probe, INVALID_HANDLE_VALUE) << "E:\\data is not guarded";
    ASSERT_EQ(error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    const Tree before = snapshot(L"E:\\");
    EXPECT_TEXT_EQ(run(kPlaneButton, L"E:\\gta-vc.exe"), denied_text(ide));
    EXPECT_TRUE(same_tree(snapshot(L"E:\\"), before));
}

// C: is a network drive; E: holds a symbolic-link loop and the game 300 folders deep, F: a
// tree of some 30,000 entries, G: the game in its root.
class Hostile : public PatchTest {
  protected:
    void SetUp() override {
        write_file(kDeepIde, tank());
        write_file(L"G:\\data\\default.ide", tank());
    }
    static const std::wstring kDeepIde;
};

const std::wstring Hostile::kDeepIde = [] {
    std::wstring p = L"E:\\deep\\";
    for (int i = 0; i < 300; ++i) p += L"level\\";
    return p + L"data\\default.ide";
}();

TEST_F(Hostile, LoopAndDeepTreeEndWithBothRewritten) {
    EXPECT_TEXT_EQ(run(kPlaneButton, L"G:\\gta-vc.exe", 120s), kPlaneText);
    EXPECT_TRUE(trainer_->running());
    EXPECT_TRUE(same_bytes(read_file(kDeepIde), plane()));
    EXPECT_TRUE(same_bytes(read_file(L"G:\\data\\default.ide"), plane()));
}

TEST_F(Hostile, ClosingTheWindowStopsTheRun) {
    start();
    press(kPlaneButton);
    ASSERT_TRUE(wait_until([&] { return text(kLabel1).starts_with(L"F:\\"); }, 60s))
        << "F: was not seen being searched";
    PostMessageW(main_, WM_CLOSE, 0, 0);
    EXPECT_EQ(trainer_->wait(20s), exited(0)) << "the trainer did not end normally";
    EXPECT_TRUE(same_bytes(read_file(L"G:\\data\\default.ide"), tank()))
        << "written after the window closed";
}

// The trainer kept beside the game. C: is a network drive; fixed D: holds a game deep in a
// tree, which only the walk finds; fixed E: holds two games, A and B, A the first in the walk.
class Beside : public PatchTest {
  protected:
    void clean() override {
        for (const wchar_t* folder : {L"D:\\games", L"E:\\A", L"E:\\B"}) remove_tree(folder);
    }
};

// The names of a folder's entries in the system's listing order, which is the walk's.
std::vector<std::wstring> listing(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((folder + L"*").c_str(), &d);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        if (std::wstring_view(d.cFileName) != L"." && std::wstring_view(d.cFileName) != L"..") {
            names.push_back(d.cFileName);
        }
    } while (FindNextFileW(h, &d));
    FindClose(h);
    return names;
}

// Started in B's folder or below it, the trainer patches B, not A, which the walk would have
// found first (the first case shows that it does); D: is walked as before. The copy passed
// over is left byte for byte, with nothing added.
TEST_F(Beside, CopyBesideTheTrainerIsPatchedOtherDrivesWalked) {
    struct Case {
        const char* what;
        std::wstring trainer_folder;  // empty: the built exe, on a network drive
        std::wstring patched;
        std::wstring passed_over;
    };
    const Case cases[] = {
        {"started elsewhere, the walk finds A", L"", L"E:\\A\\", L"E:\\B\\"},
        {"started in B's folder", L"E:\\B\\", L"E:\\B\\", L"E:\\A\\"},
        {"started two folders below B's", L"E:\\B\\tools\\trainer\\", L"E:\\B\\", L"E:\\A\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        make_game(L"D:\\games\\vc\\");
        // Made in the other order: Wine lists a folder's names sorted, whatever their order on
        // disk, so A still comes first.
        make_game(L"E:\\B\\");
        make_game(L"E:\\A\\");
        ASSERT_TEXT_EQ(listing(L"E:\\"), (std::vector<std::wstring>{L"A", L"B"}))
            << "A is not the first game in E:'s walk";
        trainer_exe_.clear();
        if (!c.trainer_folder.empty()) {
            trainer_exe_ = c.trainer_folder + L"vctrainer.exe";
            write_file(trainer_exe_, "");  // and the folders on the way
            const std::wstring built = build_dir() + L"vctrainer.exe";
            ASSERT_TRUE(CopyFileW(built.c_str(), trainer_exe_.c_str(), FALSE));
        }
        const Tree before = snapshot(c.passed_over);

        EXPECT_TEXT_EQ(run(kPlaneButton, c.patched + L"gta-vc.exe"), kPlaneText);
        EXPECT_TEXT_EQ(text(kLabel1), c.patched + L"gta-vc.exe");
        EXPECT_TEXT_EQ(text(kLabel3), c.patched + L"data\\default.ide");
        EXPECT_TRUE(same_bytes(read_file(c.patched + L"data\\default.ide"), plane()));
        EXPECT_TRUE(same_tree(snapshot(c.passed_over), before));
        EXPECT_TRUE(same_bytes(read_file(L"D:\\games\\vc\\data\\default.ide"), plane()))
            << "D: was not walked";
        trainer_.reset();
    }
}

// A game copy as it lies: its executable and everything in its data folder.
Tree game_copy(const std::wstring& folder) {
    Tree copy = snapshot(folder + L"data\\");
    copy[L"gta-vc.exe"] = read_file(folder + L"gta-vc.exe");
    return copy;
}

// The trainer as a player keeps it outside the game's folder: in C:\trainer\.
std::wstring trainer_in_c() {
    const std::wstring exe = L"C:\\trainer\\vctrainer.exe";
    write_file(exe, "");  // and the folder
    const std::wstring built = build_dir() + L"vctrainer.exe";
    EXPECT_TRUE(CopyFileW(built.c_str(), exe.c_str(), FALSE));
    return exe;
}

// The stores' registry values, each in the view the stores write it: HKEY_LOCAL_MACHINE's in the
// 32-bit view. The test program is a 64-bit one, as the trainer is, so a trainer that read the
// 64-bit view would find none of them.
struct RegistryValue {
    HKEY root;
    const wchar_t* key;
    const wchar_t* name;
    HKEY open(REGSAM access) const {
        HKEY k = nullptr;
        const REGSAM view = root == HKEY_LOCAL_MACHINE ? KEY_WOW64_32KEY : 0;
        RegCreateKeyExW(root, key, 0, nullptr, 0, access | view, nullptr, &k, nullptr);
        return k;
    }
    // Any bytes of any type, as a broken program may leave them. Wine's RegSetValueExW adds a
    // terminator to a string that lacks one (Windows' stores the bytes given), so the value is
    // set by the call beneath it, which stores them as they are.
    void set(DWORD type, const void* data, DWORD size) const {
        using SetValue = LONG(NTAPI*)(HANDLE, UNICODE_STRING*, ULONG, ULONG, const void*, ULONG);
        static const auto set_value = reinterpret_cast<SetValue>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetValueKey")));
        HKEY k = open(KEY_SET_VALUE);
        ASSERT_NE(k, nullptr) << utf8(std::wstring(key));
        std::wstring value_name = name;
        UNICODE_STRING n{static_cast<USHORT>(value_name.size() * 2),
                         static_cast<USHORT>(value_name.size() * 2), value_name.data()};
        EXPECT_EQ(set_value(k, &n, 0, type, data, size), 0);
        RegCloseKey(k);
    }
    void set(const std::wstring& text) const {
        set(REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    void remove() const {
        HKEY k = open(KEY_SET_VALUE);
        if (k) RegDeleteValueW(k, name);
        if (k) RegCloseKey(k);
    }
};
const RegistryValue kSteamPath{HKEY_CURRENT_USER, L"Software\\Valve\\Steam", L"SteamPath"};
const RegistryValue kSteamInstallPath{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Valve\\Steam",
                                      L"InstallPath"};
const RegistryValue kSteamUninstall{
    HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Steam App 12110",
    L"InstallLocation"};
const RegistryValue kLauncherFolder{
    HKEY_LOCAL_MACHINE, L"SOFTWARE\\Rockstar Games\\Grand Theft Auto: Vice City", L"InstallFolder"};

// Steam's list of libraries as Steam writes it, each path with its backslashes escaped.
std::string library_list(std::initializer_list<std::string> escaped_paths) {
    std::string text = "\"libraryfolders\"\n{\n";
    int n = 0;
    for (const std::string& path : escaped_paths) {
        text +=
            "\t\"" + std::to_string(n++) + "\"\n\t{\n\t\t\"path\"\t\t\"" + path +
            "\"\n\t\t\"label\"\t\t\"\"\n\t\t\"apps\"\n\t\t{\n\t\t\t\"12110\"\t\t\"1357502541\"\n"
            "\t\t}\n\t}\n";
    }
    return text + "}\n";
}
constexpr char kManifest[] =
    "\"AppState\"\n{\n\t\"appid\"\t\t\"12110\"\n\t\"name\"\t\t\"Grand Theft Auto: Vice City\"\n"
    "\t\"installdir\"\t\t\"Grand Theft Auto Vice City\"\n}\n";

// The trainer in C:\trainer\ (C: a network drive, never searched). Fixed E: holds Steam's folder
// and a game deep in a tree, which only the walk finds; fixed F: holds a Steam library with the
// game and another copy at F:'s root, which a walk finds first. Removable D: and network N: are
// for records that name them; E:\loop is a link to itself.
class Stores : public PatchTest {
  protected:
    static constexpr wchar_t kSteamList[] = L"E:\\Steam\\steamapps\\libraryfolders.vdf";
    static constexpr wchar_t kLibraryManifest[] =
        L"F:\\SteamLibrary\\steamapps\\appmanifest_12110.acf";
    static constexpr wchar_t kLibraryGame[] =
        L"F:\\SteamLibrary\\steamapps\\common\\Grand Theft Auto Vice City\\";
    static constexpr wchar_t kLauncherGame[] = L"F:\\Rockstar Games\\Grand Theft Auto Vice City\\";
    static constexpr wchar_t kWalkedGame[] = L"E:\\games\\vc\\";

    void clean() override {
        for (const wchar_t* folder :
             {L"E:\\Steam", L"E:\\games", L"E:\\游戏", L"F:\\SteamLibrary", L"F:\\游戏库",
              L"F:\\Rockstar Games", L"F:\\data", L"D:\\Steam", L"N:\\Steam", L"C:\\trainer"}) {
            remove_tree(folder);
        }
        SetFileAttributesW(L"F:\\gta-vc.exe", FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(L"F:\\gta-vc.exe");
        for (const RegistryValue* v :
             {&kSteamPath, &kSteamInstallPath, &kSteamUninstall, &kLauncherFolder}) {
            v->remove();
        }
    }
    void SetUp() override {
        PatchTest::SetUp();
        make_game(kWalkedGame);
        make_game(L"F:\\");
        trainer_exe_ = trainer_in_c();
    }
    // Steam on E: as Steam writes it, the game in F:'s library.
    void make_steam() {
        kSteamPath.set(L"e:/steam");
        write_file(kSteamList, library_list({"E:\\\\Steam", "F:\\\\SteamLibrary"}));
        write_file(kLibraryManifest, kManifest);
        make_game(kLibraryGame);
    }
    // A run in which found (a game folder on F:) is patched, F:'s root copy is left byte for
    // byte, and E: is walked to its game.
    void expect_patched_and_root_kept(const std::wstring& found) {
        const Tree root = game_copy(L"F:\\");
        EXPECT_TEXT_EQ(run(kPlaneButton, found + L"gta-vc.exe"), kPlaneText);
        EXPECT_TEXT_EQ(text(kLabel1), found + L"gta-vc.exe");
        EXPECT_TEXT_EQ(text(kLabel3), found + L"data\\default.ide");
        EXPECT_TRUE(same_bytes(read_file(found + L"data\\default.ide"), plane()));
        EXPECT_TRUE(same_tree(game_copy(L"F:\\"), root)) << "F:'s root copy was touched";
        EXPECT_TRUE(
            same_bytes(read_file(std::wstring(kWalkedGame) + L"data\\default.ide"), plane()))
            << "E: was not walked";
    }
};

TEST_F(Stores, SteamsLibraryCopyIsPatchedNotTheOneAWalkFindsFirst) {
    make_steam();
    expect_patched_and_root_kept(kLibraryGame);
}

// Folders with Chinese names, as our players' likeliest are: Steam's folder named by SteamPath
// in UTF-16, the library named in Steam's list in UTF-8.
TEST_F(Stores, ChineseFolderNamesInSteamsRecords) {
    const std::wstring game = L"F:\\游戏库\\steamapps\\common\\Grand Theft Auto Vice City\\";
    kSteamPath.set(L"e:/游戏/Steam");
    write_file(L"E:\\游戏\\Steam\\steamapps\\libraryfolders.vdf",
               library_list({"E:\\\\游戏\\\\Steam", "F:\\\\游戏库"}));
    write_file(L"F:\\游戏库\\steamapps\\appmanifest_12110.acf", kManifest);
    make_game(game);
    expect_patched_and_root_kept(game);
}

// The launcher's entry, and the other records that name the game's place, each alone.
TEST_F(Stores, LaunchersAndEachOtherRecordFindTheirCopy) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::wstring found;
    };
    const Case cases[] = {
        {"the launcher's InstallFolder",
         [] {
             kLauncherFolder.set(L"F:\\Rockstar Games\\Grand Theft Auto Vice City");
             make_game(kLauncherGame);
         },
         kLauncherGame},
        {"Steam's InstallPath in the 32-bit view",
         [this] {
             make_steam();
             kSteamPath.remove();
             kSteamInstallPath.set(L"E:\\Steam");
         },
         kLibraryGame},
        {"Steam's uninstall entry",
         [] {
             kSteamUninstall.set(kLibraryGame);
             make_game(kLibraryGame);
         },
         kLibraryGame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        trainer_.reset();
        SetUp();
        c.make();
        expect_patched_and_root_kept(c.found);
    }
}

// Each broken record is passed over and the run ends as a walk would: F:'s root copy patched,
// the copy the record meant (and any copy off the searched drives) untouched. One trainer runs
// every case, the buttons in turn, so that each run's end shows in its own status text.
TEST_F(Stores, BrokenRecordsEndAsAWalkWould) {
    struct Case {
        const char* what;
        std::function<void()> make;  // after Steam has been made as in the Steam test
    };
    const auto steam_path = [](std::wstring value) { return [value] { kSteamPath.set(value); }; };
    const auto list = [](std::string text) { return [text] { write_file(kSteamList, text); }; };
    const auto manifest = [](std::string text) {
        return [text] { write_file(kLibraryManifest, text); };
    };
    const std::string good_list = library_list({"E:\\\\Steam", "F:\\\\SteamLibrary"});
    const std::wstring unterminated = L"e:/steam";
    const DWORD number = 7;
    const std::wstring text_and_more(L"e:/steam\0F:/SteamLibrary\0", 25);
    const Case cases[] = {
        {"no SteamPath", [] { kSteamPath.remove(); }},
        {"SteamPath empty", steam_path(L"")},
        {"SteamPath a number", [&] { kSteamPath.set(REG_DWORD, &number, sizeof number); }},
        {"SteamPath binary",
         [&] {
             kSteamPath.set(REG_BINARY, unterminated.c_str(),
                            static_cast<DWORD>((unterminated.size() + 1) * 2));
         }},
        {"SteamPath not terminated",
         [&] {
             kSteamPath.set(REG_SZ, unterminated.c_str(),
                            static_cast<DWORD>(unterminated.size() * 2));
         }},
        {"SteamPath with a second string after its end",
         [&] {
             kSteamPath.set(REG_SZ, text_and_more.c_str(),
                            static_cast<DWORD>(text_and_more.size() * 2));
         }},
        {"SteamPath longer than any path", steam_path(L"e:/" + std::wstring(40000, L's'))},
        {"SteamPath relative", steam_path(L"steam")},
        {"SteamPath a UNC path", steam_path(L"\\\\localhost\\e$\\steam")},
        {"SteamPath a missing folder", steam_path(L"e:/nosteam")},
        {"SteamPath a link loop", steam_path(L"e:/loop")},
        {"Steam on a removable drive",
         [] {
             kSteamPath.set(L"d:/steam");
             write_file(L"D:\\Steam\\steamapps\\libraryfolders.vdf",
                        library_list({"F:\\\\SteamLibrary"}));
         }},
        {"Steam and its game on a network drive",
         [] {
             kSteamPath.set(L"n:/steam");
             write_file(L"N:\\Steam\\steamapps\\appmanifest_12110.acf", kManifest);
             make_game(L"N:\\Steam\\steamapps\\common\\Grand Theft Auto Vice City\\");
         }},
        {"no library list", [] { DeleteFileW(kSteamList); }},
        {"an empty list", list("")},
        {"a list of megabytes", list(good_list + std::string(3 << 20, '\n'))},
        {"a binary list", list(std::string("\0libraryfolders\0\x01path\0F:\\SteamLibrary\0", 36))},
        {"a list cut off", list(good_list.substr(0, good_list.size() - 20))},
        {"a list with a brace too many", list(good_list + "}\n")},
        {"a list nesting thousands deep", list([] {
             std::string t = "\"libraryfolders\" { \"1\" { \"path\" \"F:\\\\SteamLibrary\" ";
             for (int i = 0; i < 5000; ++i) t += "\"a\" { ";
             return t + std::string(5002, '}');
         }())},
        {"an escaped quote ending the path",
         list(library_list({"E:\\\\Steam", "F:\\\\SteamLibrary\\\""}))},
        {"the path given twice", list("\"libraryfolders\" { \"1\" { \"path\" \"F:\\\\SteamLibrary\""
                                      " \"path\" \"F:\\\\Other\" } }")},
        {"the library only in a comment",
         list("\"libraryfolders\"\n{\n// \"1\" { \"path\" \"F:\\\\SteamLibrary\" }\n}\n")},
        {"no manifest", [] { DeleteFileW(kLibraryManifest); }},
        {"installdir given twice",
         manifest("\"AppState\" { \"installdir\" \"Grand Theft Auto Vice City\" "
                  "\"installdir\" \"x\" }")},
        {"installdir leading out of the library",
         manifest("\"AppState\" { \"installdir\" \"..\\\\..\\\\..\" }")},
        {"the uninstall entry a UNC path",
         [] {
             kSteamPath.remove();
             kSteamUninstall.set(L"\\\\localhost\\f$\\SteamLibrary");
         }},
        {"the launcher's folder relative",
         [] {
             kSteamPath.remove();
             kLauncherFolder.set(L"Rockstar Games\\Grand Theft Auto Vice City");
         }},
    };
    start();
    bool plane_next = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        make_steam();
        c.make();
        const Tree library = snapshot(kLibraryGame);
        const Tree others = snapshot(L"N:\\");
        const int button = plane_next ? kPlaneButton : kTankButton;
        const std::wstring done = plane_next ? kPlaneText : kTankText;
        const std::wstring before = text(kStatus);
        press(button);
        EXPECT_TEXT_EQ(run_end(L"F:\\gta-vc.exe", 20s, before), done);
        EXPECT_TRUE(same_bytes(read_file(L"F:\\data\\default.ide"), plane_next ? plane() : tank()));
        EXPECT_TRUE(same_tree(snapshot(kLibraryGame), library));
        EXPECT_TRUE(same_tree(snapshot(L"N:\\"), others));
        EXPECT_TRUE(trainer_->running());
        plane_next = !plane_next;
        for (const RegistryValue* v : {&kSteamPath, &kSteamUninstall, &kLauncherFolder}) {
            v->remove();
        }
        remove_tree(L"N:\\Steam");
        remove_tree(L"D:\\Steam");
    }
}

// The trainer in the game's own prefix, where Proton keeps it:
// <library>/steamapps/compatdata/12110/pfx, with the library under Z:'s root at
// home/player/.steam/steam. Z: holds another copy at its root, which a walk finds first.
class Proton : public PatchTest {
  protected:
    static constexpr wchar_t kLibrary[] = L"Z:\\home\\player\\.steam\\steam\\steamapps\\";
    static constexpr wchar_t kGame[] =
        L"Z:\\home\\player\\.steam\\steam\\steamapps\\common\\Grand Theft Auto Vice City\\";

    void clean() override {
        remove_tree(L"Z:\\home\\player\\.steam\\steam\\steamapps\\common");
        DeleteFileW((std::wstring(kLibrary) + L"appmanifest_12110.acf").c_str());
        remove_tree(L"Z:\\data");
        DeleteFileW(L"Z:\\gta-vc.exe");
        remove_tree(L"C:\\trainer");
    }
    void SetUp() override {
        PatchTest::SetUp();
        make_game(L"Z:\\");
        make_game(kGame);
        trainer_exe_ = trainer_in_c();
    }
};

TEST_F(Proton, TheGameBesideThePrefixIsPatchedAndZIsNotWalked) {
    write_file(std::wstring(kLibrary) + L"appmanifest_12110.acf", kManifest);
    const Tree root = game_copy(L"Z:\\");

    EXPECT_TEXT_EQ(run(kPlaneButton, std::wstring(kGame) + L"gta-vc.exe"), kPlaneText);
    EXPECT_TEXT_EQ(text(kLabel1), std::wstring(kGame) + L"gta-vc.exe");
    EXPECT_TRUE(same_bytes(read_file(std::wstring(kGame) + L"data\\default.ide"), plane()));
    EXPECT_TRUE(same_tree(game_copy(L"Z:\\"), root)) << "Z: was walked";
}

// Without a manifest that names the game's folder, Z: is walked as before.
TEST_F(Proton, BrokenManifestsEndAsAWalkWould) {
    struct Case {
        const char* what;
        const char* manifest;  // null: none
    };
    const Case cases[] = {
        {"no manifest", nullptr},
        {"cut off", "\"AppState\" { \"installdir\" \"Grand Theft Auto Vice City"},
        {"another folder", "\"AppState\" { \"installdir\" \"Grand Theft Auto III\" }"},
        {"out of the library", "\"AppState\" { \"installdir\" \"..\\\\..\\\\..\\\\..\" }"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring manifest = std::wstring(kLibrary) + L"appmanifest_12110.acf";
        DeleteFileW(manifest.c_str());
        make_game(L"Z:\\");
        if (c.manifest) write_file(manifest, c.manifest);
        const Tree game_before = snapshot(kGame);
        EXPECT_TEXT_EQ(run(kPlaneButton, L"Z:\\gta-vc.exe"), kPlaneText);
        EXPECT_TRUE(same_bytes(read_file(L"Z:\\data\\default.ide"), plane()));
        EXPECT_TRUE(same_tree(snapshot(kGame), game_before));
    }
}

// Where Windows redirects a game's files: the game where its retail installer puts it, in the
// prefix's Program Files for 32-bit programs on fixed C:, named by the Rockstar Games Launcher's
// record so that C: is not walked, and the copy that Windows would show it in the prefix user's
// VirtualStore. Wine redirects nothing itself: the tests make the copy, as an earlier tool that
// Windows redirected would have left it. The games are stand-ins built for the tests: a 32-bit
// one with no manifest, as the retail game, and one whose manifest asks asInvoker.
class StoreTest : public PatchTest {
  protected:
    static std::wstring known(const KNOWNFOLDERID& id) {
        PWSTR path = nullptr;
        SHGetKnownFolderPath(id, 0, nullptr, &path);
        std::wstring folder = path ? path : L"";
        CoTaskMemFree(path);
        return folder;
    }
    const std::wstring game_ =
        known(FOLDERID_ProgramFilesX86) + L"\\Rockstar Games\\GTA Vice City\\";
    const std::wstring ide_ = game_ + L"data\\default.ide";
    // The game's folder as Windows names its copy: the path without its drive letter.
    const std::wstring store_ = known(FOLDERID_LocalAppData) + L"\\VirtualStore";
    const std::wstring copy_ = store_ + ide_.substr(2);

    // UAC's switch as Windows reads it, in the 64-bit view. Windows has it on (1); Wine 8 sets it
    // off (0) in a new prefix and Wine 10 on, Wine itself redirecting nothing either way: each
    // test says which it plays.
    static void set_uac(DWORD on) {
        HKEY k = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                            L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Policies\\System", 0,
                            nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &k, nullptr),
            ERROR_SUCCESS);
        EXPECT_EQ(
            RegSetValueExW(k, L"EnableLUA", 0, REG_DWORD, reinterpret_cast<BYTE*>(&on), sizeof on),
            ERROR_SUCCESS);
        RegCloseKey(k);
    }
    // Where a compatibility layer for a program can be: the player's, and the machine's in each
    // view of the registry (Windows reads the 64-bit one; a 32-bit tool writes the 32-bit one).
    struct LayerPlace {
        const char* what;
        HKEY root;
        REGSAM view;
    };
    static inline const LayerPlace kLayerPlaces[] = {
        {"the player's layer", HKEY_CURRENT_USER, KEY_WOW64_64KEY},
        {"the machine's layer", HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
        {"the machine's layer in the 32-bit view", HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
    };
    // The layers for the game's executable, as the Compatibility tab of its Properties writes
    // them (the value named by the executable's full path); empty layers remove the value.
    void set_layers(const LayerPlace& place, const std::wstring& layers) const {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(
                      place.root,
                      L"Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers", 0,
                      nullptr, 0, KEY_SET_VALUE | place.view, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        const std::wstring exe = game_ + L"gta-vc.exe";
        if (layers.empty()) {
            RegDeleteValueW(k, exe.c_str());
        } else {
            EXPECT_EQ(RegSetValueExW(k, exe.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(layers.c_str()),
                                     static_cast<DWORD>((layers.size() + 1) * sizeof(wchar_t))),
                      ERROR_SUCCESS);
        }
        RegCloseKey(k);
    }
    void SetUp() override {
        PatchTest::SetUp();
        set_uac(1);
    }
    void clean() override {
        remove_tree(store_);
        SetFileAttributesW((game_ + L"gta-vc.exe").c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW((game_ + L"gta-vc.exe").c_str());
        kLauncherFolder.remove();
        for (const LayerPlace& place : kLayerPlaces) set_layers(place, L"");
    }
    // The game's executable: legacy_game.exe or manifested_game.exe, as built.
    void place_game(const wchar_t* built) {
        write_file(game_ + L"gta-vc.exe", "");  // and the folders on the way
        ASSERT_TRUE(
            CopyFileW((build_dir() + built).c_str(), (game_ + L"gta-vc.exe").c_str(), FALSE));
        kLauncherFolder.set(game_.substr(0, game_.size() - 1));
    }
};

class VirtualStore : public StoreTest {};

// A copy with the plane's ids in the VirtualStore follows "变回坦克", then "变为飞机", as the
// folder's file does, whichever file the game reads: the legacy game, which Windows redirects;
// games it doesn't redirect (a manifest that asks a level, UAC off), which a copy made by an
// earlier tool or a later start of Windows may still concern; and games where the trainer can't
// tell (an executable it can't read, a mark where Windows may not look).
TEST_F(VirtualStore, CopyFollowsEveryClickWhicheverFileTheGameReads) {
    struct Case {
        const char* what;
        const wchar_t* game;
        DWORD uac;
        std::function<std::unique_ptr<Holder>()> then = nullptr;
    };
    const Case cases[] = {
        {"the legacy game", L"legacy_game.exe", 1},
        {"the game whose manifest asks asInvoker", L"manifested_game.exe", 1},
        {"the legacy game, UAC off", L"legacy_game.exe", 0},
        {"an executable that is no PE image", L"legacy_game.exe", 1,
         [this] {
             write_file(game_ + L"gta-vc.exe", "MZ");
             return nullptr;
         }},
        {"an executable that another program holds", L"legacy_game.exe", 1,
         [this] { return hold(L"alone", game_ + L"gta-vc.exe"); }},
        {"an executable larger than any game", L"legacy_game.exe", 1,
         [this] {
             HANDLE f = CreateFileW((game_ + L"gta-vc.exe").c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
             EXPECT_NE(f, INVALID_HANDLE_VALUE);
             LARGE_INTEGER size{.QuadPart = 65 << 20};
             EXPECT_TRUE(SetFilePointerEx(f, size, nullptr, FILE_BEGIN) && SetEndOfFile(f));
             CloseHandle(f);
             return nullptr;
         }},
        {"the legacy game, RUNASADMIN in the machine's 32-bit view", L"legacy_game.exe", 1,
         [this] {
             set_layers(kLayerPlaces[2], L"~ RUNASADMIN");
             return nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        set_uac(c.uac);
        place_game(c.game);
        const auto holder = c.then ? c.then() : nullptr;
        write_file(ide_, plane());
        write_file(copy_, plane());
        const std::wstring exe = game_ + L"gta-vc.exe";

        EXPECT_TEXT_EQ(run(kTankButton, exe), kTankText);
        EXPECT_TRUE(same_bytes(read_file(ide_), tank())) << "the folder's file";
        EXPECT_TRUE(same_bytes(read_file(copy_), tank())) << "the VirtualStore copy after 变回坦克";

        EXPECT_TEXT_EQ(run(kPlaneButton, exe), kPlaneText);
        EXPECT_TRUE(same_bytes(read_file(ide_), plane())) << "the folder's file";
        EXPECT_TRUE(same_bytes(read_file(copy_), plane()))
            << "the VirtualStore copy after 变为飞机";
        EXPECT_TEXT_EQ(listing(store_ + game_.substr(2) + L"data\\"),
                       std::vector<std::wstring>{L"default.ide"})
            << "something was left beside the copy";
    }
}

// A copy that another program holds can't follow. The folder's file takes the plane all the
// same; the copy's failure is named where the game reads the copy, or may read it (an
// executable the trainer can't read, a "Run as administrator" mark where Windows does not look),
// and not where it surely reads the folder's file (a manifest that asks a level, the mark where
// Windows reads it).
TEST_F(VirtualStore, HeldCopyIsNamedWhereTheGameMayReadIt) {
    // On a 32-bit system (the x86 exe's prefix) the registry has one view, which Windows reads.
    BOOL wow64 = FALSE;
    IsWow64Process(GetCurrentProcess(), &wow64);
    const bool two_views = sizeof(void*) == 8 || wow64;
    struct Case {
        const char* what;
        const wchar_t* game;
        const LayerPlace* layer;
        bool named;
    };
    const Case cases[] = {
        {"the legacy game", L"legacy_game.exe", nullptr, true},
        {"the game whose manifest asks asInvoker", L"manifested_game.exe", nullptr, false},
        {"an executable that is no PE image", nullptr, nullptr, true},
        {"the legacy game, RUNASADMIN: the player's", L"legacy_game.exe", &kLayerPlaces[0], false},
        {"the legacy game, RUNASADMIN: the machine's", L"legacy_game.exe", &kLayerPlaces[1], false},
        {"the legacy game, RUNASADMIN: the machine's in the 32-bit view", L"legacy_game.exe",
         &kLayerPlaces[2], two_views},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clean();
        place_game(c.game ? c.game : L"legacy_game.exe");
        if (!c.game) write_file(game_ + L"gta-vc.exe", "MZ");
        if (c.layer) set_layers(*c.layer, L"~ RUNASADMIN");
        write_file(ide_, tank());
        write_file(copy_, tank());
        const auto holder = hold(L"alone", copy_);

        EXPECT_TEXT_EQ(run(kPlaneButton, game_ + L"gta-vc.exe"),
                       c.named ? in_use_text(copy_) : kPlaneText);
        EXPECT_TRUE(same_bytes(read_file(ide_), plane())) << "the folder's file";
        EXPECT_TEXT_EQ(listing(store_ + game_.substr(2) + L"data\\"),
                       std::vector<std::wstring>{L"default.ide"})
            << "something was left beside the copy";
    }
}

// The game's data folder is one that only an administrator may write (patch_drives.sh makes it
// immutable; a chattr is needed, which the 32-bit run's chroot lacks). It holds the tank's file.
class GuardedStore : public StoreTest {
  protected:
    void SetUp() override {
        StoreTest::SetUp();
        const std::wstring probe = game_ + L"data\\probe";
        HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            DeleteFileW(probe.c_str());
        }
        ASSERT_EQ(h, INVALID_HANDLE_VALUE) << utf8(game_) << "data is not guarded";
        folder_ = snapshot(game_ + L"data\\");
    }
    Tree folder_;
};

// Windows shows the legacy game its VirtualStore copy: the plane goes into a new copy, made
// with its folders, the success text is shown and the folder's file is left byte for byte.
TEST_F(GuardedStore, LegacyGameIsPatchedThroughANewCopy) {
    place_game(L"legacy_game.exe");
    EXPECT_TEXT_EQ(run(kPlaneButton, game_ + L"gta-vc.exe"), kPlaneText);
    EXPECT_TRUE(same_bytes(read_file(copy_), plane())) << "the VirtualStore copy";
    EXPECT_TEXT_EQ(listing(store_ + game_.substr(2) + L"data\\"),
                   std::vector<std::wstring>{L"default.ide"})
        << "something was left beside the copy";
    EXPECT_TRUE(same_tree(snapshot(game_ + L"data\\"), folder_)) << "the folder's file";
}

// The legacy game marked "Run as administrator" reads the folder's file, or may read it where
// the mark lies where Windows does not look: wherever the mark is, the administrator's advice,
// and no copy.
TEST_F(GuardedStore, RunAsAdminMarkGetsTheAdministratorsAdvice) {
    for (const LayerPlace& place : kLayerPlaces) {
        SCOPED_TRACE(place.what);
        clean();
        place_game(L"legacy_game.exe");
        set_layers(place, L"~ RUNASADMIN");
        EXPECT_TEXT_EQ(run(kPlaneButton, game_ + L"gta-vc.exe"), denied_text(ide_));
        EXPECT_FALSE(exists(store_)) << "a VirtualStore copy was made";
        EXPECT_TRUE(same_tree(snapshot(game_ + L"data\\"), folder_)) << "the folder's file";
    }
}

// A game whose manifest asks a level reads the folder's file: the administrator's advice, as
// before, and no copy.
TEST_F(GuardedStore, ManifestedGameGetsTheAdministratorsAdvice) {
    place_game(L"manifested_game.exe");
    EXPECT_TEXT_EQ(run(kPlaneButton, game_ + L"gta-vc.exe"), denied_text(ide_));
    EXPECT_FALSE(exists(store_)) << "a VirtualStore copy was made";
    EXPECT_TRUE(same_tree(snapshot(game_ + L"data\\"), folder_)) << "the folder's file";
}

}  // namespace
}  // namespace e2e
