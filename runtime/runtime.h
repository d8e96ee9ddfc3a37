// The component runtime's API: the only door from the trainer's features to Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/hotkey_codes.h"
#include "runtime/template.h"

namespace rt {

// A Windows window handle as a number, as the trainer's features pass it around.
using WindowHandle = std::intptr_t;

// The main window or one of its components, addressed by its template name.
class Component {
  public:
    static Component main_window() { return Component(kMain); }
    // A name the template lacks stops with an assertion where asserts are compiled in (native and
    // debug builds); in a release build it gives a component whose window handle is 0.
    static Component named(std::wstring_view name);

    int index() const { return index_; }
    bool is_main() const { return index_ == kMain; }

  private:
    static constexpr int kMain = -1;
    explicit Component(int index) : index_(index) {}
    int index_;
};

// One copy at a time in the user's session (under Wine: in the prefix). The first start holds the
// claim until it ends. A later start waits briefly for the running copy's main window, restores it
// if minimised and brings it to the front (Activated); when that copy ends meanwhile, the claim
// passes to this start (Only); Busy when neither happens in a few seconds.
enum class Claim { Only, Activated, Busy };
Claim claim_single_instance();

// Start-up: remember the template, register the exit routine, then load and run.
void initialise(const WindowTemplate& window);
void set_exit_routine(void (*routine)());
// Loads the main window, runs the message loop and returns the process's exit code.
int run();

WindowHandle get_window_handle(Component c);
// Size of the window's client rectangle.
int get_client_width(Component c);
int get_client_height(Component c);

// Global hotkeys. Ids are 33000 + a process-wide sequence number that advances on every call;
// 0 means the registration failed. WM_HOTKEY of the owner reaches the receiver label's feedback
// event as (id, 0).
int register_hotkey(WindowHandle owner, WindowHandle receiver, ModifierCode modifier, int vk);

// Presses the given keys (0 = none) in order, then releases them in the same order.
void simulate_key(int first, int second = 0, int third = 0);

// Component properties.
std::wstring caption(Component c);
void set_caption(Component c, std::wstring_view text);
// Where a caption holds a path: the characters [begin, begin + length).
struct PathSpan {
    std::size_t begin = 0;
    std::size_t length = 0;
};
// A caption with a path in it. The caption stays whole; where a label can't show it whole, it
// shows the path shortened in the middle with an ellipsis, as Windows shows a path in a fixed
// space. A label whose caption is all path shows it on one line.
void set_caption(Component c, std::wstring_view text, PathSpan path);
bool visible(Component c);
void set_visible(Component c, bool visible);
void set_disabled(Component c, bool disabled);
void set_width(Component c, int width);
void set_height(Component c, int height);
int current_page(Component c);
int interval(Component c);
void set_interval(Component c, int milliseconds);

// Files. write_file creates or truncates the file (no sharing) and writes every byte; false on an
// empty path or any failure.
bool write_file(std::wstring_view path, std::span<const std::byte> bytes);
// True when the file exists and holds exactly these bytes.
bool file_holds(std::wstring_view path, std::span<const std::byte> bytes);

// The bytes of an RCDATA resource of the exe (empty when missing); valid for the process's life.
std::span<const std::byte> resource_bytes(const wchar_t* name);

// What became of a file command. Missing: neither the file nor its folder exists; InUse: another
// program holds it open or locked; ReadOnly: the file to replace is marked read-only; Denied:
// access is denied; Failed: anything else (a folder in its place, a disk error).
enum class FileStatus { Done, Missing, InUse, ReadOnly, Denied, Failed };
// Both wait out a file that another program holds for a moment: each step that the hold refuses
// is tried again for about 2 s, while the GUI thread's events are processed (as process_events
// does), and InUse only when the hold lasts longer. The wait ends at once, with InUse, when the
// main window is closed meanwhile.
// Reads a file whole; Failed, with nothing read, when it holds more than limit bytes.
FileStatus read_file(std::wstring_view path, std::string& bytes, std::size_t limit = 64 << 20);
// Replaces an existing file's content without a moment in which it is missing or partly written:
// the bytes go to a file of a new name beside it, which is then moved over it. Anything but Done
// leaves the old file whole and every other file as it was: only a file that this call created
// is ever deleted, and none is left, even when the process is ended meanwhile: that file is
// marked for Windows to delete when the process lets it go. The mark is lifted for the move alone,
// so a process ended in the instant between the two, or on a file system that can't mark a file,
// leaves it beside the old one. Missing when there is no file to replace: none is made; a
// read-only file is left so (ReadOnly).
FileStatus replace_file(std::wstring_view path, std::span<const std::byte> bytes);

// Makes a file that does not exist yet (a full path, on a drive or a share), and the folders on
// its way that are missing, holding the bytes whole or not at all: they go to a file of a new
// name beside it, which then takes the file's name. Anything but Done leaves no file or folder
// that this call made; Failed when a file of that name appeared meanwhile (it is left as it is),
// and for a path relative to the current folder.
FileStatus create_file(std::wstring_view path, std::span<const std::byte> bytes);

// The fixed disks, "A:" to "Z:" in letter order.
std::vector<std::wstring> list_drives();
// The folder of the running exe: a full path of any length ending in "\", without a "\\?\" prefix.
std::wstring program_folder();
// Calls entry with the name and attributes of each entry of the folder (a full path ending in
// "\", of any length) in the order Windows lists them; false when the folder can't be listed.
bool list_folder(
    std::wstring_view folder,
    const std::function<void(std::wstring_view name, std::uint32_t attributes)>& entry);
// Where the game's stores record it. Each only reads: nothing is ever written there.
// A string value (REG_SZ) of the registry, read under HKEY_LOCAL_MACHINE in its 32-bit view, where
// the 32-bit installers of the stores write, so that the 64-bit and the 32-bit exe read the same.
// Empty where the key or the value is missing, of another type, not terminated or longer than
// any path.
enum class RegistryRoot { CurrentUser, LocalMachine };
std::wstring registry_text(RegistryRoot root, std::wstring_view key, std::wstring_view value);
// What Windows itself reads about how it starts a program (UAC's policy, the compatibility
// layers): a string (REG_SZ) or a number (REG_DWORD) value, HKEY_LOCAL_MACHINE's in the view of
// the system's own (64-bit) programs; empty, or nothing, where the key or the value is missing or
// of another type.
std::wstring system_registry_text(RegistryRoot root, std::wstring_view key,
                                  std::wstring_view value);
std::optional<std::uint32_t> system_registry_number(RegistryRoot root, std::wstring_view key,
                                                    std::wstring_view value);
// The system's folders, each a full path without a final "\", or empty where Windows names none.
// ProgramFiles is the system's own (64-bit) Program Files also for a 32-bit exe; ProgramFilesX86
// the one for 32-bit programs (the same folder on a 32-bit system).
enum class KnownFolder { ProgramFiles, ProgramFilesX86, ProgramData, Windows, LocalAppData };
std::wstring known_folder(KnownFolder folder);
// Under Wine, the Unix path of a Windows path and the Windows path of a Unix path, as Wine maps
// them; empty on Windows, and where Wine knows none.
std::string wine_unix_path(std::wstring_view windows_path);
std::wstring wine_windows_path(std::string_view unix_path);
// Dispatches the messages that were waiting in the GUI thread's queue when it was called, with
// one round of the paints and timers then due, and returns without waiting for more, however
// fast new ones come. False once the main window has been closed (the quit message is waiting):
// the caller should stop its work.
bool process_events();
// True once process_events has seen the main window closed, and from then on.
bool quitting();

// Starts playing a RIFF/WAVE sound held in memory on the default output device and returns at
// once; false when the bytes hold no wave sound. Each playback plays its own copy: the caller may
// change or free the bytes once the call has returned (the exe's embedded resources, which
// nothing changes, are copied by the playback's thread).
// Each call plays independently of any other; loop repeats the sound until the process ends.
bool play_sound(std::span<const std::byte> sound, bool loop);

// Appearance.
// Skin of the GUI thread's standard controls: scheme 1, 2 or 3 (re)applies it to every window
// of the thread, now and later; any other value removes it. Returns the scheme in force.
int set_xp_style(int scheme);
// A picture box's picture: the animation in the box stops, and a GIF byte-set plays from its
// first frame once decoded (on a thread of its own, from a copy of the bytes; the same picture
// again is not decoded again) while the box is on screen: shown, in a window neither minimised
// nor covered by the windows in front of it.
void set_picture(Component c, std::span<const std::byte> picture);
// Makes the window a layered window that is see-through wherever it shows this colour (a
// COLORREF: 0x00BBGGRR). Its three calls are looked up by name (find_export) at their first use,
// as on systems that may lack them.
void set_colour_key(Component c, std::uint32_t colour);
// A function of Windows' standard libraries by name; when none exports it, the run-time
// error box is shown and the process ends with exit code -1.
void* find_export(const char* name);
// Makes a TrueType font held in memory available to this process only. The same bytes (at the
// same address) are added once; a later call just reports success.
bool add_private_font(std::span<const std::byte> font);

}  // namespace rt
