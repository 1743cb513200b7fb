#pragma once
// The JSON text of the data files: how a record is written, and how a file's text is read
// back without ever crashing, throwing or running out of stack.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zirk {

// The length of the well-formed UTF-8 sequence at `p` (by the JSON reader's strict ranges:
// no overlong forms, no surrogates, nothing past U+10FFFF), or 0 when the bytes there are
// not one or it runs past `end`.
std::size_t utf8_length(const unsigned char* p, const unsigned char* end);

using json = nlohmann::json;

// Deeper nesting than this is refused on reading: no record of the app comes near it, and
// the recursive copy, comparison and writing of a value need stack in proportion to it.
inline constexpr int MAX_JSON_DEPTH = 512;

// The text a data file holds for `value`: UTF-8 with non-ASCII characters as they are
// (Cyrillic is not escaped), two-space indentation, keys ascending, whole numbers as whole
// numbers, no line break at the end. Invalid UTF-8 inside a text is replaced by U+FFFD
// rather than failing. Empty when even that fails (out of memory).
std::string to_file_text(const json& value);

// The value a file's text holds, or nothing when it is not JSON (a NUL byte anywhere
// makes it not JSON), nests deeper than
// MAX_JSON_DEPTH, or cannot be held in memory. Numbers are kept as the text wrote them:
// integers as integers, reals as reals. Never throws.
std::optional<json> parse_file_text(std::string_view text);

// How deep the containers of a text nest, counting brackets outside texts. A cheap guard
// run before parsing; it does not check that the text is JSON.
int nesting_depth(std::string_view text);

// What a scan of a text without building any value found.
struct JsonArrayShape {
    bool is_array = false;         // the whole text is one JSON array that parse_file_text accepts
    std::size_t elements = 0;      // how many top-level entries it has
    std::size_t open_bracket = 0;  // offset of its opening "["
};

// Checks that `text` is exactly what parse_file_text would accept as an array (same
// grammar, UTF-8 and number rules, the same depth limit), a good deal faster than parsing
// it, so that an entry can be put in front of a large archive without reading every
// archived game into memory.
JsonArrayShape scan_json_array(std::string_view text);

// Whether `text` is exactly one JSON value (spaces around it allowed) that parse_file_text
// would accept, by the same rules as scan_json_array, without building it.
bool scan_json_value(std::string_view text);

}  // namespace zirk
