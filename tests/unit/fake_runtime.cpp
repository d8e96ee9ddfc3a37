// A recording stand-in for the runtime's OS edge, for tests of the system's logic on Linux.
#include "fake_runtime.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace fake {

namespace {
Runtime g_runtime;

// The main window template's names of the components that the code under test drives. Spelt
// out here rather than taken from the system's headers, so a misspelt constant there shows.
const std::wstring kNames[] = {L"标签", L"时钟1", L"时钟2"};

int index_of(const std::wstring& name) {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
        if (kNames[i] == name) return static_cast<int>(i);
    }
    // As the runtime's assertion does: a name the template lacks stops the test program here.
    std::fprintf(stderr, "Component::named: the template has no component of this name\n");
    std::abort();
}

const std::wstring& name_of(rt::Component c) {
    return kNames[static_cast<std::size_t>(c.index())];
}
}  // namespace

Runtime& runtime() {
    return g_runtime;
}
void reset() {
    g_runtime = Runtime{};
}

rt::WindowHandle handle_of(const std::wstring& name) {
    return 0x2000 + index_of(name);
}

}  // namespace fake

namespace rt {

Component Component::named(std::wstring_view name) {
    return Component(fake::index_of(std::wstring(name)));
}

WindowHandle get_window_handle(Component c) {
    return c.is_main() ? fake::kMainHandle : fake::handle_of(fake::name_of(c));
}

int register_hotkey(WindowHandle owner, WindowHandle receiver, ModifierCode modifier, int vk) {
    auto& r = fake::runtime();
    r.registrations.push_back({owner, receiver, modifier, vk});
    if (r.hotkey_results.empty()) return 0;
    const int id = r.hotkey_results.front();
    r.hotkey_results.pop_front();
    return id;
}

void simulate_key(int first, int second, int third) {
    for_each_key_event(first, second, third, [](KeyEvent e) { fake::runtime().keys.push_back(e); });
}

int interval(Component c) {
    return fake::runtime().intervals[fake::name_of(c)];
}

void set_interval(Component c, int ms) {
    fake::runtime().intervals[fake::name_of(c)] = ms;
    fake::runtime().interval_writes.push_back(fake::name_of(c));
}

// Each resource name has bytes of its own that stay put, so a caller's span shows which it was.
std::span<const std::byte> resource_bytes(const wchar_t* name) {
    static std::map<std::wstring, std::vector<std::byte>> resources;
    auto& bytes = resources[name];
    if (bytes.empty()) bytes.resize(64);
    return bytes;
}

bool play_sound(std::span<const std::byte> sound, bool loop) {
    fake::runtime().sounds.push_back({sound.data(), sound.size(), loop});
    return true;
}

}  // namespace rt
