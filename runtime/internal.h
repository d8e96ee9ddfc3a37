// Shared state of the runtime's translation units (never included by the trainer's features).
#pragma once

#include <windows.h>

#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/handles.h"
#include "runtime/layout.h"
#include "runtime/runtime.h"
#include "runtime/template.h"

namespace rt::detail {

// The main window's class: the window loader registers it, a second start looks for it.
inline constexpr wchar_t kMainClass[] = L"VcTrainerMain";

// Private message a label receives to raise its feedback event: wParam and lParam are the two ints.
inline constexpr UINT kMsgFeedback = WM_APP + 1;
// Private message a picture box receives once its picture has been decoded.
inline constexpr UINT kMsgPictureDecoded = WM_APP + 2;
// Private message the main window gets when what covers it may have changed: the cover watch
// posts it when asked (cover_may_have_changed), once for a burst of asks.
inline constexpr UINT kMsgCoverMayHaveChanged = WM_APP + 3;
// Private message the event pump posts to the main window to mark where the messages that were
// waiting when it was called end: wParam is the pump's serial number.
inline constexpr UINT kMsgPumpMark = WM_APP + 4;

// Where a function is looked up by name: GetProcAddress, unless a test has put a stand-in in its
// place to play a system that lacks the function, or answers otherwise.
using ExportLookup = FARPROC (*)(HMODULE library, const char* name);

// A length the program wrote, kept at the DPI it was written at: at any other it is scaled from
// there, so that a change of DPI and its reverse give it back exactly, however many came between.
struct WrittenSize {
    int length = -1;  // -1: none written
    int dpi = kTemplateDpi;
    bool written() const { return length >= 0; }
    // Its length at dpi; `laid` where none was written.
    int at(int to_dpi, int laid) const { return written() ? scale(length, to_dpi, dpi) : laid; }
};

struct ComponentState {
    const ComponentTemplate* entry = nullptr;  // its row of the template
    HWND hwnd = nullptr;
    bool visible = false;
    std::wstring caption;
    PathSpan path;  // of the caption; empty when it holds none
    int interval = 0;
    bool timer_armed = false;
    // Its font at the window's DPI.
    HFONT font = nullptr;
    // The outer width and height that the program wrote (set_width, set_height), where it wrote
    // them; the layout's where it did not.
    WrittenSize written_width, written_height;
};

// The relay of register_hotkey: the owner's window procedure that it replaced, the receiver of
// the latest registration (the last call wins), the sequence number and the last id handed out.
struct HotkeyRelay {
    WNDPROC previous = nullptr;
    HWND receiver = nullptr;
    int sequence = 0;
    int last_id = 0;
};

// The title bar that the runtime draws under Wine, as its messages leave it.
struct TitleBar {
    // Set while Wine paints the frame, and only then.
    bool painting_frame = false;
    // The part of the frame it paints (WM_NCPAINT's region, or 1 for the whole frame).
    HRGN painting_region = nullptr;
    // While it paints: the watch on the thread's sent messages, and what it saw of the last
    // WM_GETTEXT sent to one of the thread's windows.
    HHOOK sender_watch = nullptr;
    struct Question {
        HWND hwnd = nullptr;
        WPARAM size = 0;
        bool from_another_thread = false;
    } question;
    // Whether the bar shows the window as the active one, as the last WM_NCACTIVATE said.
    bool active = false;
};

// The skin of the standard controls (skin.cpp), made at its first use.
struct Skin;
struct SkinDeleter {
    void operator()(Skin* skin) const;
};

// A sound under way: its copy of the samples, its device and its thread (sound.cpp).
class Playback;
// Every sound not yet finished, so that the shutdown can stop them and wait for them. Each
// playback's thread takes its own out as it ends, hence the lock.
struct Sounds {
    std::mutex lock;
    std::list<std::shared_ptr<Playback>> running;
};

// The picture boxes' animations (picture.cpp), made at the first picture.
struct Pictures;
struct PicturesDeleter {
    void operator()(Pictures* pictures) const;
};

// The event pump's marks: the serial number of the last one posted, and of the last one that
// came back through the queue.
struct PumpMarks {
    WPARAM posted = 0;
    WPARAM reached = 0;
};

// The runtime's state: one per process, as there is one main window.
struct State {
    const WindowTemplate* window_template = nullptr;
    HWND main = nullptr;
    // The DPI the window is laid out for, and each component's rectangle at it.
    int dpi = kTemplateDpi;
    std::vector<Box> boxes;
    // The font of the window's texts: DEFAULT_GUI_FONT, or one of `fonts` where it can't draw them.
    HFONT text_font = nullptr;
    // Under Wine, the font of the title bar's text; null where Wine's own caption font draws it.
    HFONT title_font = nullptr;
    // Every font the runtime created; released once the windows that use them are gone.
    std::vector<GdiObject<HFONT>> fonts;
    // The window's icons at its DPI, once it has left the system's: before, its class's serve.
    Icon big_icon, small_icon;
    TitleBar title_bar;
    std::unique_ptr<Skin, SkinDeleter> skin;
    // The fonts made available to the process from memory, by the address of their bytes.
    std::vector<const std::byte*> private_fonts;
    // The claim of the one running copy, held until the process ends.
    UniqueHandle instance_claim;
    std::vector<ComponentState> components;
    HotkeyRelay relay;
    Sounds sounds;
    // Set once an event pump has seen the quit message: from then on nothing more is dispatched.
    bool quitting = false;
    PumpMarks pump_marks;
    std::unique_ptr<Pictures, PicturesDeleter> pictures;
    // A test's stand-in for GetProcAddress; null in the program.
    ExportLookup export_lookup = nullptr;
    void (*exit_routine)() = nullptr;

