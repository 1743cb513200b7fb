/*
 * Reads JSON values and typed text leniently, giving defaults for missing keys and clamping whole
 * numbers to the range of Money. The readers look keys up through find_key, and the numeric one
 * converts through to_whole. Since a clamped result looks like an ordinary amount, the two
 * in_range functions let a caller find out whether the source really fitted. Further helpers do
 * arithmetic that reports overflow and shape text and amounts for display.
 */
#include "core/record.h"

#include <cmath>
#include <limits>

namespace zirk {

namespace {
constexpr Money kMax = std::numeric_limits<Money>::max();
constexpr Money kMin = std::numeric_limits<Money>::min();

// Null both for a missing key and for an obj that is not an object. A key that holds JSON null is
// found, so read_text gives "" for it, not the default. The pointer leads into obj and is good
// only as long as that value stays in place.
const json* find_key(const json& obj, std::string_view key) {
    if (!obj.is_object()) return nullptr;
    auto it = obj.find(key);
    if (it == obj.end()) return nullptr;
    return &*it;
}
}  // namespace

Money to_whole(const json& value, Money def) {
    switch (value.type()) {
        case json::value_t::number_integer:
            return value.get<std::int64_t>();
        // The JSON parser stores a whole number without a minus sign as unsigned, so ordinary
        // amounts come this way.
        case json::value_t::number_unsigned: {
            const auto u = value.get<std::uint64_t>();
            return u > static_cast<std::uint64_t>(kMax) ? kMax : static_cast<Money>(u);
        }
        case json::value_t::number_float: {
            const double d = value.get<double>();
            if (std::isnan(d)) return def;
            // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2. The bounds, which also catch the
            // infinities, must be tested before the cast, because converting a double outside the
            // range is undefined behaviour.
            const double t = std::trunc(d);
            // 2^63 is exactly representable; anything at or beyond it saturates.
            if (t >= 9223372036854775808.0) return kMax;
            if (t <= -9223372036854775808.0) return kMin;
            return static_cast<Money>(t);
        }
        default:
            return def;
    }
}

Money read_int(const json& obj, std::string_view key, Money def) {
    const json* v = find_key(obj, key);
    return v ? to_whole(*v, def) : def;
}

// A missing key or a value that is not a number counts as in range, since reading it gives the
// default and clamps nothing. A NaN or an infinity does not.
bool stored_whole_in_range(const json& obj, std::string_view key) {
    const json* v = find_key(obj, key);
    if (!v) return true;
    if (v->is_number_unsigned()) return v->get<std::uint64_t>() <= static_cast<std::uint64_t>(kMax);
    if (v->is_number_float()) {
        const double t = std::trunc(v->get<double>());
        return std::isfinite(t) && t >= -9223372036854775808.0 && t < 9223372036854775808.0;
    }
    return true;
}

std::string text_of(const json& value) {
    switch (value.type()) {
        case json::value_t::string:
            return value.get_ref<const std::string&>();
        case json::value_t::null:
            return {};
        case json::value_t::boolean:
            return value.get<bool>() ? "true" : "false";
        default:
            // Other values become compact JSON text, such as [1,2]. Without the replace handler,
            // dump would throw on a string with broken UTF-8.
            return value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

std::string read_text(const json& obj, std::string_view key, std::string_view def) {
    const json* v = find_key(obj, key);
    return v ? text_of(*v) : std::string(def);
}

const json& read_array(const json& obj, std::string_view key) {
    // Static because a reference to it is returned and has to outlive the call.
    static const json empty = json::array();
    const json* v = find_key(obj, key);
    return (v && v->is_array()) ? *v : empty;
}

const json& read_object(const json& obj, std::string_view key) {
    static const json empty = json::object();
    const json* v = find_key(obj, key);
    return (v && v->is_object()) ? *v : empty;
}

bool read_bool(const json& obj, std::string_view key, bool def) {
    const json* v = find_key(obj, key);
    // Nothing is converted: a 1 or the text "true" gives the default.
    return (v && v->is_boolean()) ? v->get<bool>() : def;
}

// Characters other than digits, "-" and "." are skipped, so "1 200" is 1200 and a text without
// digits is 0. Each "-" before the first nonzero digit flips the sign; a later one is ignored.
Money parse_whole_number(std::string_view text) {
    // Magnitude limit: 2^63 for a negative result, 2^63 - 1 for a positive one.
    constexpr std::uint64_t kCap = static_cast<std::uint64_t>(kMax) + 1;
    std::uint64_t magnitude = 0;
    bool negative = false;
    for (char c : text) {
        if (c == '.') break;
        if (c >= '0' && c <= '9') {
            const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
            // Tests before multiplying, so the magnitude never passes 2^63. After
            // 922337203685477580 a digit 8 still fits and gives exactly 2^63, while a 9 saturates.
            if (magnitude > (kCap - d) / 10) {
                magnitude = kCap;  // saturated; further digits change nothing
            } else {
                magnitude = magnitude * 10 + d;
            }
        } else if (c == '-' && magnitude == 0) {
            negative = !negative;
        }
    }
    if (negative) {
        // 2^63 has no positive form in Money, so the lowest value is returned directly instead of
        // being negated.
        return magnitude >= kCap ? kMin : -static_cast<Money>(magnitude);
    }
    return magnitude >= kCap ? kMax : static_cast<Money>(magnitude);
}

bool typed_whole_in_range(std::string_view text) {
    const Money v = parse_whole_number(text);
    if (v != kMax && v != kMin) return true;
    // At the ends of the range: in range only when the digits read are exactly that end.
    std::string digits;
    for (char c : text) {
        if (c == '.') break;
        // Leading zeros are left out, as they do not change the number. The digits are compared as
        // text because there may be too many for an integer: "9223372036854775808" is out of
        // range, but in range with a "-" before it.
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits.push_back(c);
    }
    return digits == (v == kMax ? "9223372036854775807" : "9223372036854775808");
}

std::optional<Money> checked_add(Money a, Money b) {
    Money r;
    // The builtin returns true when the exact result does not fit, and the wrapped value in r is
    // then dropped.
    if (__builtin_add_overflow(a, b, &r)) return std::nullopt;
    return r;
}

std::optional<Money> checked_sub(Money a, Money b) {
    Money r;
    if (__builtin_sub_overflow(a, b, &r)) return std::nullopt;
    return r;
}

std::optional<Money> checked_mul(Money a, Money b) {
    Money r;
    if (__builtin_mul_overflow(a, b, &r)) return std::nullopt;
    return r;
}

std::string shown_text(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Every byte but a continuation byte (10xxxxxx) starts a character.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        // Reached only at the start of a character beyond the limit, so a text of exactly
        // SHOWN_TEXT_LIMIT characters stays whole and the cut never splits one.
        if (characters == SHOWN_TEXT_LIMIT) return std::string(text.substr(0, i)) + "…";
        ++characters;
    }
    return std::string(text);
}

std::string read_shown_text(const json& obj, std::string_view key, std::string_view def) {
    const json* v = find_key(obj, key);
    if (v == nullptr) return shown_text(def);
    if (v->is_string()) return shown_text(v->get_ref<const std::string&>());  // no copy of the whole
    return shown_text(text_of(*v));
}

std::string money_text(Money amount) {
    // to_string brings the minus itself and zero has no sign: "+350 ₽", "0 ₽", "-200 ₽".
    std::string s = amount > 0 ? "+" : "";
    s += std::to_string(amount);
    s += " ₽";
    return s;
}

}  // namespace zirk
