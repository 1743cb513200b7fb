/*
 * Pins down how JSON records become file text and how such text is read back. The first tests
 * build a record or parse a text, pass it to to_file_text and compare the complete string, so
 * layout, key order and number form are all part of the contract. The later ones turn to input:
 * parse_file_text has to refuse excessive nesting by returning no value, and scan_json_array is
 * run beside it over a table of texts, with the parser as the reference for the scanner's answer.
 */
#include "storage/json_text.h"

#include <string>

#include <gtest/gtest.h>

namespace zirk {
namespace {

TEST(FileText, WritesIndentedSortedUnescapedWholeNumbers) {
    // Keys given out of order; Cyrillic and ₽ must stay readable; money stays whole, the
    // Unix timestamp stays a real number.
    json record = {
        {"status", "running"},
        {"players", json::array({{{"name", "Ёжик"}, {"balance", -150}}, {{"name", "Пётр"}, {"balance", 150}}})},
        {"bank", 0},
        {"history", json::array({{{"timestamp", 1714589400.25}, {"text", "Пётр: ПЛЮС +150 ₽"}}})},
        {"color_balls", json::array()},
        {"before", json::object()},
        {"direction", -1},
        {"ok", true},
    };
    // The line breaks and two-space indents inside this raw string are compared too, so
    // reindenting it with the surrounding code would fail the test. There is no newline after the
    // closing brace.
    const std::string expected = R"({
  "bank": 0,
  "before": {},
  "color_balls": [],
  "direction": -1,
  "history": [
    {
      "text": "Пётр: ПЛЮС +150 ₽",
      "timestamp": 1714589400.25
    }
  ],
  "ok": true,
  "players": [
    {
      "balance": -150,
      "name": "Ёжик"
    },
    {
      "balance": 150,
      "name": "Пётр"
    }
  ],
  "status": "running"
})";
    EXPECT_EQ(to_file_text(record), expected);
}

TEST(FileText, NumbersReadBackKeepTheirKind) {
    // A record read back and written again must not turn 100 into 100.0.
    const auto value = parse_file_text(R"({"ball_cost": 100, "timestamp": 1714589400.0, "big": 18446744073709551615})");
    ASSERT_TRUE(value.has_value());
    // The big value is 2^64 - 1, which fits an unsigned 64-bit integer but neither a signed one
    // nor a double exactly, so a detour through either would change its digits.
    EXPECT_EQ(to_file_text(*value),
              "{\n  \"ball_cost\": 100,\n  \"big\": 18446744073709551615,\n  \"timestamp\": 1714589400.0\n}");
}

TEST(FileText, InvalidUtf8InARecordIsReplacedNotThrown) {
    json record = {{"name", std::string("Ива\xff\xfe")}};
    // Each bad byte gets its own U+FFFD, written EF BF BD: two bytes in, two replacement
    // characters out, with the valid Cyrillic before them untouched.
    EXPECT_EQ(to_file_text(record), "{\n  \"name\": \"Ива\xEF\xBF\xBD\xEF\xBF\xBD\"\n}");
}

TEST(ParseFileText, RefusesNestingBeyondTheLimitWithoutCrashing) {
    // The innermost array is empty: nested(3) gives [[[]]].
    const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    // The limit is inclusive: exactly MAX_JSON_DEPTH levels are read, and one more is refused.
    EXPECT_TRUE(parse_file_text(nested(MAX_JSON_DEPTH)).has_value());
    EXPECT_FALSE(parse_file_text(nested(MAX_JSON_DEPTH + 1)).has_value());
    EXPECT_FALSE(parse_file_text(nested(100000)).has_value());
    EXPECT_FALSE(parse_file_text(std::string(100000, '{')).has_value());
    // Brackets inside texts are not nesting.
    EXPECT_TRUE(parse_file_text("[\"" + std::string(100000, '[') + "\\\"\"]").has_value());
}

