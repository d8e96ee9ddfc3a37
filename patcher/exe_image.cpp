// The game executable's machine and manifest, read from its bytes (a PE image).
#include "patcher/exe_image.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace patcher {
namespace {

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

// The PE format's numbers that the reader uses (Microsoft's "PE Format" page names them).
// The DOS header's e_lfanew: where the "PE\0\0" signature lies.
constexpr std::uint64_t kPeOffsetAt = 0x3c;
// The COFF file header, after the signature: Machine, NumberOfSections, SizeOfOptionalHeader.
constexpr std::uint64_t kCoffHeaderSize = 20;
constexpr std::uint64_t kMachineAt = 0;
constexpr std::uint64_t kSectionCountAt = 2;
constexpr std::uint64_t kOptionalHeaderSizeAt = 16;
constexpr std::uint32_t kMachineX86 = 0x14c;  // IMAGE_FILE_MACHINE_I386
// The optional header's Magic, and where its data directories begin in each of its two forms
// (NumberOfRvaAndSizes is the field just before them).
constexpr std::uint32_t kMagicPe32 = 0x10b;      // IMAGE_NT_OPTIONAL_HDR32_MAGIC
constexpr std::uint32_t kMagicPe32Plus = 0x20b;  // IMAGE_NT_OPTIONAL_HDR64_MAGIC
constexpr std::uint64_t kDirectoriesAtPe32 = 96;
constexpr std::uint64_t kDirectoriesAtPe32Plus = 112;
// A data directory is an address and a size; the resource table is the third.
constexpr std::uint64_t kDirectorySize = 8;
constexpr std::uint64_t kResourceDirectory = 2;
// A section header: VirtualAddress, SizeOfRawData, PointerToRawData.
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kSectionAddressAt = 12;
constexpr std::uint64_t kSectionRawSizeAt = 16;
constexpr std::uint64_t kSectionRawOffsetAt = 20;
// A resource directory: its counts of named and of id entries, then the entries (a name or id,
// and an offset to the data entry or, with the high bit, to a subdirectory).
constexpr std::uint64_t kNamedCountAt = 12;
constexpr std::uint64_t kIdCountAt = 14;
constexpr std::uint64_t kEntriesAt = 16;
constexpr std::uint64_t kEntrySize = 8;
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
    const auto named = image.u16(offset + kNamedCountAt);
    const auto ids = image.u16(offset + kIdCountAt);
    if (!named || !ids) return entries;
    const std::uint64_t count = std::uint64_t(*named) + *ids;
    if (!image.has(offset + kEntriesAt, count * kEntrySize)) return entries;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t entry = offset + kEntriesAt + i * kEntrySize;
        entries.emplace_back(*image.u32(entry), *image.u32(entry + 4));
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

std::optional<ExeImage> read_exe_image(std::string_view bytes) {
    const Image image(bytes);
    if (image.piece(0, 2) != "MZ") return std::nullopt;
    const auto pe = image.u32(kPeOffsetAt);
    if (!pe || image.piece(*pe, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
    const std::uint64_t coff = std::uint64_t(*pe) + 4;
    const auto machine = image.u16(coff + kMachineAt);
    const auto section_count = image.u16(coff + kSectionCountAt);
    const auto optional_size = image.u16(coff + kOptionalHeaderSizeAt);
    if (!machine || !section_count || !optional_size) return std::nullopt;
    ExeImage result;
    result.x86 = *machine == kMachineX86;

    // The resource table's place, from the optional header's data directories.
    const std::uint64_t optional = coff + kCoffHeaderSize;
    const auto magic = image.u16(optional);
    if (!magic || (*magic != kMagicPe32 && *magic != kMagicPe32Plus)) return result;
    const std::uint64_t directories =
        optional + (*magic == kMagicPe32 ? kDirectoriesAtPe32 : kDirectoriesAtPe32Plus);
    const std::uint64_t resources = directories + kResourceDirectory * kDirectorySize;
    const auto directory_count = image.u32(directories - 4);
    if (!directory_count || *directory_count <= kResourceDirectory ||
        resources + kDirectorySize > optional + *optional_size) {
        return result;
    }
    const auto resources_address = image.u32(resources);
    const auto resources_size = image.u32(resources + 4);
    if (!resources_address || !resources_size || *resources_address == 0) return result;

    std::vector<Section> sections;
    const std::uint64_t table = optional + *optional_size;
    if (!image.has(table, std::uint64_t(*section_count) * kSectionHeaderSize)) {
        return std::nullopt;
    }
    for (std::uint64_t i = 0; i < *section_count; ++i) {
        const std::uint64_t header = table + i * kSectionHeaderSize;
        sections.push_back({*image.u32(header + kSectionAddressAt),
                            *image.u32(header + kSectionRawSizeAt),
                            *image.u32(header + kSectionRawOffsetAt)});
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
                // A resource data entry: the data's address and size.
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

}  // namespace patcher
