#include "core/record.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zirk;

TEST(WholeNumberReading, TypedText) {
    struct Case { const char* text; Money want; } cases[] = {
        {"", 0}, {"150", 150}, {"1 500", 1500}, {"12abc3", 123}, {"-50", -50},
        {"5-0", 50}, {"--7", 7}, {"0-7", -7}, {"12.9", 12}, {".5", 0}, {"₽100", 100},
        {"99999999999999999999999", std::numeric_limits<Money>::max()},
        {"-99999999999999999999999", std::numeric_limits<Money>::min()},
        {"9223372036854775807", std::numeric_limits<Money>::max()},
        {"-9223372036854775808", std::numeric_limits<Money>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_whole_number(c.text), c.want) << '"' << c.text << '"';
}

TEST(WholeNumberReading, TellsATypedAmountBeyondTheRange) {
    struct Case { const char* text; bool in_range; } cases[] = {
        {"", true}, {"1800", true}, {"-50", true},
        {"9223372036854775807", true}, {"00009223372036854775807.99", true}, {"-9223372036854775808", true},
        {"9223372036854775808", false}, {"-9223372036854775809", false}, {"99999999999999999999", false},
    };
    for (const auto& c : cases) EXPECT_EQ(typed_whole_in_range(c.text), c.in_range) << '"' << c.text << '"';
}

TEST(Readers, StoredNumbersAreTruncatedAndSaturated) {
    json r = json::parse(R"({"a": -1.0, "b": 2.9, "c": -2.9, "d": 1e300, "e": -1e300,
                            "f": "12", "g": true, "h": null, "i": 18446744073709551615})");
    EXPECT_EQ(read_int(r, "a", 0), -1);
    EXPECT_EQ(read_int(r, "b", 0), 2);
    EXPECT_EQ(read_int(r, "c", 0), -2);
    EXPECT_EQ(read_int(r, "d", 0), std::numeric_limits<Money>::max());
    EXPECT_EQ(read_int(r, "e", 0), std::numeric_limits<Money>::min());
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
