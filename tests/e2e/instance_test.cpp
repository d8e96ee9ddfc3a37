// A second start of the real trainer under Wine: it hands over to the running copy and ends.
#include <gtest/gtest.h>
#include <windows.h>
// tlhelp32.h needs windows.h first.
#include <tlhelp32.h>

#include <cstdio>
#include <thread>

#include "harness.h"

namespace e2e {
namespace {

// The claim every start makes; the tests hold it themselves to play a copy that has no window.
constexpr wchar_t kClaimName[] = L"Local\\Kestad.VcTrainer.OneCopy";
// Written by every copy that gets as far as creating its window.
constexpr wchar_t kFontFile[] = L"C:\\WINDOWS\\Fonts\\Calimor.ttf";

// Any failure to read the attributes counts as absent. The tests delete the file first, so finding
// it afterwards means that a start got as far as its window.
bool font_file_exists() {
    return GetFileAttributesW(kFontFile) != INVALID_FILE_ATTRIBUTES;
}

// Counts by image name, ignoring case, over the whole system. A failed snapshot gives -1, which
// matches neither the 0 nor the 1 that the callers expect.
int trainer_processes() {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap == INVALID_HANDLE_VALUE) return -1;
    PROCESSENTRY32W e{};
    // Process32FirstW fails unless the size is set beforehand.
    e.dwSize = sizeof e;
    int n = 0;
    for (BOOL ok = Process32FirstW(snap, &e); ok; ok = Process32NextW(snap, &e)) {
        if (_wcsicmp(e.szExeFile, L"vctrainer.exe") == 0) ++n;
    }
    CloseHandle(snap);
    return n;
}

// Does not look for a window, since these starts may end or wait without having one.
std::unique_ptr<Process> start_second() {
    return std::make_unique<Process>(build_dir() + L"vctrainer.exe", L"");
}

// Ctrl+F1 reaches the game as exactly one health sequence.
void expect_one_sequence(const StandinGame& game) {
    // The trainer's window may be in front by now, and the keys must go to the game.
    game.focus();
    chord({VK_CONTROL}, VK_F1);
    EXPECT_EQ(as_pairs(game.wait_for_trainer_events(16)), expected_events("ASPIRINE"));
    // The 16 events are 8 letters, each down and up. A second copy's events could still follow
    // them, so the count is taken again after a pause.
    std::this_thread::sleep_for(800ms);
    EXPECT_EQ(game.trainer_events().size(), 16u) << "more than one copy typed the cheat";
}

void close_and_expect_no_trainer_left(Process& trainer, HWND main) {
    PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(trainer.wait(10s), exited(0));
    EXPECT_TRUE(wait_until([] { return trainer_processes() == 0; }, 5s))
        << trainer_processes() << " trainer processes are left";
}

TEST(SecondStart, EndsWithCodeZeroAndBringsTheRunningWindowToTheFront) {
    for (const bool minimised : {true, false}) {
        SCOPED_TRACE(minimised ? "the running copy was minimised" : "it lay behind the game");
        auto first = start_trainer();
        HWND main = first->window(kTrainerTitle);
        ASSERT_NE(main, nullptr);
        StandinGame game;
        if (minimised) {
            ShowWindow(main, SW_MINIMIZE);
            // The window belongs to another process, so its state is polled before the test goes
            // on.
            ASSERT_TRUE(wait_until([&] { return IsIconic(main) != 0; }, 5s));
        }
        game.focus();
        // With the first copy's file gone, a file seen later can only come from the second start.
        // The deletion succeeding also shows that a copy does write it.
        ASSERT_TRUE(DeleteFileW(kFontFile)) << "the first copy wrote no font file";

        const auto started = std::chrono::steady_clock::now();
        auto second = start_second();
        EXPECT_EQ(second->wait(15s), exited(0));
        std::printf("second start ended after %lld ms\n",
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - started)
                                               .count()));
        // In the pass without minimising, IsIconic is false from the start, so the foreground
        // window alone decides.
        EXPECT_TRUE(
            wait_until([&] { return !IsIconic(main) && GetForegroundWindow() == main; }, 5s))
            << "iconic " << IsIconic(main) << ", foreground " << GetForegroundWindow();
        EXPECT_TRUE(IsWindowVisible(main));
        EXPECT_FALSE(font_file_exists()) << "the second start wrote the font file";
        EXPECT_EQ(trainer_processes(), 1);

        expect_one_sequence(game);
        close_and_expect_no_trainer_left(*first, main);
    }
}

// A copy that is closing holds the claim a moment longer than its window lives.
class HeldClaim : public ::testing::Test {
  protected:
    void SetUp() override {
        claim_ = CreateMutexW(nullptr, TRUE, kClaimName);
        ASSERT_NE(claim_, nullptr);
        // CreateMutexW also returns a handle when the name already exists, but then without
        // ownership; only the last error tells the two apart.
        ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        DeleteFileW(kFontFile);
    }
    void TearDown() override { release(); }
    // May be called twice: a test can let go early, and the null handle then makes TearDown's call
    // do nothing. It must run on the thread that took the mutex.
    void release() {
        if (!claim_) return;
        // Closing the handle alone would not give up ownership, and the waiting start would not
        // get the claim.
        ReleaseMutex(claim_);
        CloseHandle(claim_);
        claim_ = nullptr;
    }

    HANDLE claim_ = nullptr;
};

TEST_F(HeldClaim, AStartWaitsForTheHolderToEndThenRunsAsTheOnlyCopy) {
    auto trainer = start_second();
    // Well below the 4 s that the next test sets as the shortest wait, so the start must still be
    // waiting here.
    std::this_thread::sleep_for(1500ms);
    EXPECT_TRUE(trainer->running());
    EXPECT_TRUE(trainer->windows_of_class(L"VcTrainerMain").empty()) << "it did not wait";
    EXPECT_FALSE(font_file_exists());

    release();
    HWND main = trainer->window(kTrainerTitle);
    ASSERT_NE(main, nullptr) << "it did not start once the claim was free";
    StandinGame game;
    expect_one_sequence(game);
    close_and_expect_no_trainer_left(*trainer, main);
}

TEST_F(HeldClaim, AHolderWithoutAWindowEndsTheStartWithinSecondsHavingDoneNothing) {
    const auto started = std::chrono::steady_clock::now();
    auto trainer = start_second();
    // Code 1 sets giving up apart from a handover, which ends with 0. The 20 s limit lies above
    // the 15 s bound below, so an end after 16 s is reported as late, not as missing.
    EXPECT_EQ(trainer->wait(20s), exited(1));
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, 15s);
    EXPECT_GE(took, 4s) << "it gave up before a starting copy could show its window";
    EXPECT_FALSE(font_file_exists());
}

}  // namespace
}  // namespace e2e
