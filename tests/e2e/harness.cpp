// Helpers for end-to-end tests: start the real programs, press keys, read the stand-in's log.
#include "harness.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "own_folder.h"
#include "typed_key.h"

namespace e2e {

std::wstring build_dir() {
    return own_folder();
}

// The condition is tested before the clock, so it runs at least once even with a zero timeout, and
// one that comes true during the last sleep still counts. A call to cond is not interrupted: a
// slow one can outlast the timeout.
bool wait_until(const std::function<bool()>& cond, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

namespace {

// One CreateProcessW, on a thread of its own. Wine's CreateProcessW returns once the new process
// has set itself up, and waits for that with no time bound; on a busy machine a new process now
// and then dies there (error 1359), and one that stopped there instead would hold the test for
// good. A start given up that returns after all ends the process it made.
class Start {
  public:
    // The process made, or why not: ERROR_TIMEOUT where Wine's start has not returned in time.
    static bool run(const std::wstring& exe, std::wstring cmd, std::chrono::milliseconds timeout,
                    PROCESS_INFORMATION& info, DWORD& error) {
        // Shared by this caller and the detached thread, since either may finish last: after a
        // timeout the caller is gone while the thread may still sit in CreateProcessW and later
        // needs the mutex and flags.
        const auto start = std::make_shared<Start>();
        // The thread works on its own copies of exe and cmd. It is mutable because CreateProcessW
        // takes a writable command line, which cmd.data() gives only on a non-const string.
        std::thread([start, exe, cmd]() mutable {
            STARTUPINFOW si{};
            si.cb = sizeof si;
            PROCESS_INFORMATION made{};
            const bool ok = CreateProcessW(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0,
                                           nullptr, nullptr, &si, &made) != FALSE;
            // The last error belongs to the thread that made the call, so it is read here, before
            // any other call, and handed over in error_.
            const DWORD error = ok ? 0 : GetLastError();
            std::lock_guard lock(start->mutex_);
            // given_up_ and done_ are both decided under the mutex, so the new process has exactly
            // one owner: the caller, or this thread, which then has to end it and close both
            // handles.
            if (start->given_up_) {
                if (ok) {
                    TerminateProcess(made.hProcess, 1);
                    CloseHandle(made.hThread);
                    CloseHandle(made.hProcess);
                }
                return;
            }
            start->done_ = true;
            start->ok_ = ok;
            start->error_ = error;
            start->made_ = made;
            start->returned_.notify_all();
        }).detach();
        std::unique_lock lock(start->mutex_);
        // The predicate covers a result stored before the wait began as well as spurious wake-ups.
        // On a timeout the lock is held again, so given_up_ is set before the thread can report.
        if (!start->returned_.wait_for(lock, timeout, [&] { return start->done_; })) {
            start->given_up_ = true;
            error = ERROR_TIMEOUT;
            return false;
        }
        // From here the two handles are the caller's to close. After a timeout info is left
        // untouched.
        info = start->made_;
        error = start->error_;
        return start->ok_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable returned_;
    bool done_ = false, given_up_ = false, ok_ = false;
    DWORD error_ = 0;
    PROCESS_INFORMATION made_{};
};

// What to look for and what was found, passed through EnumWindows as its LPARAM. An empty title or
// class name means that it is not compared. The views are not copies, so their text must outlive
// the enumeration.
struct Search {
    DWORD pid;
    std::wstring_view title;
    std::wstring_view cls;
    bool visible_only;
    std::vector<HWND> found;
};

// Returns TRUE for a mismatch and a match alike, so the enumeration runs to its end and found
// holds the matches in the order EnumWindows gave them. Texts are compared whole; the buffer takes
// 255 characters, so a longer title cannot match.
BOOL CALLBACK collect(HWND hwnd, LPARAM lp) {
    auto* s = reinterpret_cast<Search*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != s->pid) return TRUE;
    if (s->visible_only && !IsWindowVisible(hwnd)) return TRUE;
    wchar_t buf[256] = {};
    if (!s->title.empty()) {
        GetWindowTextW(hwnd, buf, 256);
        if (s->title != buf) return TRUE;
    }
    if (!s->cls.empty()) {
        GetClassNameW(hwnd, buf, 256);
        if (s->cls != buf) return TRUE;
    }
    s->found.push_back(hwnd);
    return TRUE;
}

// The mark travels as the key's extra info and comes back in the game's log, where trainer_events
// filters on it.
void send_key(WORD vk, bool up) {
    type_key(vk, up, kTestMark);
}

// Returning FALSE stops the enumeration at the first match; with no match the pair's handle stays
// as the caller set it, null.
BOOL CALLBACK find_id(HWND hwnd, LPARAM lp) {
    auto* want = reinterpret_cast<std::pair<int, HWND>*>(lp);
    if (GetDlgCtrlID(hwnd) == want->first) {
        want->second = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Memory in another process, for control messages that carry pointers.
class RemoteBuffer {
  public:
    // The tab control's messages are not copied between processes by the system, so a pointer in
    // them has to be valid in the process that owns the window. The memory is therefore allocated
    // there, and only WriteProcessMemory and ReadProcessMemory reach it from here.
    RemoteBuffer(HWND owner, std::size_t size) : size_(size) {
        DWORD pid = 0;
        GetWindowThreadProcessId(owner, &pid);
        process_ =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (process_) {
            address_ = VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
        }
    }
    ~RemoteBuffer() {
        // MEM_RELEASE requires a size of 0 and frees the whole allocation. It needs the process
        // handle, so that is closed afterwards.
        if (address_) VirtualFreeEx(process_, address_, 0, MEM_RELEASE);
        if (process_) CloseHandle(process_);
    }
    void* address() const { return address_; }
    void write(const void* data, std::size_t n, std::size_t offset = 0) {
        WriteProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr);
    }
    void read(void* data, std::size_t n, std::size_t offset = 0) const {
        ReadProcessMemory(process_, static_cast<char*>(address_) + offset, data, n, nullptr);
    }

  private:
    HANDLE process_ = nullptr;
    void* address_ = nullptr;
    std::size_t size_;
};

void mouse(DWORD flags, POINT screen) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    // Absolute mouse input runs from 0 to 65535 across the screen, whatever its size. On a screen
    // 1024 wide, x = 512 becomes 512 * 65535 / 1023 + 0.5, cut to 32800, and the last column,
    // 1023, becomes 65535.
    in.mi.dx = static_cast<LONG>(screen.x * 65535.0 / (GetSystemMetrics(SM_CXSCREEN) - 1) + 0.5);
    in.mi.dy = static_cast<LONG>(screen.y * 65535.0 / (GetSystemMetrics(SM_CYSCREEN) - 1) + 0.5);
    // Each event carries its position, so a button flag acts at that point, and flags of 0 only
    // move the pointer.
    in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE;
    in.mi.dwExtraInfo = kTestMark;
    SendInput(1, &in, sizeof in);
}

// A message to a window of the program under test, answered within kAnswerLimit or failed: a
// window that stops answering fails the test instead of holding it.
LRESULT ask(HWND hwnd, UINT msg, WPARAM wparam = 0, LPARAM lparam = 0) {
    // The function's return value only says whether an answer came; the answer itself arrives
    // here. Since 0 is also a valid answer, a missing one is recorded as a test failure rather
    // than told by the return value.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(hwnd, msg, wparam, lparam, SMTO_NORMAL,
                             static_cast<UINT>(kAnswerLimit.count() * 1000), &result)) {
        ADD_FAILURE() << "no answer within " << kAnswerLimit.count() << " s to message 0x"
                      << std::hex << msg << " sent to " << hwnd;
        return 0;
    }
    return static_cast<LRESULT>(result);
}

}  // namespace