// The archive is extended by scanning its text rather than parsing it, so the scanner must
// accept exactly what the parser accepts: otherwise a readable archive would be set aside,
// or a game appended to one the completed-games screen cannot show.
TEST(ScanJsonArray, AgreesWithTheParser) {
    const std::string deep_ok = std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']');
    const std::string deep_bad = std::string(MAX_JSON_DEPTH + 1, '[') + std::string(MAX_JSON_DEPTH + 1, ']');
    // 400 nines exceed the largest double, about 1.8e308, so the table expects refusal; long_small
    // is 1e-401, which underflows towards zero and is still accepted.
    const std::string long_int = "[" + std::string(400, '9') + "]";
    const std::string long_small = "[0." + std::string(400, '0') + "1]";
    const struct {
        // Held as std::string because some rows contain a NUL byte: as a C string, the four-byte
        // "[1]\0" would shrink to the valid "[1]".
        std::string text;
        // Zero serves both an empty array and a refused text; the parser's verdict tells them
        // apart.
        std::size_t elements;  // when it is an array
    } cases[] = {
        // clang-format off
        {"[]", 0}, {" [ ] ", 0}, {"[\n]", 0}, {"\xEF\xBB\xBF[1]", 1}, {"\xEF\xBB[1]", 0}, {"[1]\xEF\xBB\xBF", 0},
        {"[1,2,3]", 3}, {"[[1,2],[3]]", 2}, {"[{}]", 1}, {"[{ }, [ ]]", 2}, {"[{\"a\":[1,{\"b\":null}]}]", 1},
        {"[1,]", 0}, {"[,1]", 0}, {"[,]", 0}, {"[1 2]", 0}, {"[1]]", 0}, {"[[1]", 0}, {"[", 0}, {"]", 0},
        {"{}", 0}, {"1", 0}, {"\"[]\"", 0}, {"", 0}, {"   ", 0}, {"null", 0},
        {"[{\"a\"}]", 0}, {"[{\"a\":}]", 0}, {"[{\"a\":1,}]", 0}, {"[{1:2}]", 0}, {"[{\"a\" 1}]", 0},
        {"[true,false,null]", 3}, {"[tru]", 0}, {"[truex]", 0}, {"[nul]", 0}, {"[True]", 0},
        {"[0]", 1}, {"[-0]", 1}, {"[01]", 0}, {"[-]", 0}, {"[1.]", 0}, {"[.5]", 0}, {"[1e]", 0}, {"[1e+]", 0},
        {"[1.5e-3]", 1}, {"[1E+10]", 1}, {"[+1]", 0}, {"[0x10]", 0}, {"[1e308]", 1}, {"[1e309]", 0},
        {"[-1e309]", 0}, {"[1e-400]", 1}, {"[1.7976931348623157e308]", 1}, {"[1.8e308]", 0},
        {"[1e999999999999999999999]", 0}, {"[0e999999999999]", 1}, {long_int, 0}, {long_small, 1},
        {"[\"\"]", 1}, {"[\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\"]", 1}, {"[\"\\x\"]", 0}, {"[\"\\u00e9\"]", 1},
        {"[\"\\u00g9\"]", 0}, {"[\"\\ud83d\\ude00\"]", 1}, {"[\"\\ud83d\"]", 0}, {"[\"\\ude00\"]", 0},
        {"[\"\\ud83d\\u0041\"]", 0}, {"[\"tab\there\"]", 0}, {std::string("[\"a\0b\"]", 7), 0},
        {std::string("[1]\0", 4), 0}, {"[\"\x7F\"]", 1}, {"[\"Пётр ₽ 😀\"]", 1}, {"[\"\xC0\xAF\"]", 0},
        {"[\"\xE0\x80\xAF\"]", 0}, {"[\"\xED\xA0\x80\"]", 0}, {"[\"\xF4\x90\x80\x80\"]", 0},
        {"[\"\xF0\x8F\xBF\xBF\"]", 0}, {"[\"\xF0\x90\x80\x80\"]", 1}, {"[\"\xFF\"]", 0}, {"[\"\xD0\"]", 0},
        {"[\"unterminated]", 0}, {"[1] x", 0}, {"[1]\r\n\t ", 1}, {"[/*c*/1]", 0},
        {deep_ok, 1}, {deep_bad, 0},
        // clang-format on
    };
    for (const auto& c : cases) {
        const auto parsed = parse_file_text(c.text);
        // Texts such as {} or 1 parse well but are not arrays, so a parsed value alone is not
        // enough.
        const bool parser_says_array = parsed.has_value() && parsed->is_array();
        const JsonArrayShape shape = scan_json_array(c.text);
        EXPECT_EQ(shape.is_array, parser_says_array) << "text: " << c.text;
        if (parser_says_array) {
            EXPECT_EQ(shape.elements, parsed->size()) << "text: " << c.text;
            // Checking against the table as well catches parser and scanner sharing the same wrong
            // count.
            EXPECT_EQ(shape.elements, c.elements) << "text: " << c.text;
            // The offset counts bytes from the start of the text, including whatever is skipped: 1
            // for " [ ] ", 3 after a byte order mark.
            EXPECT_EQ(c.text[shape.open_bracket], '[') << "text: " << c.text;
        } else {
            EXPECT_EQ(c.elements, 0u) << "the table expects an array for: " << c.text;
        }
    }
}

}  // namespace
}  // namespace zirk
