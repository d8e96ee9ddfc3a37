// libFuzzer target for the game executable's reader: whatever the bytes, it must end without
// reading outside them, and its compatibility-layers reader likewise for any text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "patcher/exe_image.h"
#include "patcher/virtual_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A copy of exactly the bytes, so that a read past them is caught.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    patcher::read_exe_image(bytes);
    std::wstring layers;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        layers.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    }
    patcher::layers_run_as_admin(layers);
    return 0;
}
