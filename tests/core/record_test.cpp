/*
 * Pins how typed text and stored JSON values become numbers and texts that can be computed with or
 * shown. Typed text is parsed with clamping, and a separate range check tells whether the clamp
 * hid a larger amount. Stored values are read by key with a fallback, so a wrong type or a missing
 * key gives the default. Texts for display are cut by character count, whether they are passed
 * directly or looked up in a record.
 */
#include "core/record.h"

#include <gtest/gtest.h>

#include <limits>
#include <initializer_list>
#include <vector>

using namespace zirk;

// Digits are gathered across other characters up to the decimal point. A minus counts while the
// number is still zero: "0-7" is -7, "--7" cancels out to 7, and in "5-0" it comes too late and is
// ignored.
TEST(WholeNumberReading, TypedText) {
    // clang-format off
    struct Case { const char* text; Money want; } cases[] = {
        {"", 0}, {"150", 150}, {"1 500", 1500}, {"12abc3", 123}, {"-50", -50},
        {"5-0", 50}, {"--7", 7}, {"0-7", -7}, {"12.9", 12}, {".5", 0}, {"₽100", 100},
        // clang-format on
        {"99999999999999999999999", std::numeric_limits<Money>::max()},
        {"-99999999999999999999999", std::numeric_limits<Money>::min()},
        {"9223372036854775807", std::numeric_limits<Money>::max()},
        {"-9223372036854775808", std::numeric_limits<Money>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.text), c.want) << '"' << c.text << '"';
}

// The clamped value alone cannot tell 9223372036854775807 from 9223372036854775808, so callers
// need this check too. Leading zeros and the fraction do not count towards the range.
TEST(WholeNumberReading, TellsATypedAmountBeyondTheRange) {
    // clang-format off
    struct Case { const char* text; bool in_range; } cases[] = {
        {"", true}, {"1800", true}, {"-50", true},
        {"9223372036854775807", true}, {"00009223372036854775807.99", true}, {"-9223372036854775808", true},
        {"9223372036854775808", false}, {"-9223372036854775809", false}, {"99999999999999999999", false},
        // clang-format on
    };
    for (const auto& c : cases) EXPECT_EQ(typed_whole_in_range(c.text), c.in_range) << '"' << c.text << '"';
}

TEST(Readers, StoredNumbersAreTruncatedAndSaturated) {
    // Casting 1e300 to an integer is undefined, and 18446744073709551615 would wrap to -1 as a
    // signed value, so both must be saturated.
    json r = json::parse(R"({"a": -1.0, "b": 2.9, "c": -2.9, "d": 1e300, "e": -1e300,
                            "f": "12", "g": true, "h": null, "i": 18446744073709551615})");
    EXPECT_EQ(read_int(r, "a", 0), -1);
    EXPECT_EQ(read_int(r, "b", 0), 2);
    EXPECT_EQ(read_int(r, "c", 0), -2);
    EXPECT_EQ(read_int(r, "d", 0), std::numeric_limits<Money>::max());
    EXPECT_EQ(read_int(r, "e", 0), std::numeric_limits<Money>::min());
    // A default of 7 tells the fallback apart from a conversion, which would give 12, 1 or 0 for
    // these three.
    EXPECT_EQ(read_int(r, "f", 7), 7);
    EXPECT_EQ(read_int(r, "g", 7), 7);
    EXPECT_EQ(read_int(r, "h", 7), 7);
    EXPECT_EQ(read_int(r, "i", 0), std::numeric_limits<Money>::max());
    EXPECT_EQ(read_int(r, "missing", 4), 4);
    EXPECT_EQ(read_int(json::array(), "a", 4), 4);
    EXPECT_TRUE(read_array(r, "f").is_array());
    EXPECT_EQ(read_text(r, "f", "x"), "12");
    EXPECT_EQ(read_text(r, "missing", "zirk"), "zirk");
}

TEST(MoneyText, SignsAndRouble) {
    EXPECT_EQ(money_text(150), "+150 ₽");
    EXPECT_EQ(money_text(0), "0 ₽");
    EXPECT_EQ(money_text(-50), "-50 ₽");
}

// A name of a million characters from a damaged file is shown as its first 200 characters
// and "…", never cut inside a character, and a text up to the limit is shown whole.
TEST(ShownText, CutToTwoHundredCharactersAndAnEllipsis) {
    const auto repeat = [](const std::string& piece, int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        return s;
    };
    const struct {
        const char* what;
        std::string text;
        std::string shown;
    } cases[] = {
        {"empty", "", ""},
        {"a short name", "Иван", "Иван"},
        {"200 letters", repeat("Ж", 200), repeat("Ж", 200)},
        {"201 letters", repeat("Ж", 201), repeat("Ж", 200) + "…"},
        {"a million letters", repeat("Ж", 1000000), repeat("Ж", 200) + "…"},
        {"ASCII", repeat("ab", 150), repeat("ab", 100) + "…"},
        {"characters of four bytes", repeat("\U0001F3B1", 300), repeat("\U0001F3B1", 200) + "…"},
        {"mixed widths", repeat("aЖ€\U0001F3B1", 60), repeat("aЖ€\U0001F3B1", 50) + "…"},
        {"ellipses in the text", repeat("…", 201), repeat("…", 200) + "…"},
        {"a stray continuation byte first", "\x80" + repeat("x", 250), "\x80" + repeat("x", 200) + "…"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shown_text(c.text), c.shown) << c.what;
    }

    // The minimum is written as a subtraction because 9223372036854775808 does not fit a signed
    // literal.
    const json record = {{"name", repeat("Ж", 500)},
                         {"list", json::array({repeat("x", 300)})},
                         {"number", -9223372036854775807LL - 1},
                         {"short", "Пётр"}};
    EXPECT_EQ(read_shown_text(record, "name", ""), repeat("Ж", 200) + "…");
    // A value that is not a string is shown as its JSON text, so the bracket and the quote take
    // two of the 200 characters and leave 198.
    EXPECT_EQ(read_shown_text(record, "list", ""), "[\"" + repeat("x", 198) + "…");
    EXPECT_EQ(read_shown_text(record, "number", ""), "-9223372036854775808");
    EXPECT_EQ(read_shown_text(record, "short", ""), "Пётр");
    EXPECT_EQ(read_shown_text(record, "missing", repeat("y", 201)), repeat("y", 200) + "…");
    EXPECT_EQ(read_shown_text(json::array(), "name", "—"), "—");
}
