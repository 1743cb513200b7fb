#include "storage/json_text.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <initializer_list>
#include <utility>
#include <vector>

namespace zirk {

std::string to_file_text(const json& value) {
    try {
        return value.dump(2, ' ', false, json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

int nesting_depth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool in_text = false;
    bool escaped = false;
    for (const char c : text) {
        if (in_text) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                in_text = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_text = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) deepest = depth;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

std::optional<json> parse_file_text(std::string_view text) {
    // The reader would stop at a NUL byte and take what came before it as the whole text;
    // no JSON text holds one (inside a text it would be a raw control character).
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (nesting_depth(text) > MAX_JSON_DEPTH) return std::nullopt;
    try {
        json value = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
        if (value.is_discarded()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

namespace {
bool in_range(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }
}  // namespace

// The length of the well-formed UTF-8 sequence at `p` (by the JSON reader's strict
// ranges), or 0 when the bytes there are not one.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end) {
    const unsigned char c = *p;
    std::array<std::pair<unsigned char, unsigned char>, 3> next{};
    std::size_t count;
    if (in_range(c, 0xC2, 0xDF)) {
        next = {{{0x80, 0xBF}}};
        count = 1;
    } else if (c == 0xE0) {
        next = {{{0xA0, 0xBF}, {0x80, 0xBF}}};
        count = 2;
    } else if (in_range(c, 0xE1, 0xEC) || c == 0xEE || c == 0xEF) {
        next = {{{0x80, 0xBF}, {0x80, 0xBF}}};
        count = 2;
    } else if (c == 0xED) {
        next = {{{0x80, 0x9F}, {0x80, 0xBF}}};
        count = 2;
    } else if (c == 0xF0) {
        next = {{{0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}};
        count = 3;
    } else if (in_range(c, 0xF1, 0xF3)) {
        next = {{{0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}}};
        count = 3;
    } else if (c == 0xF4) {
        next = {{{0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}}};
        count = 3;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) <= count) return 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!in_range(p[1 + i], next[i].first, next[i].second)) return 0;
    }
    return count + 1;
}


namespace {

// A scanner that accepts exactly the texts the JSON reader accepts (the reader's grammar,
// its strict UTF-8 rules, its refusal of numbers too large for a double, a leading byte
// order mark) and builds nothing.
class Scanner {
public:
    explicit Scanner(std::string_view text)
        : p_(reinterpret_cast<const unsigned char*>(text.data())), end_(p_ + text.size()), begin_(p_) {}

    JsonArrayShape scan() {
        JsonArrayShape shape;
        if (end_ - p_ >= 3 && p_[0] == 0xEF && p_[1] == 0xBB && p_[2] == 0xBF) p_ += 3;
        skip_space();
        if (p_ == end_ || *p_ != '[') return shape;
        shape.open_bracket = static_cast<std::size_t>(p_ - begin_);
        if (!value(shape.elements)) return shape;
        skip_space();
        shape.is_array = p_ == end_;
        return shape;
    }

    bool scan_value() {
        std::size_t ignored = 0;
        skip_space();
        if (!value(ignored)) return false;
        skip_space();
        return p_ == end_;
    }

private:
    enum : char {
        IN_ARRAY,
        IN_OBJECT
    };

    static std::uint64_t load8(const unsigned char* p) {
        std::uint64_t x;
        std::memcpy(&x, p, sizeof x);
        return x;
    }

    static constexpr std::uint64_t ONES = 0x0101010101010101ULL;
    static constexpr std::uint64_t HIGH = 0x8080808080808080ULL;

    static constexpr std::uint64_t has_zero_byte(std::uint64_t x) { return (x - ONES) & ~x & HIGH; }

    // The bytes that end the plain run of a text (a quote, a backslash, a control character
    // or anything outside ASCII) have their high bit set in the result. Bits above the
    // lowest one may be false alarms; the lowest one is exact.
    static constexpr std::uint64_t text_stops(std::uint64_t x) {
        const std::uint64_t below_space = (x - ONES * 0x20) & ~x & HIGH;
        return (x & HIGH) | below_space | has_zero_byte(x ^ (ONES * '"')) | has_zero_byte(x ^ (ONES * '\\'));
    }

    // The offset of the first byte flagged in a mask from text_stops or not_spaces.
    static int first_flagged(std::uint64_t mask) { return __builtin_ctzll(mask) >> 3; }

    // Bytes other than a space have their high bit set in the result (exactly).
    static constexpr std::uint64_t not_spaces(std::uint64_t x) {
        const std::uint64_t y = x ^ (ONES * ' ');
        return (((y & ~HIGH) + ~HIGH) | y) & HIGH;
    }

    void skip_space() {
        const unsigned char* p = p_;
        const unsigned char* const end = end_;
        for (;;) {
            // Indentation comes in long runs of spaces.
            while (end - p >= 8) {
                const std::uint64_t stops = not_spaces(load8(p));
                if (stops != 0) {
                    p += first_flagged(stops);
                    break;
                }
                p += 8;
            }
            if (p != end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) {
                ++p;
                continue;
            }
            p_ = p;
            return;
        }
    }

    bool eat(char c) {
        skip_space();
        if (p_ == end_ || *p_ != static_cast<unsigned char>(c)) return false;
        ++p_;
        return true;
    }

    // One whole value, with the containers in it walked without recursion. `top_entries`
    // counts the entries of the outermost container.
    bool value(std::size_t& top_entries) {
        for (;;) {
            // Expecting a value.
            skip_space();
            if (p_ == end_) return false;
            if (depth_ == 1) ++top_entries;
            const unsigned char c = *p_;
            if (c == '[' || c == '{') {
                if (depth_ == MAX_JSON_DEPTH) return false;
                stack_[depth_++] = c == '[' ? IN_ARRAY : IN_OBJECT;
                ++p_;
                skip_space();
                if (p_ != end_ && *p_ == (c == '[' ? ']' : '}')) {
                    ++p_;
                    --depth_;
                    if (depth_ == 0) return true;
                    // An empty container is a finished value: go on after it.
                } else if (c == '[') {
                    continue;
                } else {
                    if (!key()) return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }

            // After a value: close containers or move on to their next entry.
            for (;;) {
                if (depth_ == 0) return true;
                skip_space();
                if (p_ == end_) return false;
                const bool in_array = stack_[depth_ - 1] == IN_ARRAY;
                if (*p_ == ',') {
                    ++p_;
                    if (!in_array && !key()) return false;
                    break;  // the next value
                }
                if (*p_ != (in_array ? ']' : '}')) return false;
                ++p_;
                --depth_;
            }
        }
    }

    // A member name and its colon.
    bool key() {
        skip_space();
        if (p_ == end_ || *p_ != '"' || !string()) return false;
        return eat(':');
    }

    bool scalar() {
        switch (*p_) {
            case '"':
                return string();
            case 't':
                return literal("true");
            case 'f':
                return literal("false");
            case 'n':
                return literal("null");
            default:
                return number();
        }
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size()) return false;
        for (const char c : word) {
            if (*p_++ != static_cast<unsigned char>(c)) return false;
        }
        return true;
    }

    static bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

    int hex4() {
        if (end_ - p_ < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const unsigned char c = *p_++;
            int d;
            if (in(c, '0', '9'))
                d = c - '0';
            else if (in(c, 'a', 'f'))
                d = c - 'a' + 10;
            else if (in(c, 'A', 'F'))
                d = c - 'A' + 10;
            else
                return -1;
            v = v * 16 + d;
        }
        return v;
    }

    // A text, from its opening quote.
    bool string() {
        ++p_;
        for (;;) {
            // Plain printable ASCII is by far the most common: skip it fast.
            {
                const unsigned char* p = p_;
                const unsigned char* const end = end_;
                for (;;) {
                    if (end - p >= 8) {
                        const std::uint64_t stops = text_stops(load8(p));
                        if (stops == 0) {
                            p += 8;
                            continue;
                        }
                        p += first_flagged(stops);
                        break;
                    }
                    while (p != end && *p >= 0x20 && *p < 0x80 && *p != '"' && *p != '\\') ++p;
                    break;
                }
                p_ = p;
            }
            // Two-byte sequences (Cyrillic, the bulk of the rest) come in runs: take them
            // here without leaving the loop.
            if (end_ - p_ >= 2 && in(p_[0], 0xC2, 0xDF) && in(p_[1], 0x80, 0xBF)) {
                do {
                    p_ += 2;
                } while (end_ - p_ >= 2 && in(p_[0], 0xC2, 0xDF) && in(p_[1], 0x80, 0xBF));
                continue;
            }
            if (p_ == end_) return false;
            const unsigned char c = *p_++;
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c == '\\') {
                if (p_ == end_) return false;
                switch (*p_++) {
                    case '"':
                    case '\\':
                    case '/':
                    case 'b':
                    case 'f':
                    case 'n':
                    case 'r':
                    case 't':
                        break;
                    case 'u': {
                        const int unit = hex4();
                        if (unit < 0) return false;
                        if (unit >= 0xDC00 && unit <= 0xDFFF) return false;  // a lone low half
                        if (unit >= 0xD800 && unit <= 0xDBFF) {
                            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
                            p_ += 2;
                            const int low = hex4();
                            if (low < 0xDC00 || low > 0xDFFF) return false;
                        }
                        break;
                    }
                    default:
                        return false;
                }
                continue;
            }
            // A multi-byte UTF-8 sequence, with the same strict ranges as the reader.
            const std::size_t n = utf8_length(p_ - 1, end_);
            if (n == 0) return false;
            p_ += n - 1;
        }
    }

    // A number by the JSON grammar; refused, as the reader refuses it, when its value is
    // beyond the range of a double.
    bool number() {
        const unsigned char* start = p_;
        bool exponent = false;
        if (p_ != end_ && *p_ == '-') ++p_;
        if (p_ == end_) return false;
        if (*p_ == '0') {
            ++p_;
        } else if (in(*p_, '1', '9')) {
            while (p_ != end_ && in(*p_, '0', '9')) ++p_;
        } else {
            return false;
        }
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !in(*p_, '0', '9')) return false;
            while (p_ != end_ && in(*p_, '0', '9')) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            exponent = true;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !in(*p_, '0', '9')) return false;
            while (p_ != end_ && in(*p_, '0', '9')) ++p_;
        }
        // Without an exponent, fewer than 309 characters cannot exceed the largest double.
        if (!exponent && p_ - start < 300) return true;
        return finite_double(reinterpret_cast<const char*>(start), reinterpret_cast<const char*>(p_));
    }

    // Whether the decimal text (already known to be a JSON number) is within the range of
    // a double. Values too small for one read as zero and count as finite.
    static bool finite_double(const char* first, const char* last) {
        double ignored = 0;
        const auto result = std::from_chars(first, last, ignored);
        if (result.ec == std::errc{}) return true;
        if (result.ec != std::errc::result_out_of_range) return false;
        // Out of range: too large or too small? Work out the decimal order of magnitude.
        const char* q = first;
        if (*q == '-') ++q;
        std::int64_t order = 0;
        bool seen_digit = false;
        for (; q != last && *q >= '0' && *q <= '9'; ++q) {
            if (*q != '0') seen_digit = true;
            if (seen_digit) ++order;
        }
        if (q != last && *q == '.') {
            for (++q; q != last && *q >= '0' && *q <= '9'; ++q) {
                if (seen_digit) continue;
                if (*q == '0')
                    --order;
                else
                    seen_digit = true;
            }
        }
        if (q != last && (*q == 'e' || *q == 'E')) {
            ++q;
            bool negative = false;
            if (*q == '+' || *q == '-') negative = *q++ == '-';
            std::int64_t e = 0;
            for (; q != last; ++q) {
                if (e < 1'000'000'000) e = e * 10 + (*q - '0');
            }
            order += negative ? -e : e;
        }
        return order <= 0;
    }

    const unsigned char* p_;
    const unsigned char* const end_;
    const unsigned char* const begin_;
    std::array<char, MAX_JSON_DEPTH> stack_{};
    int depth_ = 0;
};

}  // namespace

JsonArrayShape scan_json_array(std::string_view text) {
    return Scanner(text).scan();
}

bool scan_json_value(std::string_view text) {
    return Scanner(text).scan_value();
}

}  // namespace zirk
