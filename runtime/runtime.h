// The component runtime's API: the only door from the system's code to windows and the OS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "runtime/template.h"

namespace rt {

// A system window handle as a number, as the system passes it around.
using WindowHandle = std::intptr_t;

// The main window or one of its components, addressed by its template name.
class Component {
  public:
    static Component main_window() { return Component(kMain); }
    // An unknown name gives a component whose window handle is 0.
    static Component named(std::wstring_view name);

    int index() const { return index_; }
    bool is_main() const { return index_ == kMain; }

  private:
    static constexpr int kMain = -1;
    explicit Component(int index) : index_(index) {}
    int index_;
};

// Start-up: remember the template, register the exit routine, then load and run.
void initialise(const WindowSpec& spec);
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
int register_hotkey(WindowHandle owner, WindowHandle receiver, int modifier_code, int vk);

// Presses the given keys (0 = none) in order, then releases them in the same order.
void simulate_key(int first, int second = 0, int third = 0);

// Component properties.
std::wstring caption(Component c);
void set_caption(Component c, std::wstring_view text);
bool visible(Component c);
void set_visible(Component c, bool visible);
bool disabled(Component c);
void set_disabled(Component c, bool disabled);
int width(Component c);
void set_width(Component c, int width);
int height(Component c);
void set_height(Component c, int height);
int current_page(Component c);
int interval(Component c);
void set_interval(Component c, int milliseconds);

// Files. write_file creates or truncates the file (no sharing) and writes every byte; false on an
// empty path or any failure. remove_file deletes it.
bool write_file(std::wstring_view path, std::span<const std::byte> bytes);
bool remove_file(std::wstring_view path);

// The bytes of an RCDATA resource of the exe (empty when missing); valid for the process's life.
std::span<const std::byte> resource_bytes(const wchar_t* name);

}  // namespace rt
