// A reader of Valve's KeyValues text, the form of Steam's library list and app manifests.
#include "patcher/keyvalues.h"

#include <utility>

#include "patcher/letters.h"

namespace patcher::keyvalues {
namespace {

enum class Kind { End, Open, Close, Text, Bad };

struct Token {
    Kind kind;
    std::string text;
};

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The pairs up to the end of the text (depth 0) or to the brace that closes the section.
    std::optional<std::vector<Pair>> pairs(std::size_t depth) {
        std::vector<Pair> out;
        for (;;) {
            Token key = next();
            if (key.kind == Kind::End && depth == 0) return out;
            if (key.kind == Kind::Close && depth > 0) return out;
            if (key.kind != Kind::Text) return std::nullopt;
            Pair pair;
            pair.key = std::move(key.text);
            Token value = next();
            if (value.kind == Kind::Open) {
                if (depth + 1 > kMaxDepth) return std::nullopt;
                auto section = pairs(depth + 1);
                if (!section) return std::nullopt;
                pair.section = std::move(*section);
                pair.is_section = true;
            } else if (value.kind == Kind::Text) {
                pair.value = std::move(value.text);
            } else {
                return std::nullopt;
            }
            if (!skip_condition()) return std::nullopt;
            out.push_back(std::move(pair));
        }
    }

  private:
    // Moves past blanks and comments; false at a NUL byte.
    bool skip_blanks() {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\0') return false;
            if (is_space(c)) {
                ++at_;
            } else if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') {
                while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\0') ++at_;
            } else {
                break;
            }
        }
        return true;
    }

    // A condition in brackets on the value's line, if one follows.
    bool skip_condition() {
        if (!skip_blanks()) return false;
        if (at_ == text_.size() || text_[at_] != '[') return true;
        for (++at_; at_ < text_.size(); ++at_) {
            if (text_[at_] == ']') {
                ++at_;
                return true;
            }
            if (text_[at_] == '\n' || text_[at_] == '\0') return false;
        }
        return false;
    }

    Token next() {
        if (!skip_blanks()) return {Kind::Bad, {}};
        if (at_ == text_.size()) return {Kind::End, {}};
        const char c = text_[at_];
        if (c == '{' || c == '}') {
            ++at_;
            return {c == '{' ? Kind::Open : Kind::Close, {}};
        }
        if (c == '"') return quoted();
        if (c == '[') return {Kind::Bad, {}};
        std::string bare;
        while (at_ < text_.size()) {
            const char d = text_[at_];
            if (is_space(d) || d == '{' || d == '}' || d == '"' || d == '\0') break;
            if (d == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '/') break;
            bare += d;
            ++at_;
        }
        return {Kind::Text, std::move(bare)};
    }

    Token quoted() {
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            const char c = text_[at_];
            if (c == '\0') break;
            if (c == '"') {
                ++at_;
                return {Kind::Text, std::move(out)};
            }
            if (c == '\\' && at_ + 1 < text_.size()) {
                const char e = text_[at_ + 1];
                const char meant = e == '\\'  ? '\\'
                                   : e == '"' ? '"'
                                   : e == 'n' ? '\n'
                                   : e == 't' ? '\t'
                                              : 0;
                if (meant) {
                    out += meant;
                    ++at_;
                    continue;
                }
            }
            out += c;
        }
        return {Kind::Bad, {}};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<Pair>> parse(std::string_view text) {
    return Reader(text).pairs(0);
}

const Pair* only(const std::vector<Pair>& pairs, std::string_view key) {
    const Pair* found = nullptr;
    for (const Pair& p : pairs) {
        if (!same_ignoring_case(p.key, key)) continue;
        if (found) return nullptr;
        found = &p;
    }
    return found;
}

}  // namespace patcher::keyvalues