// The exe is quoted here, so a path with spaces stays one argument; args are appended as they are,
// and the caller quotes what needs it.
Process::Process(const std::wstring& exe, const std::wstring& args) {
    const std::wstring cmd = L"\"" + exe + L"\" " + args;
    // On a busy machine Wine now and then loses a new process while it sets itself up, before
    // any of the program runs: the start fails with error 1359 (or, as it may, never returns).
    // A later start goes through. Under qemu, beside two busy programs, 1,000 starts each
    // returned within 0.9 s.
    for (int tries = 1;; ++tries) {
        DWORD error = 0;
        if (Start::run(exe, cmd, kStartLimit, info_, error)) return;
        // Another error, such as a missing file, would only repeat, so it fails at once. With
        // three tries of up to 60 s and a pause of 1 s between them, a start that never returns is
        // reported after about 182 s.
        if ((error != ERROR_INTERNAL_ERROR && error != ERROR_TIMEOUT) || tries == kStartTries) {
            ADD_FAILURE() << "cannot start program, error " << error << " (try " << tries << ")";
            return;
        }
        std::fprintf(stderr, "Wine lost the start of %ls (%s); starting it again\n", exe.c_str(),
                     error == ERROR_TIMEOUT ? "no return in time" : "error 1359");
        std::this_thread::sleep_for(1s);
    }
}