    // Takes a created font into the state's keeping.
    HFONT keep(GdiObject<HFONT> font) {
        fonts.push_back(std::move(font));
        return fonts.back().get();
    }
};

State& state();
ComponentState* find(HWND hwnd);

// A length of the template at the window's DPI.
inline int scaled(int v) {
    return scale(v, state().dpi);
}

// The system's DPI (the primary screen's at logon; under Wine its LogPixels), and the DPI of the
// screen a window is on: Windows 10's own answer, else Windows 8.1's for the screen, else the
// system's.
int system_dpi();
int window_dpi(HWND hwnd);
// A system metric (GetSystemMetrics' index) at the DPI.
int system_metric(int index, int dpi);
// The window's fonts and every component's rectangle at the DPI, before the windows exist.
void lay_out_at(int dpi);
// Lays the window out again at another DPI: fonts, every component's rectangle, the icons; the
// main window takes the rectangle given, or keeps its centre where none is. Then the program's
// dpi_changed event.
void lay_out_again(int dpi, const RECT* window);
// The tab control's room around its titles at the window's DPI.
void set_tab_padding(HWND tab);
// The main window class's icon, at the system's DPI; null where the template has none.
HICON class_icon(HINSTANCE inst);
// The window's icons at the DPI it has left the system's for.
void set_icons(int dpi);
// Registers the classes and makes the main window and its components from the template, hidden,
// laid out for the system's DPI (or the screen's, where they differ); shows the run-time error
// and ends the process where it can't.
void load_main_window();

// Shows the window exactly when its own flag is set and its page (if any) is the selected one.
void apply_visibility(const ComponentState& c);
// (Re)starts a timer component's timer at its interval; none at 0.
void arm_timer(ComponentState& c);

// DEFAULT_GUI_FONT where it draws every character of the template's texts, else a font the state
// keeps; at the DPI.
HFONT choose_text_font(const WindowTemplate& window, int dpi);

// True where the program runs under Wine, false on Windows.
bool running_under_wine();

// Under Wine, the face of the window's texts at the size of a title, kept by the state; else null.
HFONT choose_title_font(HFONT text_font, int dpi);
// The main window's messages that paint its title bar, and its WM_GETTEXT. Where there is a
// title font, it handles them, puts their result in `result` and returns true; anywhere
// else (and for a WM_GETTEXT that another thread sent) it returns false and leaves them to
// DefWindowProc.
bool title_bar_message(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);

// The skin's room around a button's caption, at 96 DPI: its inset on each side, and how far a
// pushed caption moves.
inline constexpr int kButtonInsetX = 4, kButtonInsetY = 3, kButtonPush = 1;

// WM_PAINT of a label or a see-through label.
void paint_label(HWND label, const ComponentState& c);
// How a label lays its text out (DrawText's flags).
UINT label_flags(Align align);
// The room a text takes as DrawText lays it out in a width: its widest line, and the height down to
// the last line's characters (a descender may be cut, as on any label). A text shows whole where
// both fit.
struct TextRoom {
    int width = 0, height = 0;
};
TextRoom text_room(HDC dc, std::wstring_view text, int width, UINT flags);

// Puts a test's stand-in in GetProcAddress's place; null puts GetProcAddress back.
void set_export_lookup(ExportLookup lookup);

// A function that a loaded library exports, by name; null where the library is missing (null)
// or lacks it. Every look-up by name of the runtime goes through here, so a test's stand-in
// answers for all of them.
FARPROC exported(HMODULE library, const char* name);
// The same as the pointer type Fn, through the generic function pointer type, which any function
// pointer converts to.
template <class Fn>
Fn exported(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(exported(library, name)));
}

// A library of Windows' system folder, loaded from there (a library of the same name beside the
// exe must never be the one loaded), for the rest of the process; null where the system has
// none. The libraries it needs in turn come from the system folder too, never from the exe's:
// where the system can search its folder alone, so; elsewhere the library is loaded by its full
// path in the altered search order, which looks in the library's own folder where the exe's
// would be.
HMODULE system_library(const wchar_t* name);

// The header of a 32-bit DIB of top-down rows.
inline BITMAPINFO bitmap_info(int width, int height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// The event pump's mark of this serial number came back through the queue.
void pump_mark_reached(WPARAM serial);

// Stops every sound still playing and waits until each has released its device.
void stop_sounds();

// A full drive path in the "\\?\" form that passes the MAX_PATH limit; others unchanged.
std::wstring extended_path(std::wstring_view path);

// The picture box's side of its picture: its paint, its frame timer, its decoder's message,
// stopping its animation, and telling the animations that a box may have come on screen or gone
// from it (shown or hidden, its window minimised, restored, moved, activated or deactivated), so
// that one off screen is parked.
void paint_picture(HWND box, HDC dc);
void picture_tick(HWND box);
void picture_decoded(HWND box);
void stop_picture(HWND box);
void pictures_screen_changed();
// Asks the cover watch to look again at what covers the main window: the window's activation
// changed, a window of another program changed. It answers by a message, once for a burst.
void cover_may_have_changed();
// The cover watch's timer, which runs while the main window is covered, fired.
void covered_timer_fired();
// How far the box's animations have gone, in frames, counted by the frames' places in the film:
// a frame that the clock skipped counts, and so does the first frame of each picture loaded.
unsigned picture_frames_passed(HWND box);

}  // namespace rt::detail
