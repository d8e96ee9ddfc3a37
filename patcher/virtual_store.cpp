// Where Windows shows the game a copy of its files from the player's VirtualStore.
#include "patcher/virtual_store.h"

#include <cstring>

#include "patcher/letters.h"

namespace patcher {
namespace {

// A folder's path without a final "\".
std::wstring_view without_separator(std::wstring_view folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    return folder;
}

// True when path lies below folder (a full path), in any case of its ASCII letters.
bool below(std::wstring_view path, std::wstring_view folder) {
    folder = without_separator(folder);
    return !folder.empty() && path.size() > folder.size() + 1 &&
           same_ignoring_case(path.substr(0, folder.size()), folder) &&
           path[folder.size()] == L'\\';
}

bool on_drive(std::wstring_view path, std::wstring_view drive) {
    return drive.size() == 2 && drive[1] == L':' && path.size() > 2 &&
           same_ignoring_case(path.substr(0, 2), drive) && path[2] == L'\\';
}

// A policy value: absent or anything but 0 is on.
bool on(const std::optional<std::uint32_t>& value) {
    return !value || *value != 0;
}

// The image's bytes as little-endian numbers at an offset, each read only where it lies whole
// inside them: the file is outside input.
class Image {
  public:
    explicit Image(std::string_view bytes) : bytes_(bytes) {}
    bool has(std::uint64_t offset, std::uint64_t size) const {
        return offset <= bytes_.size() && size <= bytes_.size() - offset;
    }
    std::optional<std::uint32_t> u16(std::uint64_t offset) const { return number(offset, 2); }
    std::optional<std::uint32_t> u32(std::uint64_t offset) const { return number(offset, 4); }
    std::string_view piece(std::uint64_t offset, std::uint64_t size) const {
        return has(offset, size) ? bytes_.substr(offset, size) : std::string_view();
    }

  private:
    std::optional<std::uint32_t> number(std::uint64_t offset, int size) const {
        if (!has(offset, size)) return std::nullopt;
        std::uint32_t n = 0;
        for (int i = size - 1; i >= 0; --i) {
            n = n << 8 | static_cast<unsigned char>(bytes_[offset + i]);
        }
        return n;
    }
    std::string_view bytes_;
};

constexpr std::uint32_t kMachineX86 = 0x14c;
constexpr std::uint32_t kManifestType = 24;  // RT_MANIFEST
constexpr std::uint32_t kSubdirectory = 0x80000000;
constexpr std::uint32_t kNamed = 0x80000000;

// A section's place: where its bytes lie in the file and which addresses they hold.
struct Section {
    std::uint32_t address = 0;
    std::uint32_t raw_size = 0;
    std::uint32_t raw_offset = 0;
};

// The file offset of size bytes at a relative virtual address, where a section holds them whole.
std::optional<std::uint64_t> file_offset(const std::vector<Section>& sections,
                                         std::uint64_t address, std::uint64_t size) {
    for (const Section& s : sections) {
        if (address >= s.address && address - s.address <= s.raw_size &&
            size <= s.raw_size - (address - s.address)) {
            return s.raw_offset + (address - s.address);
        }
    }
    return std::nullopt;
}

// The entries of a resource directory at offset: (name or id, offset to data or subdirectory).
std::vector<std::pair<std::uint32_t, std::uint32_t>> directory(const Image& image,
                                                               std::uint64_t offset) {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> entries;
    const auto named = image.u16(offset + 12);
    const auto ids = image.u16(offset + 14);
    if (!named || !ids) return entries;
    const std::uint64_t count = std::uint64_t(*named) + *ids;
    if (!image.has(offset + 16, count * 8)) return entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        entries.emplace_back(*image.u32(offset + 16 + i * 8), *image.u32(offset + 20 + i * 8));
    }
    return entries;
}

bool holds(std::string_view text, std::string_view word) {
    return text.find(word) != std::string_view::npos;
}

// A manifest asks for a level in UTF-8 (as linkers embed it) or in UTF-16.
bool asks_level(std::string_view manifest) {
    constexpr std::string_view kWord = "requestedExecutionLevel";
    std::string wide;
    for (char c : kWord) wide += {c, '\0'};
    return holds(manifest, kWord) || holds(manifest, wide);
}

}  // namespace