Process::~Process() {
    // Without a process handle there is nothing to end or close.
    if (!info_.hProcess) return;
    if (running()) {
        TerminateProcess(info_.hProcess, 1);
        // TerminateProcess only requests the end; the wait lets the process go before the next
        // test starts, but for 5 s at most.
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

bool Process::running() const {
    // A process handle is signalled once the process has ended, so a wait of 0 ms is a plain poll.
    // It also stays right for a program whose exit code equals STILL_ACTIVE.
    return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

Ending Process::wait(std::chrono::milliseconds timeout) {
    // waited records the limit given, not the time taken; it serves the failure message and plays
    // no part in comparing two endings.
    Ending ending{false, 0, timeout};
    if (info_.hProcess &&
        WaitForSingleObject(info_.hProcess, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0) {
        ending.ended = GetExitCodeProcess(info_.hProcess, &ending.code) != FALSE;
    }
    return ending;
}

// GoogleTest finds this by argument lookup when it prints an Ending. Codes with the top bit set
// are usually system exceptions, such as 0xC0000005 for an access violation, and are recognisable
// only in hex.
void PrintTo(const Ending& ending, std::ostream* out) {
    if (!ending.ended) {
        *out << "still running after " << ending.waited.count() / 1000.0 << " s";
    } else if (ending.code >= 0x80000000u) {
        *out << "ended with exit code 0x" << std::hex << ending.code << std::dec;
    } else {
        *out << "ended with exit code " << ending.code;
    }
}

// The wait also stops once the process has ended, so a program that dies at start-up does not cost
// the full timeout. The result is null in both cases. Each poll uses a new Search, so no handle
// from an earlier one remains.
HWND Process::window(std::wstring_view title, std::chrono::milliseconds timeout) const {
    HWND hwnd = nullptr;
    wait_until(
        [&] {
            Search s{pid(), title, {}, true, {}};
            EnumWindows(collect, reinterpret_cast<LPARAM>(&s));
            if (!s.found.empty()) hwnd = s.found.front();
            return hwnd != nullptr || !running();
        },
        timeout);
    return hwnd;
}

// A single look without waiting, hidden windows included; a caller that expects a window to appear
// has to poll.
std::vector<HWND> Process::windows_of_class(std::wstring_view cls) const {
    Search s{pid(), {}, cls, false, {}};
    EnumWindows(collect, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

// A missing window is a non-fatal failure and the process is still returned, so callers check the
// window themselves before using it.
std::unique_ptr<Process> start_trainer() {
    auto p = std::make_unique<Process>(build_dir() + L"vctrainer.exe", L"");
    EXPECT_NE(p->window(kTrainerTitle), nullptr) << "the trainer's window did not appear";
    return p;
}

StandinGame::StandinGame() {
    // Process id and counter together keep titles and logs apart, between test programs running at
    // once and between games in one program. The second game of process 312 gets the tag "312-2",
    // hence "Standin game 312-2" and standin-312-2.log.
    static std::atomic<int> counter{0};
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring tag =
        std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    log_ = std::wstring(temp) + L"standin-" + tag + L".log";
    const std::wstring title = L"Standin game " + tag;
    process_ = std::make_unique<Process>(build_dir() + L"standin_game.exe",
                                         L"\"" + log_ + L"\" \"" + title + L"\"");
    hwnd_ = process_->window(title);
    EXPECT_NE(hwnd_, nullptr) << "the stand-in game's window did not appear";
    focus();
}

void StandinGame::focus() const {
    SetForegroundWindow(hwnd_);
    // Injected keys go to the window in the foreground, and SetForegroundWindow may be refused or
    // take effect late, so the change is confirmed before a test sends keys.
    EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == hwnd_; }, 5s))
        << "the stand-in game did not get the focus";
}

std::vector<KeyEvent> StandinGame::events() const {
    std::vector<KeyEvent> out;
    // Sharing for writing lets this open succeed while the log is still held open for writing
    // elsewhere. The file is read from its start on each call, so the result covers the game's
    // whole run.
    HANDLE f = CreateFileW(log_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got > 0) text.append(buf, got);
    CloseHandle(f);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        unsigned vk = 0;
        char dir[8] = {};
        int ctrl = 0, shift = 0, alt = 0;
        unsigned long long extra = 0;
        // A line "41 up ctrl=0 shift=1 alt=0 extra=7e57" gives vk 65, up, with Shift, marked as
        // the test's. Lines that do not yield all six fields are skipped. %7s leaves room in dir
        // for the terminator.
        if (std::sscanf(line.c_str(), "%x %7s ctrl=%d shift=%d alt=%d extra=%llx", &vk, dir, &ctrl,
                        &shift, &alt, &extra) == 6) {
            out.push_back({static_cast<int>(vk), std::string(dir) == "up", ctrl != 0, shift != 0,
                           alt != 0, extra});
        }
    }
    return out;
}

std::vector<KeyEvent> StandinGame::trainer_events() const {
    std::vector<KeyEvent> out;
    for (const auto& e : events()) {
        // Whatever lacks the mark counts as the trainer's, so a key pressed on a real keyboard
        // during the test would too.
        if (e.extra != kTestMark) out.push_back(e);
    }
    return out;
}

// May return more than n events, or fewer after a timeout; it reports no failure itself, so the
// caller checks what it got.
std::vector<KeyEvent> StandinGame::wait_for_trainer_events(
    std::size_t n, std::chrono::milliseconds timeout) const {
    std::vector<KeyEvent> got;
    wait_until(
        [&] {
            got = trainer_events();
            return got.size() >= n;
        },
        timeout);
    return got;
}

void key_down(WORD vk) {
    send_key(vk, false);
}
void key_up(WORD vk) {
    send_key(vk, true);
}

// chord({VK_CONTROL}, VK_F1) sends four events: Ctrl down, F1 down, F1 up, Ctrl up. There is no
// pause between them.
void chord(std::initializer_list<WORD> modifiers, WORD vk) {
    for (WORD m : modifiers) key_down(m);
    key_down(vk);
    key_up(vk);
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it) key_up(*it);
}

// "AB" gives (65, down), (65, up), (66, down), (66, up). Only capitals and digits work as letters
// here, because their character codes equal their virtual-key codes; 'a' is 97, the code of numpad
// 1.
std::vector<std::pair<int, bool>> expected_events(std::string_view letters) {
    std::vector<std::pair<int, bool>> out;
    for (char c : letters) {
        out.emplace_back(static_cast<unsigned char>(c), false);
        out.emplace_back(static_cast<unsigned char>(c), true);
    }
    return out;
}

// Drops modifiers and extra info, leaving the form that expected_events builds.
std::vector<std::pair<int, bool>> as_pairs(const std::vector<KeyEvent>& events) {
    std::vector<std::pair<int, bool>> out;
    for (const auto& e : events) out.emplace_back(e.vk, e.up);
    return out;
}

const char* component_name(int id) {
    // In the order of Id, from 1.
    static constexpr const char* kNames[] = {
        "按钮2",   "分组框4",   "透明标签4", "标签3",   "标签2",    "标签1",      "时钟2",
        "按钮3",   "透明标签3", "选择夹1",   "图片框1", "按钮1",    "为人民服务", "透明标签2",
        "分组框3", "分组框1",   "标签",      "时钟1",   "透明标签1"};
    // Catches a component added to Id but not here; it cannot catch two names in the wrong order.
    static_assert(std::size(kNames) == kComponentCount);
    return id >= 1 && id <= kComponentCount ? kNames[id - 1] : "(no such component)";
}

// A COLORREF keeps red in its lowest byte, so 0x000000FF prints as "0xFF0000".
std::string hex_colour(COLORREF colour) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X%02X", GetRValue(colour), GetGValue(colour),
                  GetBValue(colour));
    return text;
}

