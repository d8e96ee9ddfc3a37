// The window's title asked for in the middle of a frame paint under Wine: Wine's own question, on
// which it paints the title in its caption font, gets no text; another thread's gets the title.
// No question from outside arrives there by itself (Wine waits for nothing while it paints a
// frame), so the test puts one there: the window is subclassed, and once Wine's question is
// answered a second thread is made to ask, while Wine still paints. The tests run inside the
// window's creation event, on its thread.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "in_window.h"
#include "runtime/internal.h"
#include "runtime/runtime.h"
#include "utf8.h"

namespace {

constexpr wchar_t kTitle[] = L"标题 title";

const rt::ComponentTemplate kComponents[] = {
    {.kind = rt::Kind::Label,
     .name = L"label",
     .parent = nullptr,
     .page = -1,
     .left = 8,
     .top = 8,
     .width = 200,
     .height = 24,
     .visible = true,
     .text = L"罪恶都市"},
};

void run_tests();

const rt::WindowTemplate kWindow = {
    .title = kTitle,
    .width = 373,
    .height = 331,
    .icon = nullptr,
    .created = run_tests,
    .shown = nullptr,
    .components = kComponents,
};

using support::utf8;

std::string quoted(const std::vector<std::wstring>& texts) {
    std::string out;
    for (const auto& t : texts) out += (out.empty() ? "\"" : ", \"") + utf8(t) + "\"";
    return out;
}

HWND main_window() {
    return reinterpret_cast<HWND>(rt::get_window_handle(rt::Component::main_window()));
}

// A second thread of the process, with a window of its own: on kAsk it asks the main window for
// its title; on kMake it makes a change to the main window from there.
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kMake = WM_APP + 2;

struct Questions {
    WNDPROC runtime_proc = nullptr;
    HWND helper = nullptr;
    // Armed by a case: the next question that reaches the main window from its own thread is
    // Wine's, and once it is answered the helper asks, while Wine still paints.
    bool interject = false;
    // Armed by a case: after Wine's next question, a frame paint is made inside Wine's, and once
    // it is over the window's own thread asks again, as Wine's painter does in the outer paint.
    bool nest = false;
    std::atomic<bool> helper_asking{false};
    std::vector<std::wstring> wines;
    std::vector<std::wstring> helpers;
};
Questions g;

LRESULT CALLBACK helper_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    switch (msg) {
        case kAsk: {
            wchar_t text[256] = {};
            DWORD_PTR length = 0;
            g.helper_asking = true;
            const bool answered =
                SendMessageTimeoutW(main_window(), WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text),
                                    SMTO_NORMAL, 10000, &length) != 0;
            g.helper_asking = false;
            g.helpers.push_back(answered ? std::wstring(text, length) : L"(no answer)");
            return 0;
        }
        case kMake: reinterpret_cast<void (*)(HWND)>(lparam)(main_window()); return 0;
        default: return DefWindowProcW(hwnd, msg, wparam, lparam);
    }
}

LRESULT CALLBACK watching_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
    if (msg != WM_GETTEXT || g.helper_asking) {
        return CallWindowProcW(g.runtime_proc, hwnd, msg, wparam, lparam);
    }
    const LRESULT length = CallWindowProcW(g.runtime_proc, hwnd, msg, wparam, lparam);
    g.wines.emplace_back(reinterpret_cast<const wchar_t*>(lparam),
                         wparam > 0 ? static_cast<std::size_t>(length) : 0);
    // After Wine's answer, still inside its paint: a question received meanwhile resets what
    // Wine's InSendMessageEx says for the rest of the message.
    if (g.interject) {
        g.interject = false;
        SendMessageW(g.helper, kAsk, 0, 0);
    }
    if (g.nest) {
        g.nest = false;
        SendMessageW(hwnd, WM_NCPAINT, 1, 0);
        wchar_t again[256] = {};
        SendMessageW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(again));
    }
    return length;
}

