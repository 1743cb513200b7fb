// Size classes and scale functions of the window.
#include "ui/size_classes.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace zirk::ui {
namespace {

// Pins the window classes and the scale functions that depend on them, using plain width and
// height pairs. The four sample windows stand for the upright classes: tablet, compact phone,
// phone, and one that fits none of them. The tests first check the scaled values, then their
// floors and rounding, then the exact bounds where a window changes class. The last test checks
// that the game button heights survive being enlarged and scaled down again.
constexpr Viewport kTablet{600, 960};
constexpr Viewport kCompact{360, 780};
constexpr Viewport kPhone{412, 915};
// 540 / 960 = 0.5625 lies below the tablet ratio of 0.58, and 540 is wider than the phone limit of
// 520, so values pass through unscaled.
constexpr Viewport kNone{540, 960};

TEST(SizeClasses, WorkedValuesOfTheScaleFunctions) {
    struct Row {
        const char* call;
        int v;
        int tablet, compact, phone, none;
        // rh, rf and rg share this signature, which lets one loop check them all.
        int (*fn)(Viewport, int);
    };
    const Row rows[] = {
        // clang-format off
        {"rh", 58, 43, 50, 54, 58, rh}, {"rh", 48, 36, 41, 45, 48, rh}, {"rh", 42, 31, 36, 39, 42, rh},
        {"rh", 34, 28, 30, 32, 34, rh}, {"rf", 17, 15, 15, 16, 17, rf}, {"rf", 10, 9, 9, 10, 10, rf},
        {"rf", 9, 9, 9, 10, 9, rf},     {"rg", 9, 6, 6, 8, 9, rg},      {"rg", 8, 5, 6, 7, 8, rg},
        // clang-format on
        {"rh", 20, 28, 30, 32, 20, rh},
    };
    // The last row shows that a floor can raise a value above what was asked: rh of 20 gives 28,
    // 30 and 32, while the window without a class has no floor and keeps 20.
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.call) + "(" + std::to_string(r.v) + ")");
        EXPECT_EQ(r.fn(kTablet, r.v), r.tablet) << "tablet upright 600x960";
        EXPECT_EQ(r.fn(kCompact, r.v), r.compact) << "compact phone 360x780";
        EXPECT_EQ(r.fn(kPhone, r.v), r.phone) << "phone 412x915";
        EXPECT_EQ(r.fn(kNone, r.v), r.none) << "no class 540x960";
    }
}

TEST(SizeClasses, LowerBoundsOfHeightsStopAtTheDocumentedValues) {
    // The floor decides up to 37 (tablet), 34 (compact phone) and 33 (phone), the product above.
    EXPECT_EQ(rh(kTablet, 37), 28);
    EXPECT_EQ(rh(kTablet, 39), 29);
    EXPECT_EQ(rh(kCompact, 34), 30);
    EXPECT_EQ(rh(kCompact, 36), 31);
    EXPECT_EQ(rh(kPhone, 33), 32);
    EXPECT_EQ(rh(kPhone, 35), 33);
}

TEST(SizeClasses, HalvesRoundAwayFromZero) {
    // 0.7 * 5 = 3.5 -> 4 (before the floor); 0.85 * 10 = 8.5 -> 9; 0.86 * 25 = 21.5 -> 22.
    EXPECT_EQ(rg(kCompact, 5), 4);
    EXPECT_EQ(rg(kPhone, 10), 9);
    EXPECT_EQ(round_half_away(2.5), 3);
    // The negative half tells this rule from rounding halves up, which would give -2; the positive
    // one tells it from rounding to even, which would give 2.
    EXPECT_EQ(round_half_away(-2.5), -3);
    EXPECT_EQ(rh(Viewport{360, 780}, 25), 30);  // floor after rounding
}

TEST(SizeClasses, WindowTestsAtTheirEdges) {
    EXPECT_TRUE(compact_phone({390, 800}));
    EXPECT_FALSE(compact_phone({391, 800}));
    EXPECT_TRUE(phone_layout({391, 800}));
    EXPECT_TRUE(phone_layout({520, 900}));
    // 521 / 900 is still below 0.58, so the width limit alone turns this window away, not the
    // tablet test.
    EXPECT_FALSE(phone_layout({521, 900}));
    EXPECT_TRUE(short_layout({400, 820}));
    EXPECT_FALSE(short_layout({400, 821}));

    EXPECT_FALSE(is_landscape({800, 800})) << "a square window is upright";
    EXPECT_TRUE(tablet_portrait({800, 800}));
    EXPECT_EQ(rh({800, 800}, 58), 43);

    EXPECT_TRUE(device_is_tablet({580, 1000})) << "ratio exactly 0.58 is a tablet";
    EXPECT_FALSE(device_is_tablet({579, 1000}));

    // A small upright window with tablet proportions is a tablet first, not a compact phone.
    EXPECT_TRUE(tablet_portrait({380, 560}));
    // 380 is within the compact phone width, but 380 / 560 is about 0.68. The result 43 is the
    // tablet value; the compact scale would give 50.
    EXPECT_EQ(rh({380, 560}, 58), 43);

    EXPECT_TRUE(landscape_compact({1900, 1000}));
    // The landscape tablet range ends just below 1.72 and the compact one includes 1.9. Between
    // them, as at 960 / 540 = 1.78, neither applies.
    EXPECT_FALSE(landscape_tablet({1720, 1000}));
    EXPECT_TRUE(landscape_tablet({1719, 1000}));
    EXPECT_TRUE(landscape_compact({915, 412}));
    EXPECT_TRUE(landscape_tablet({960, 600}));
    EXPECT_FALSE(landscape_compact({960, 540}));
    EXPECT_FALSE(landscape_tablet({960, 540}));

    // Degenerate windows.
    EXPECT_FALSE(device_is_tablet({0, 500}));
    EXPECT_FALSE(device_is_tablet({500, 0}));
    // A zero height must not be divided by: the aspect falls back to 1.0. That is below 1.72, so
    // the window, wider than high, counts as landscape tablet although device_is_tablet refuses
    // it.
    EXPECT_DOUBLE_EQ(landscape_aspect({500, 0}), 1.0);
    EXPECT_TRUE(is_landscape({500, 0}));
    EXPECT_TRUE(landscape_tablet({500, 0}));
}

TEST(SizeClasses, GameActionHeightsComeBackExactlyThroughTheButtonScale) {
    // 98 / 0.86 is about 113.95, rounded to 114, and 114 * 0.86 = 98.04 comes back as 98.
    EXPECT_EQ(game_action_h(kCompact, 98), 114);
    EXPECT_EQ(rh(kCompact, 114), 98);
    EXPECT_EQ(game_secondary_h(kPhone, 39), 42);
    EXPECT_EQ(rh(kPhone, 42), 39);
    EXPECT_EQ(game_action_h(kNone, 90), 90);
    // The heights the phone portrait game layout asks for.
    for (int d : {98, 90, 80, 72, 66, 60, 56, 52, 48, 46, 44, 42, 39}) {
        EXPECT_EQ(rh(kCompact, game_action_h(kCompact, d)), d) << "compact phone, d = " << d;
        EXPECT_EQ(rh(kPhone, game_action_h(kPhone, d)), d) << "phone, d = " << d;
    }
}

}  // namespace
}  // namespace zirk::ui