HWND component(HWND main, int id) {
    std::pair<int, HWND> want{id, nullptr};
    EnumChildWindows(main, find_id, reinterpret_cast<LPARAM>(&want));
    return want.second;
}

std::wstring text_of(HWND hwnd) {
    // The system copies WM_GETTEXT's text between processes, so a local buffer will do here,
    // unlike for the tab control's messages. At most 2047 characters fit beside the terminator.
    wchar_t buf[2048] = {};
    DWORD_PTR result = 0;
    // The question waits for a busy start-up (kTextAnswerLimit): with SMTO_ABORTIFHUNG, Wine
    // refuses at once a thread that has read no message for 5 s.
    constexpr UINT kTimeoutMs = static_cast<UINT>(kTextAnswerLimit.count() * 1000);
    if (SendMessageTimeoutW(hwnd, WM_GETTEXT, 2048, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL,
                            kTimeoutMs, &result) == 0) {
        // Unlike any window's text, so that a comparison that fails says there was no answer.
        const DWORD error = GetLastError();
        // The error was saved first because IsWindow may change it. A timeout can also leave the
        // last error at 0, so that counts as one. A window whose text is empty does answer and
        // returns an empty string, not one of these texts.
        if (hwnd == nullptr || !IsWindow(hwnd)) return L"(no answer: no such window)";
        if (error == ERROR_TIMEOUT || error == 0)
            return L"(no answer within " + std::to_wstring(kTimeoutMs) + L" ms)";
        return L"(no answer: error " + std::to_wstring(error) + L")";
    }
    return buf;
}