bool in_redirected_root(std::wstring_view file, const Virtualization& system) {
    if (!on_drive(file, system.system_drive)) return false;
    for (const std::wstring& root : system.redirected_roots) {
        if (on_drive(root, system.system_drive) && below(file, root)) return true;
    }
    return false;
}

std::wstring virtual_store_copy(std::wstring_view file, const GameExe& exe,
                                const Virtualization& system) {
    if (!exe.x86 || exe.asks_level || exe.as_admin) return {};
    if (!on(system.enable_lua) || !on(system.enable_virtualization)) return {};
    const std::wstring_view store = without_separator(system.local_app_data);
    if (store.empty() || !in_redirected_root(file, system)) return {};
    return std::wstring(store) + L"\\VirtualStore" + std::wstring(file.substr(2));
}

std::optional<ExeImage> read_exe_image(std::string_view bytes) {
    const Image image(bytes);
    if (image.piece(0, 2) != "MZ") return std::nullopt;
    const auto pe = image.u32(0x3c);
    if (!pe || image.piece(*pe, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const std::uint64_t coff = std::uint64_t(*pe) + 4;
    const auto machine = image.u16(coff);
    const auto section_count = image.u16(coff + 2);
    const auto optional_size = image.u16(coff + 16);
    if (!machine || !section_count || !optional_size) return std::nullopt;
    ExeImage result;
    result.x86 = *machine == kMachineX86;

    // The resource directory's place: the third data directory of the optional header.
    const std::uint64_t optional = coff + 20;
    const auto magic = image.u16(optional);
    if (!magic || (*magic != 0x10b && *magic != 0x20b)) return result;
    const std::uint64_t directories = optional + (*magic == 0x10b ? 96 : 112);
    const auto directory_count = image.u32(directories - 4);
    if (!directory_count || *directory_count < 3 || directories + 24 > optional + *optional_size) {
        return result;
    }
    const auto resources_address = image.u32(directories + 16);
    const auto resources_size = image.u32(directories + 20);
    if (!resources_address || !resources_size || *resources_address == 0) return result;

    std::vector<Section> sections;
    const std::uint64_t table = optional + *optional_size;
    if (!image.has(table, std::uint64_t(*section_count) * 40)) return std::nullopt;
    for (std::uint64_t i = 0; i < *section_count; ++i) {
        sections.push_back({*image.u32(table + i * 40 + 12), *image.u32(table + i * 40 + 16),
                            *image.u32(table + i * 40 + 20)});
    }
    const auto root = file_offset(sections, *resources_address, *resources_size);
    if (!root) return result;
    // Type, name, language: each manifest's data entry lies three levels down, every offset
    // relative to the directory's start.
    const auto below_root = [&](std::uint32_t to) -> std::optional<std::uint64_t> {
        const std::uint64_t at = to & ~kSubdirectory;
        if (at >= *resources_size) return std::nullopt;
        return *root + at;
    };
    // A crafted image can point many entries at one directory: the entries looked at are
    // bounded, far above any real image's few.
    int budget = 4096;
    for (const auto& [type, to_names] : directory(image, *root)) {
        if ((type & kNamed) || type != kManifestType || !(to_names & kSubdirectory)) continue;
        const auto names = below_root(to_names);
        if (!names) continue;
        for (const auto& [name, to_languages] : directory(image, *names)) {
            if (--budget < 0) return result;
            const auto languages = below_root(to_languages);
            if (!(to_languages & kSubdirectory) || !languages) continue;
            for (const auto& [language, to_data] : directory(image, *languages)) {
                if (--budget < 0) return result;
                const auto data = below_root(to_data);
                if ((to_data & kSubdirectory) || !data) continue;
                const auto address = image.u32(*data);
                const auto size = image.u32(*data + 4);
                if (!address || !size) continue;
                const auto at = file_offset(sections, *address, *size);
                if (at && asks_level(image.piece(*at, *size))) result.asks_level = true;
            }
        }
    }
    return result;
}

bool layers_run_as_admin(std::wstring_view layers) {
    std::size_t start = 0;
    while (start < layers.size()) {
        std::size_t end = layers.find(L' ', start);
        if (end == std::wstring_view::npos) end = layers.size();
        if (same_ignoring_case(layers.substr(start, end - start), L"RUNASADMIN")) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace patcher
