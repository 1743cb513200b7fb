// The game screen on an upright phone, measured on the widgets: the sizes by number of
// players, the controls at the bottom or right after the direction line when the content
// scrolls, the scroll decision, the gap, the watermark, fonts and clicks.
#include "screens/game_test_support.h"

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>

namespace zirk::testing {
namespace {

class GamePhonePortraitTest : public ControllerTest {
protected:
    // The first call in a test starts the app, later calls only resize it, so one test can walk
    // through many windows. The resize comes before the game is shown because the layout and the
    // scroll decision depend on the window size.
    void show(const json& record, int w, int h) {
        if (!controller)
            start(w, h);
        else
            resize(w, h);
        c()._show_game(record);
        pump();
        ASSERT_EQ(c().current_view(), "game");
    }

    // Places the widget in the coordinates of the whole window, so its edges can be compared with
    // the window's width and height however deeply it is nested. A null widget fails the test and
    // yields an empty rectangle, so the caller can go on.
    QRect geo(QWidget* w) {
        EXPECT_NE(w, nullptr);
        if (w == nullptr) return {};
        return QRect(w->mapTo(&c(), QPoint(0, 0)), w->size());
    }

    QList<QWidget*> named(const QString& name) { return all_named(name); }
};

// The second line holds heights in pixels, the third line font sizes in pixels.
struct SizeRow {
    int players;
    int card, row, action, next, secondary;
    int name_font, balance_font, roster_font;
};

// Card, buttons and fonts are the same for two and three players and step down at four, while the
// roster row shrinks with each player added. The rows together still grow, 128, 168, 180 and 200
// pixels for two to five players, which is why larger games are the ones that scroll.
constexpr SizeRow SIZE_TABLE[] = {
    {2, 118, 64, 98, 62, 52, 34, 24, 15},
    {3, 118, 56, 98, 62, 52, 34, 24, 15},
    {4, 106, 45, 90, 58, 50, 30, 22, 14},
    {5, 102, 40, 90, 58, 50, 30, 22, 14},
};

// min_players_to_scroll is the smallest game that scrolls in this window; bottom_margin is the
// space left under the last row of controls when nothing scrolls.
struct Window {
    int w, h;
    int bottom_margin;
    int min_players_to_scroll;
};

constexpr Window WINDOWS[] = {{412, 915, 8, 5}, {360, 780, 6, 4}};

TEST_F(GamePhonePortraitTest, SizesFollowTheNumberOfPlayersOnBothPhones) {
    for (const Window& win : WINDOWS) {
        for (const SizeRow& s : SIZE_TABLE) {
            const std::string where = std::to_string(s.players) + " players on " + std::to_string(win.w) + "x" +
                                      std::to_string(win.h);
            SCOPED_TRACE(where);
            show(new_game("zirk", first_names(static_cast<std::size_t>(s.players))), win.w, win.h);

            EXPECT_EQ(geo(by_name(QStringLiteral("CurrentPlayerCard"))).height(), s.card);
            EXPECT_EQ(by_name(QStringLiteral("CurrentPlayerName"))->font().pixelSize(), s.name_font);
            EXPECT_EQ(by_name(QStringLiteral("CurrentPlayerBalance"))->font().pixelSize(), s.balance_font);
            const QList<QWidget*> rows = named(QStringLiteral("RosterRow"));
            ASSERT_EQ(rows.size(), s.players);
            for (QWidget* row : rows) EXPECT_EQ(row->height(), s.row) << "roster row";
            EXPECT_EQ(by_name(QStringLiteral("RosterName"))->font().pixelSize(), s.roster_font);
            // The metrics row has no column in the table, but it changes at the same point as the
            // card, between three and four players.
            EXPECT_EQ(geo(by_name(QStringLiteral("GameMetrics"))).height(), s.players <= 3 ? 54 : 50);

            for (const char* key : {"zirk", "plus", "penalty"}) {
                EXPECT_EQ(game_control(*this, key)->height(), s.action) << key;
                EXPECT_EQ(game_control(*this, key)->font().pixelSize(), 16) << key;
            }
            EXPECT_EQ(game_control(*this, "next")->height(), s.next);
            EXPECT_EQ(game_control(*this, "next")->font().pixelSize(), 18);
            EXPECT_EQ(game_control(*this, "next")->width(), geo(by_name(QStringLiteral("GameActionRow"))).width());
            for (const char* key : {"reverse", "undo"}) {
                EXPECT_EQ(game_control(*this, key)->height(), s.secondary) << key;
                EXPECT_EQ(game_control(*this, key)->font().pixelSize(), 12) << key;
            }
            for (const char* key : {"log", "finish"}) {
                EXPECT_EQ(game_control(*this, key)->height(), 39) << key;
                EXPECT_EQ(game_control(*this, key)->font().pixelSize(), 11) << key;
            }
            // Equal shares of each row.
            EXPECT_LE(std::abs(game_control(*this, "zirk")->width() - game_control(*this, "penalty")->width()), 1);
            // The width of a row need not divide evenly among its buttons, so shares may differ by
            // one pixel.
            EXPECT_LE(std::abs(game_control(*this, "reverse")->width() - game_control(*this, "undo")->width()), 1);

            // Four players show the difference between the phones: 4 >= 5 is false on 412x915, so
            // the screen stands still, while 4 >= 4 is true on 360x780, so it scrolls.
            const bool scrolls = s.players >= win.min_players_to_scroll;
            EXPECT_EQ(c().current_scroll() != nullptr, scrolls);
            QWidget* spacer = by_name(QStringLiteral("GameZoneSpacer"));
            QWidget* service = by_name(QStringLiteral("GameServiceRow"));
            if (scrolls) {
                EXPECT_EQ(spacer->height(), 2) << "the controls follow the direction line at once";
            } else {
                // Without scrolling the spacer takes up the height left over, and that is what
                // pushes the controls down to the bottom.
                EXPECT_GT(spacer->height(), 2);
                // QRect::bottom() is the last row of pixels inside the rectangle, so one is added
                // to get the edge. The edge must lie at 907 on 412x915 and at 774 on 360x780.
                EXPECT_EQ(geo(service).bottom() + 1, win.h - win.bottom_margin)
                    << "the control block stands at the bottom of the window";
            }
            // The faint logo is seen only where nothing scrolls.
            QWidget* watermark = by_name(QStringLiteral("GameWatermark"), false);
            ASSERT_NE(watermark, nullptr);
            // Being visible is not enough, the logo must also have an area to be seen. The widget
            // itself is expected to exist in both cases.
            EXPECT_EQ(!watermark->size().isEmpty() && watermark->isVisible(), !scrolls);
        }
    }
}

struct ScrollCase {
    int w, h, players;
    bool scrolls;
    int gap;
};

TEST_F(GamePhonePortraitTest, OnlyTallContentOnAnUprightPhoneScrolls) {
    // The first two cases differ by one pixel of height and pin both limits at once: at 820 four
    // players scroll with a gap of 7, at 821 they stand still with a gap of 8. The last three
    // windows are not upright phones, so even five players do not scroll there and the gap is 4.
    const ScrollCase cases[] = {
        {412, 820, 4, true, 7},
        {412, 821, 4, false, 8},
        {412, 915, 3, false, 8},
        // three players do not fit 640: the column scrolls rather than cut off the last controls
        {360, 640, 3, true, 7},
        {412, 915, 5, true, 8},
        {412, 800, 2, false, 7},
        {600, 960, 5, false, 4},
        {915, 412, 5, false, 4},
        {960, 600, 5, false, 4},
    };
    for (const ScrollCase& sc : cases) {
        SCOPED_TRACE(std::to_string(sc.players) + " players on " + std::to_string(sc.w) + "x" + std::to_string(sc.h));
        show(new_game("zirk", first_names(static_cast<std::size_t>(sc.players))), sc.w, sc.h);
        EXPECT_EQ(c().current_scroll() != nullptr, sc.scrolls);
        // The screen is checked first because the next line reads its spacing through the pointer.
        ASSERT_FALSE(c().scaffold().screen().isNull());
        EXPECT_EQ(c().scaffold().screen()->spacing(), sc.gap);
    }
}

TEST_F(GamePhonePortraitTest, MetricsAndFontsFollowTheMode) {
    json zirk = new_game("zirk", first_names(3), 150);
    zirk["bank"] = 300;
    zirk["players"][0]["balance"] = -300;
    show(zirk, 412, 915);
    EXPECT_NE(label(QStringLiteral("БАНК ШТРАФОВ")), nullptr);
    // Labels are looked up by their text, so finding one already proves the figure and its format.
    // This check is fatal since the lines below use the label, and on failure it prints all texts
    // on the screen.
    ASSERT_NE(label(QStringLiteral("+300 ₽")), nullptr) << texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(static_cast<ui::KitLabel*>(label(QStringLiteral("+300 ₽")))->color(), ui::RED) << "the bank is red";
    EXPECT_EQ(label(QStringLiteral("+300 ₽"))->font().pixelSize(), 15);
    EXPECT_NE(label(QStringLiteral("ШАР / ЗИРК")), nullptr);
    EXPECT_EQ(label(QStringLiteral("150 / 300"))->font().pixelSize(), 14);
    EXPECT_EQ(label(QStringLiteral("ШАР / ЗИРК"))->font().pixelSize(), 8);
    EXPECT_NE(label(QStringLiteral("ХОД: ПО ЧАСОВОЙ")), nullptr);
    EXPECT_EQ(game_control(*this, "plus")->kind(), ui::ButtonKind::Primary);

    json kolhoz = new_game("kolhoz", first_names(3), 120, {{0, 200}, {3, 250}});
    kolhoz["direction"] = -1;
    // Shown in the same window straight after the ZIRK game, so the missing penalty bank below
    // also tells that the earlier screen's labels are gone.
    show(kolhoz, 412, 915);
    EXPECT_EQ(label(QStringLiteral("БАНК ШТРАФОВ")), nullptr);
    ASSERT_NE(label(QStringLiteral("+120 ₽")), nullptr);
    EXPECT_EQ(static_cast<ui::KitLabel*>(label(QStringLiteral("+120 ₽")))->color(), ui::GREEN);
    EXPECT_NE(label(QStringLiteral("БЕЛЫЙ")), nullptr);
    EXPECT_NE(label(QStringLiteral("СПИСЫВАЕТСЯ С")), nullptr);
    // With direction -1 the first player takes from the second.
    auto* target = by_name(QStringLiteral("GameMetricRight"))->findChildren<ui::KitLabel*>().last();
    EXPECT_EQ(target->text(), QStringLiteral("Борис"));
    EXPECT_EQ(target->color(), ui::GOLD);
    EXPECT_NE(label(QStringLiteral("ХОД: ПРОТИВ ЧАСОВОЙ")), nullptr);
    EXPECT_EQ(game_control(*this, "zirk"), nullptr) << "no ZIRK pot in KOLHOZ";
    EXPECT_EQ(game_control(*this, "plus")->kind(), ui::ButtonKind::Kolhoz);
    EXPECT_EQ(game_control(*this, "plus")->font().pixelSize(), 16);
    // The penalty button has a smaller font here than in ZIRK, 14 against 16, while the plus
    // button keeps its 16. The height of 98 below is the one the size table gives for three
    // players.
    EXPECT_EQ(game_control(*this, "penalty")->font().pixelSize(), 14);
    EXPECT_EQ(by_name(QStringLiteral("MultiColorButton"))->height(), 98);
}

TEST_F(GamePhonePortraitTest, OnlyTheQuietButtonsClick) {
    struct ClickCase {
        const char* key;
        bool clicks;
    };
    // The four buttons of the game's main moves must not begin with the "ui" sound; the secondary
    // and service buttons must.
    const ClickCase cases[] = {{"zirk", false}, {"plus", false}, {"penalty", false}, {"next", false}, {"reverse", true}, {"undo", true}, {"log", true}, {"finish", true}};
    const json record = new_game("zirk", first_names(3));
    for (const ClickCase& cc : cases) {
        SCOPED_TRACE(cc.key);
        // The game is shown afresh for each button, so whatever one click changes or opens does
        // not reach the next case.
        show(record, 412, 915);
        // Cleared after the screen is built and right before the click, so only sounds caused by
        // the click are counted.
        sound.plays.clear();
        click(game_control(*this, cc.key));
        const auto sounds = take_sounds(*this);
        // Only the first sound is compared. A main button may play something else or stay silent,
        // and both count as no click.
        EXPECT_EQ(!sounds.empty() && sounds.front() == "ui", cc.clicks);
    }
}

TEST_F(GamePhonePortraitTest, LongNamesNeverWidenTheScreenPastTheWindow) {
    // 47 characters (wraps by the label rule), 30 characters (one line by the rule, but far
    // wider than a phone at the card's font), one long word.
    const std::vector<std::string> names = {"Александр Константинович Преображенский-Старший",
                                            "Константин Константинопольский", "Достопримечательностьвич"};
    for (const Window& win : WINDOWS) {
        // Each name takes its turn as the current player, since the card shows only that one, in
        // the largest font.
        for (int current = 0; current < 3; ++current) {
            SCOPED_TRACE(names[static_cast<std::size_t>(current)] + " on " + std::to_string(win.w));
            json record = new_game("kolhoz", names, 100, {{0, 200}, {1, 300}});
            record["current_index"] = current;
            show(record, win.w, win.h);
            // The width inside the screen margins (less the scroll bar when a wrapped name made
            // the column scroll).
            const int margins_inner = win.w - 2 * (win.w <= 390 ? 7 : 10);
            // Read from the column and not computed, because a scroll bar may take some of the
            // width. The card, the action row and the roster rows must then fill exactly this
            // width, so a long name can neither widen nor narrow them.
            const int inner = by_name(QStringLiteral("ContentColumn"))->width();
            EXPECT_LE(inner, margins_inner);
            EXPECT_EQ(geo(by_name(QStringLiteral("CurrentPlayerCard"))).width(), inner);
            EXPECT_EQ(geo(by_name(QStringLiteral("GameActionRow"))).width(), inner);
            for (QWidget* row : named(QStringLiteral("RosterRow"))) EXPECT_EQ(row->width(), inner);
            EXPECT_LE(geo(game_control(*this, "penalty")).right(), win.w) << "ШТРАФ is off the screen";
            EXPECT_LE(geo(game_control(*this, "finish")).right(), win.w) << "ЗАВЕРШИТЬ ИГРУ is off the screen";
            for (QWidget* balance : named(QStringLiteral("RosterBalance"))) EXPECT_LT(geo(balance).right(), win.w);
        }
    }
    // 118 is the card's height for two players in the size table, so anything above it comes from
    // the wrapped name.
    show(new_game("zirk", {names[0], "Борис"}), 412, 915);
    EXPECT_GT(by_name(QStringLiteral("CurrentPlayerCard"))->height(), 118) << "the card grows for the wrapped name";
}

// A column that would not fit the window (a small phone, or a current player's name wrapped
// onto several lines) scrolls rather than losing its last controls below the window's edge,
// and in a scrolling column a wrapped name never squeezes the rows under their height.
TEST_F(GamePhonePortraitTest, AColumnTallerThanTheWindowScrollsAndKeepsEveryRowWhole) {
    struct FitCase {
        const char* name;
        int w, h;
        std::size_t players;
        bool long_name;
        bool scrolls;
    };
    // The two cases at 360x740 differ only in the name, so the wrapped name alone tips the column
    // into scrolling. At 412x915 three players have height to spare and the same name causes no
    // scrolling, while five players scroll there even with short names.
    const FitCase cases[] = {
        {"small phone, 2 players", 360, 640, 2, false, true},
        {"small phone, 3 players", 360, 640, 3, false, true},
        {"360 x 740, 3 players, three-line name", 360, 740, 3, true, true},
        {"360 x 740, 3 players", 360, 740, 3, false, false},
        {"360 x 780, 3 players", 360, 780, 3, false, false},
        {"412 x 915, 3 players, three-line name", 412, 915, 3, true, false},
        {"412 x 915, 5 players, two-line name", 412, 915, 5, true, true},
        {"360 x 780, 5 players, long name", 360, 780, 5, true, true},
    };
    // The first build, given up for the scrolling one, must never turn up as a window of its own.
    class StrayWindows : public QObject {
    public:
        int shown = 0;
        QWidget* stage = nullptr;
        // Installed on the application, the filter sees the events of every object, so it first
        // makes sure the object is a widget before casting it. It counts top-level widgets other
        // than the app's own window, and returns false so that each event still reaches its
        // target.
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Show && o->isWidgetType() && o != stage && static_cast<QWidget*>(o)->isWindow())
                ++shown;
            return false;
        }
    } stray;
    // The app has to be running before its window can be noted as the stage, and starting it
    // before the filter is installed keeps the start itself out of the count. After this, show()
    // only resizes.
    if (!controller) start(cases[0].w, cases[0].h);
    stray.stage = &c();
    // No removal is needed at the end: Qt drops an event filter when the filter object is
    // destroyed, and this one lives only as long as the test body.
    QApplication::instance()->installEventFilter(&stray);
    for (const FitCase& fc : cases) {
        SCOPED_TRACE(fc.name);
        std::vector<std::string> names = first_names(fc.players);
        if (fc.long_name) names[0] = "Константин Константинопольский";
        // Reset right before show(), so the count covers the building of this one screen.
        stray.shown = 0;
        show(new_game("zirk", names), fc.w, fc.h);
        EXPECT_EQ(stray.shown, 0) << "a window of its own was shown besides the app's";
        EXPECT_EQ(!c().current_scroll().isNull(), fc.scrolls);
        QWidget* column = by_name(QStringLiteral("ContentColumn"));
        ASSERT_NE(column, nullptr);
        // Every control lies inside the column (reachable, by scrolling when it scrolls) ...
        QWidget* finish = game_control(*this, "finish");
        ASSERT_NE(finish, nullptr);
        // Measured within the column, since in a scrolling game the button may rightly lie below
        // the window's edge. The point at the button's full height is its lower edge, and it must
        // not pass the column's own height.
        EXPECT_LE(finish->mapTo(column, QPoint(0, finish->height())).y(), column->height())
            << "ЗАВЕРШИТЬ ИГРУ is cut off below the window";
        if (!fc.scrolls) {
            // Without scrolling there is no way to reach a hidden control, so the button must lie
            // within the window as well.
            EXPECT_LE(geo(finish).bottom(), fc.h);
        }
        // ... and nothing was squeezed to make room for the wrapped name.
        QWidget* card = by_name(QStringLiteral("CurrentPlayerCard"));
        // The card is asked how much height it needs at the width it really got, because wrapping
        // depends on that width; a fixed number would not hold for both phones.
        EXPECT_GE(card->height(), card->heightForWidth(card->width())) << "the name spills out of its card";
        for (QWidget* row : named(QStringLiteral("RosterRow")))
            EXPECT_GE(row->height(), row->minimumHeight()) << "a roster row is squeezed";
        // The sizes above mean something only if the measured column is the one on show, and not
        // one left from a build that was given up.
        EXPECT_TRUE(column->isVisible());
    }
}

}  // namespace
}  // namespace zirk::testing