RECT rect_in_parent(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The RECT is passed as its two corner points, converted together from screen coordinates
    // (null) to the parent's.
    MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

RECT client_on_screen(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The tab control fills in the RECT in its own process and it is then copied back. It is in the
// tab control's client coordinates, as click expects.
RECT tab_item_rect(HWND tab, int index) {
    RemoteBuffer buf(tab, sizeof(RECT));
    RECT r{};
    ask(tab, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.address()));
    buf.read(&r, sizeof r);
    return r;
}

std::wstring tab_item_text(HWND tab, int index) {
    constexpr std::size_t kChars = 128;
    // One block holds the TCITEMW and, right behind it, room for 128 characters (256 bytes). The
    // structure contains pointers, so both processes must have the same pointer size.
    RemoteBuffer buf(tab, sizeof(TCITEMW) + kChars * sizeof(wchar_t));
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    // This must be the text's address in the tab control's process; a pointer to a local array
    // would mean nothing there.
    item.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(buf.address()) + sizeof(TCITEMW));
    item.cchTextMax = kChars;
    buf.write(&item, sizeof item);
    ask(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.address()));
    wchar_t text[kChars] = {};
    buf.read(text, sizeof text, sizeof(TCITEMW));
    // A text that fills the buffer may come back without a terminator.
    text[kChars - 1] = 0;
    return text;
}

int tab_count(HWND tab) {
    return static_cast<int>(ask(tab, TCM_GETITEMCOUNT));
}

// The pointer is first moved there without a button, as a hand would do. The input goes to
// whichever window is on top at that point, so the target must not be covered.
void click(HWND hwnd, POINT p) {
    ClientToScreen(hwnd, &p);
    mouse(0, p);
    mouse(MOUSEEVENTF_LEFTDOWN, p);
    mouse(MOUSEEVENTF_LEFTUP, p);
}

void click_tab(HWND tab, int index) {
    const RECT r = tab_item_rect(tab, index);
    // The middle of the tab: edges at 4 and 64 give x = 34.
    click(tab, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// GW_CHILD gives the topmost direct child and GW_HWNDNEXT the one below it; children of children
// are not visited.
std::vector<HWND> children_top_first(HWND parent) {
    std::vector<HWND> out;
    for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) out.push_back(h);
    return out;
}

std::vector<char> embedded(const wchar_t* name) {
    const std::wstring exe = build_dir() + L"vctrainer.exe";
    // Mapped as data only, so none of the exe's code runs in the test.
    HMODULE m = LoadLibraryExW(exe.c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    std::vector<char> out;
    if (!m) return out;
    if (HRSRC r = FindResourceW(m, name, MAKEINTRESOURCEW(10))) {
        const char* p = static_cast<const char*>(LockResource(LoadResource(m, r)));
        // The resource lies inside the mapped exe, so it is copied before FreeLibrary removes the
        // mapping.
        if (p) out.assign(p, p + SizeofResource(m, r));
    }
    FreeLibrary(m);
    return out;
}

std::vector<std::uint32_t> screen_pixels(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    // Rows of 32-bit pixels need no padding, so the bitmap's bits and this vector have the same
    // layout: 10 x 5 pixels are 200 bytes.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    const BITMAPINFO bi = top_down_dib(w, h);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GDI may batch its drawing; without the flush the bits could be read before BitBlt has
    // written them.
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size() * 4);
    // The fourth byte is not a colour's: Wine 8 leaves it 0, the 32-bit Wine 10 fills it with 0xFF.
    for (std::uint32_t& p : pixels) p &= 0x00FFFFFF;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return pixels;
}

SoundCapture::SoundCapture() : dir_(build_dir() + L"voice-capture\\") {
    wchar_t conf[512] = {};
    configured_ = GetEnvironmentVariableW(L"ALSA_CONFIG_PATH", conf, 512) > 0;
    // Empty files are asked for too, so that no file of an earlier run remains to be counted in
    // this one.
    for (const auto& [name, b] : streams(true)) DeleteFileW((dir_ + name).c_str());
}

// The map orders the streams by file name, not by when they were opened. A missing folder or no
// matching file gives an empty map.
SoundCapture::Streams SoundCapture::streams(bool empty_too) const {
    Streams out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir_ + L"stream-*.raw").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        std::ifstream in(std::filesystem::path(dir_ + fd.cFileName), std::ios::binary);
        Bytes b{std::istreambuf_iterator<char>(in), {}};
        if (empty_too || !b.empty()) out[fd.cFileName] = std::move(b);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return out;
}

