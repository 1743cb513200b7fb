// Lines that the game layouts draw closer than touching really overlap by that much: the
// caption over the current player's name, the name over the balance, and the landscape mode
// title over its subtitle (a box layout would quietly put its default gap between them).
#include "screens/game_layout_probe.h"

#include <initializer_list>
#include <vector>

namespace zirk::testing {
namespace {

class GameStackedLinesTest : public ControllerTest {
public:
    // Pixels from the bottom of `upper` to the top of `lower` (0 when they touch, negative
    // when `lower` starts that many rows inside `upper`).
    int gap_between(const char* upper, const char* lower) {
        QWidget* a = by_name(QString::fromLatin1(upper));
        QWidget* b = by_name(QString::fromLatin1(lower));
        EXPECT_NE(a, nullptr) << "no " << upper;
        EXPECT_NE(b, nullptr) << "no " << lower;
        if (a == nullptr || b == nullptr) return 1000;
        EXPECT_GT(a->height(), 0);
        const int a_bottom = a->mapTo(&c(), QPoint(0, a->height())).y();  // first row below it
        const int b_top = b->mapTo(&c(), QPoint(0, 0)).y();
        return b_top - a_bottom;
    }
};

TEST_F(GameStackedLinesTest, StackedLinesOverlapByTheAmountEachLayoutAsksFor) {
    struct Pair {
        const char* upper;
        const char* lower;
        int gap;
    };
    struct Case {
        int w, h;
        const char* layout;
        std::vector<Pair> pairs;
    };
    const Case cases[] = {
        {412, 915, "phone portrait", {{"CurrentPlayerCaption", "CurrentPlayerName", -1}, {"CurrentPlayerName", "CurrentPlayerBalance", -1}}},
        {600, 960, "tablet portrait", {{"CurrentPlayerCaption", "CurrentPlayerName", -2}}},
        {800, 450, "phone landscape", {{"CurrentPlayerCaption", "CurrentPlayerName", -2}, {"GameActionTitle", "GameActionSubtitle", -3}}},
        {915, 412, "phone landscape compact", {{"CurrentPlayerCaption", "CurrentPlayerName", -2}, {"GameActionTitle", "GameActionSubtitle", -3}}},
        {960, 600, "tablet landscape", {{"CurrentPlayerCaption", "CurrentPlayerName", -2}}},
    };
    for (const Case& k : cases) {
        for (const char* mode : {"zirk", "kolhoz"}) {
            SCOPED_TRACE(std::to_string(k.w) + "x" + std::to_string(k.h) + ", " + mode);
            open_stored_game(*this, new_game(mode, first_names(3)), k.w, k.h);
            ASSERT_EQ(shown_game_layout(*this), k.layout);
            for (const Pair& p : k.pairs) {
                EXPECT_EQ(gap_between(p.upper, p.lower), p.gap)
                    << p.lower << " should start " << -p.gap << " px inside " << p.upper
                    << ": the lines of the card stand apart instead of sitting tight together";
            }
        }
    }
}

}  // namespace
}  // namespace zirk::testing
