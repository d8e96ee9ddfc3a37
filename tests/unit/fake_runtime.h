// A recording stand-in for the runtime's OS edge, for tests of the system's logic on Linux.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "runtime/key_events.h"
#include "runtime/runtime.h"

namespace fake {

struct Registration {
    rt::WindowHandle owner;
    rt::WindowHandle receiver;
    int modifier_code;
    int vk;
};

struct Sound {
    const std::byte* data;  // where the bytes passed lie, to tell which resource they are
    std::size_t size;
    bool loop;
};

struct Runtime {
    std::vector<rt::KeyEvent> keys;
    std::vector<Registration> registrations;
    std::deque<int> hotkey_results;  // returned by register_hotkey in turn (default: 0)
    std::map<std::wstring, int> intervals;
    std::vector<std::wstring> interval_writes;  // timer names, in write order
    std::vector<Sound> sounds;                  // play_sound calls, in order
};

Runtime& runtime();
void reset();

inline constexpr rt::WindowHandle kMainHandle = 0x1000;

// The handle that get_window_handle gives for a named component.
rt::WindowHandle handle_of(const std::wstring& name);

}  // namespace fake