std::size_t SoundCapture::total(const Streams& streams) {
    std::size_t n = 0;
    for (const auto& [name, b] : streams) n += b.size();
    return n;
}

SoundCapture::Streams SoundCapture::settled(std::size_t n,
                                            std::chrono::milliseconds timeout) const {
    // A total that cannot occur, so the first poll sees a change and starts the quiet period.
    std::size_t last = static_cast<std::size_t>(-1);
    auto since = std::chrono::steady_clock::now();
    wait_until(
        [&] {
            const std::size_t now = captured_bytes();
            if (now != last) {
                last = now;
                since = std::chrono::steady_clock::now();
            }
            // Both must hold: n streams with bytes in them, and a total unchanged for more than
            // 1.5 s. A timeout shorter than that therefore cannot see the sound settle; the caller
            // then gets whatever is there.
            return streams().size() >= n && std::chrono::steady_clock::now() - since > 1500ms;
        },
        timeout);
    return streams();
}

void save_bmp(const std::vector<std::uint32_t>& pixels, int width, int height,
              const std::wstring& path) {
    const BITMAPINFOHEADER info = top_down_dib(width, height).bmiHeader;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels follow the two headers, at 14 + 40 = 54 bytes; a 10 x 5 image makes a file of 54
    // + 200 = 254 bytes. The negative height from top_down_dib tells readers that the first row is
    // the top one.
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size() * 4);
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(&file), sizeof file);
    out.write(reinterpret_cast<const char*>(&info), sizeof info);
    out.write(reinterpret_cast<const char*>(pixels.data()),
              static_cast<std::streamsize>(pixels.size() * 4));
}

void save_shot(const RECT& r, const std::wstring& path) {
    save_bmp(screen_pixels(r), r.right - r.left, r.bottom - r.top, path);
}

void OneTrainer::SetUpTestSuite() {
    // Released into a static plain pointer so that the trainer lives across the suite's tests;
    // TearDownTestSuite has to delete it, which also ends the process.
    trainer_ = start_trainer().release();
    main_ = trainer_->window(kTrainerTitle);
}

void OneTrainer::TearDownTestSuite() {
    delete trainer_;
    trainer_ = nullptr;
    main_ = nullptr;
}

void OneTrainer::SetUp() {
    // A fatal failure in SetUp keeps the test's body from running, so tests may use main_ without
    // checking it.
    ASSERT_NE(main_, nullptr) << "the trainer's window did not show";
}

void OneTrainer::select_page(int page) {
    HWND tabs = at(kTabs);
    click_tab(tabs, page);
    // Input is handled asynchronously, so the selection is polled. The assertion leaves only this
    // function; a test that must not go on has to check for a fatal failure itself.
    ASSERT_TRUE(wait_until([&] { return ask(tabs, TCM_GETCURSEL) == page; }, 5s))
        << "the tab of page " << page << " of " << component_name(kTabs) << " was not selected";
    SetCursorPos(0, 0);
    // Leaves time for the page and the tab to be redrawn before a test looks at the pixels.
    std::this_thread::sleep_for(500ms);
}

void save_text(const std::wstring& text, const std::wstring& path) {
    // Binary mode keeps line ends as they are in the text; text mode would turn each LF into CR
    // LF.
    std::ofstream(std::filesystem::path(path), std::ios::binary | std::ios::trunc) << utf8(text);
}

}  // namespace e2e
