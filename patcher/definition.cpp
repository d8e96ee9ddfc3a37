// The model definition rewrite that decides what the tank cheat delivers: bytes in, bytes out.
#include "patcher/definition.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

#include "patcher/letters.h"

namespace patcher {
namespace {

constexpr int kHunterId = 155;
constexpr int kRhinoId = 162;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// Where a line's model id stands in the file, and its value.
struct IdField {
    std::size_t offset = 0;
    std::size_t length = 0;
    int value = -1;
};

// The id field of an entry line, or nothing when the first field is not a plain number.
std::optional<IdField> id_field(std::string_view line, std::size_t line_offset) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) return std::nullopt;
    std::size_t end = start;
    int value = 0;
    while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) {
        // Longer than any model id: not one of ours, and no overflow.
        if (end - start >= 6) return std::nullopt;
        value = value * 10 + (line[end] - '0');
        ++end;
    }
    if (end == start) return std::nullopt;
    const std::size_t comma = line.find(',', end);
    if (comma == std::string_view::npos || !trim(line.substr(end, comma - end)).empty()) {
        return std::nullopt;
    }
    return IdField{line_offset + start, end - start, value};
}

std::string_view model_name(std::string_view line) {
    const std::size_t first = line.find(',');
    if (first == std::string_view::npos) return {};
    const std::size_t second = line.find(',', first + 1);
    return trim(line.substr(
        first + 1, second == std::string_view::npos ? std::string_view::npos : second - first - 1));
}

struct VehicleIds {
    int hunter;
    int rhino;
};

// The hunter and rhino model ids of a version (plane: the two ids exchanged).
VehicleIds ids_of(Version v) {
    return v == Version::Plane ? VehicleIds{kRhinoId, kHunterId} : VehicleIds{kHunterId, kRhinoId};
}

}  // namespace

std::optional<std::string> rewrite_definition(std::string_view file, Version v) {
    std::optional<IdField> hunter, rhino;
    int hunters = 0, rhinos = 0;
    bool in_cars = false;
    for (std::size_t pos = 0; pos < file.size();) {
        const std::size_t eol = std::min(file.find('\n', pos), file.size());
        const std::string_view line = file.substr(pos, eol - pos);
        const std::string_view content = trim(line);
        if (!in_cars) {
            in_cars = same_ignoring_case(content, "cars");
        } else if (same_ignoring_case(content, "end")) {
            in_cars = false;
        } else if (!content.empty() && content.front() != '#') {
            const std::string_view name = model_name(line);
            if (same_ignoring_case(name, "hunter")) {
                ++hunters;
                hunter = id_field(line, pos);
            } else if (same_ignoring_case(name, "rhino")) {
                ++rhinos;
                rhino = id_field(line, pos);
            }
        }
        pos = eol + 1;
    }
    if (hunters != 1 || rhinos != 1 || !hunter || !rhino) return std::nullopt;
    const bool known = (hunter->value == kHunterId && rhino->value == kRhinoId) ||
                       (hunter->value == kRhinoId && rhino->value == kHunterId);
    if (!known) return std::nullopt;

    const VehicleIds ids = ids_of(v);
    std::string out(file);
    // Replace the later field first so the earlier offset stays valid.
    std::pair<IdField, int> edits[] = {{*hunter, ids.hunter}, {*rhino, ids.rhino}};
    if (edits[0].first.offset < edits[1].first.offset) std::swap(edits[0], edits[1]);
    for (const auto& [field, id] : edits)
        out.replace(field.offset, field.length, std::to_string(id));
    return out;
}

}  // namespace patcher