// The paints of the title bar that Wine makes, from the window's own thread and from another:
// for another thread's message Wine's InSendMessageEx says ISMEX_SEND even to its own question.
struct PaintCase {
    const char* name;
    bool from_another_thread;
    void (*make)(HWND main);
};
const PaintCase kPaints[] = {
    {"WM_NCACTIVATE", false, [](HWND m) { SendMessageW(m, WM_NCACTIVATE, TRUE, 0); }},
    {"the frame invalidated", false,
     [](HWND m) { RedrawWindow(m, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW); }},
    {"WM_SETTEXT", false, [](HWND m) { SetWindowTextW(m, kTitle); }},
    {"WM_SETICON", false,
     [](HWND m) {
         SendMessageW(m, WM_SETICON, ICON_SMALL,
                      reinterpret_cast<LPARAM>(LoadIconW(nullptr, IDI_APPLICATION)));
     }},
    {"WM_NCACTIVATE from another thread", true,
     [](HWND m) { SendMessageW(m, WM_NCACTIVATE, FALSE, 0); }},
    {"SetWindowTextW from another thread", true, [](HWND m) { SetWindowTextW(m, kTitle); }},
};

TEST(TitleInAFramePaint, WinesQuestionGetsNoTextAndAnotherThreadsGetsTheTitle) {
    ASSERT_NE(rt::detail::state().title_font, nullptr)
        << "the runtime does not draw the title here: nothing to test";
    for (const PaintCase& p : kPaints) {
        SCOPED_TRACE(p.name);
        g.wines.clear();
        g.helpers.clear();
        g.interject = true;
        if (p.from_another_thread) {
            SendMessageW(g.helper, kMake, 0, reinterpret_cast<LPARAM>(p.make));
        } else {
            p.make(main_window());
        }
        g.interject = false;
        ASSERT_FALSE(g.wines.empty()) << "Wine painted no title bar";
        EXPECT_TEXT_EQ(g.wines, std::vector<std::wstring>(g.wines.size()))
            << "Wine's painter was told " << quoted(g.wines)
            << ": it paints the title in its caption font";
        EXPECT_TEXT_EQ(g.helpers, (std::vector<std::wstring>{kTitle}))
            << "another thread asking in the middle of the paint got " << quoted(g.helpers);
    }
}

// A frame paint inside another leaves the outer one as it was: the painter's question after it
// still gets no text.
TEST(TitleInAFramePaint, APaintInsideAnotherLeavesTheOuterOneAsItWas) {
    g.wines.clear();
    g.nest = true;
    SendMessageW(main_window(), WM_NCACTIVATE, TRUE, 0);
    g.nest = false;
    // The outer paint's question, the inner one's, and the outer one's after the inner paint.
    ASSERT_GE(g.wines.size(), 3u) << "Wine's paints asked " << g.wines.size() << " times";
    EXPECT_TEXT_EQ(g.wines, std::vector<std::wstring>(g.wines.size()))
        << "the painter's questions were answered " << quoted(g.wines)
        << ": after the inner paint, the outer one's was taken for another thread's";
}

void run_tests() {
    const HWND main = main_window();
    // See-through, as the trainer's window is: Wine then asks no window manager for a frame and
    // paints the frame itself.
    rt::set_colour_key(rt::Component::main_window(), 0x00FF00);
    ShowWindow(main, SW_SHOW);
    UpdateWindow(main);
    std::atomic<HWND> helper{nullptr};
    DWORD helper_thread = 0;
    std::thread thread([&] {
        helper_thread = GetCurrentThreadId();
        WNDCLASSW wc{};
        wc.lpfnWndProc = helper_proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"title test helper";
        RegisterClassW(&wc);
        helper = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               wc.hInstance, nullptr);
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    });
    while (!helper) std::this_thread::yield();
    g.helper = helper;
    g.runtime_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watching_proc)));
    in_window::g_result = RUN_ALL_TESTS();
    SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g.runtime_proc));
    PostThreadMessageW(helper_thread, WM_QUIT, 0, 0);
    thread.join();
    PostQuitMessage(0);
}

}  // namespace

int main(int argc, char** argv) { return in_window::run_in_window(argc, argv, kWindow); }
