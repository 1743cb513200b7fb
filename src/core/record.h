#pragma once
// Defensive readers over the JSON record, the whole-number reading of typed text,
// checked money arithmetic and the money text. Every reader applies its default and
// never throws, whatever the record holds.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <cstddef>

#include <nlohmann/json.hpp>

namespace zirk {

using json = nlohmann::json;
using Money = std::int64_t;

inline constexpr const char* APP_DATA_ID = "ZIRK_DEDORA_LOCAL_V1";

// A stored value as a whole number: integers as they are, real numbers truncated toward
// zero and saturated at the signed 64-bit range (NaN gives the default); anything that is
// not a number (text, true/false, null, arrays, objects) gives the default.
Money to_whole(const json& value, Money def);

// obj[key] as a whole number (see to_whole); the default when obj is not an object or
// has no such key.
Money read_int(const json& obj, std::string_view key, Money def);

// A stored value taken as text: a text as it is; a number in decimal; true/false as
// "true"/"false"; null as ""; an array or object as its compact JSON text.
std::string text_of(const json& value);

// obj[key] taken as text (see text_of); the default when obj is not an object or has no
// such key.
std::string read_text(const json& obj, std::string_view key, std::string_view def);

// False when obj[key] is a number that read_int would have to saturate or cannot read
// (a real number beyond the signed 64-bit range or not finite, an unsigned one above
// its maximum). True for anything else, including a missing key or a non-number.
bool stored_whole_in_range(const json& obj, std::string_view key);

// obj[key] when it is a JSON array; otherwise a shared empty array.
const json& read_array(const json& obj, std::string_view key);

// obj[key] when it is a JSON object; otherwise a shared empty object.
const json& read_object(const json& obj, std::string_view key);

// obj[key] when it is true or false; the default otherwise (also for any other value).
bool read_bool(const json& obj, std::string_view key, bool def);

// The whole-number reading of text typed by a user: its ASCII digits are taken in order
// and every other character is skipped, reading stops at the first ".", a "-" met while
// the digits read so far amount to 0 flips the sign, and an empty text gives 0. The
// result saturates at the signed 64-bit range instead of wrapping around.
Money parse_whole_number(std::string_view text);

// False when parse_whole_number had to saturate: the typed amount lies beyond the signed
// 64-bit range, so the number read is not the one the user typed.
bool typed_whole_in_range(std::string_view text);

// Money arithmetic that never wraps around: no value when the result leaves the range.
std::optional<Money> checked_add(Money a, Money b);
std::optional<Money> checked_sub(Money a, Money b);
std::optional<Money> checked_mul(Money a, Money b);

// Texts read from a file are shown cut to this many characters (code points).
inline constexpr std::size_t SHOWN_TEXT_LIMIT = 200;

// A text from a file as a view shows it: unchanged when it holds at most SHOWN_TEXT_LIMIT
// characters, else its first SHOWN_TEXT_LIMIT characters followed by "…". Characters are
// counted as UTF-8 code points; a cut never falls inside one. The file keeps the whole text.
std::string shown_text(std::string_view text);

// obj[key] taken as text (see read_text) as a view shows it (see shown_text).
std::string read_shown_text(const json& obj, std::string_view key, std::string_view def);

// "+150 ₽", "0 ₽", "-50 ₽".
std::string money_text(Money amount);

}  // namespace zirk
