// The game screen in windows wider than high: which layout a window gets, the sizes of the
// phone (ordinary and compact) and tablet boards measured on their widgets, how the spare
// height is shared, cut-off texts, tooltips and which presses click.
#include <QFontMetricsF>

#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>
#include <QHBoxLayout>
#include <QLayout>

#include "screens/game_layout_probe.h"

namespace zirk::testing {
namespace {

// These tests open a stored game in a window of a given size and read the layout off the built
// widgets: minimum and real heights, fonts, spacings, cut-off state, tooltips. The class finds
// widgets by object name, and the tests compare them with tables of numbers or with the game
// record after a press. A case runs as open, measure or press, then destroy, so that the next size
// starts from a newly built stage. Changing an object name or a size on the game screen means
// changing the matching lookup or table here.
class GameLandscapeTest : public ControllerTest {
public:
    void open(const json& record, int w, int h) { open_stored_game(*this, record, w, h); }

    // A missing widget is recorded as a failure but null is still returned, so a caller that
    // dereferences the result directly relies on the name being there. To check that something is
    // absent, call by_name instead, since this lookup would fail the test.
    QWidget* named(const char* name) {
        QWidget* w = by_name(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no " << name << " on the game screen";
        return w;
    }
    // The result is null both when the name is not found and when the widget is no KitLabel,
    // because qobject_cast passes null through and rejects other types.
    ui::KitLabel* text(const char* name) { return qobject_cast<ui::KitLabel*>(named(name)); }
    // The -1 for a missing widget matches no expected size, so the comparison fails instead of
    // crashing. Qt gives the same -1 for a font whose size was set in points, so the fonts
    // measured here must be set in pixels.
    int font(const char* name) {
        QWidget* w = named(name);
        return w ? w->font().pixelSize() : -1;
    }
    // Spacing belongs to the widget's own top layout. A widget with no layout yields -1, which no
    // table entry holds.
    int spacing_of(const char* name) {
        QWidget* w = named(name);
        return w && w->layout() ? w->layout()->spacing() : -1;
    }
    // Other parts of the screen may use the same panel type, so the object name is what picks out
    // the player rows.
    QList<ui::PanelVBox*> roster_rows() {
        QList<ui::PanelVBox*> rows;
        for (auto* row : all<ui::PanelVBox>()) {
            if (row->objectName() == QLatin1String("RosterRow")) rows << row;
        }
        return rows;
    }
    // The labels of a metric panel: caption, value.
    QList<ui::KitLabel*> metric_labels(const char* panel) {
        // The search goes through nested children too, and the callers rely on the caption coming
        // before the value. A missing panel gives an empty list, which their size or null checks
        // then catch.
        QWidget* w = named(panel);
        return w ? w->findChildren<ui::KitLabel*>() : QList<ui::KitLabel*>{};
    }
};

json zirk_game(std::size_t players) { return new_game("zirk", first_names(players), 100); }
// With a single priced ball the board offers SingleColorButton, which scores without a picker.
// Ball 2 is the red one, so its caption carries 300 ₽.
json kolhoz_one_ball(std::size_t players) { return new_game("kolhoz", first_names(players), 100, {{2, 300}}); }
// Several priced balls replace the single-colour button by one that opens the picker. The prices
// all differ, so the balances show which ball was chosen: 400 can only come from ball 3, the blue
// one.
json kolhoz_three_balls(std::size_t players) {
    return new_game("kolhoz", first_names(players), 100, {{0, 200}, {2, 300}, {3, 400}});
}

// ---- The choice of layout ----

TEST_F(GameLandscapeTest, TheWindowsProportionsChooseTheLayout) {
    struct Case {
        int w, h;
        const char* layout;
    };
    // For wide windows the ratio is width to height: below 1.72 is a tablet, from 1.72 up to but
    // not including 1.9 a phone, from 1.9 a compact phone. Upright windows have another limit: 500
    // x 860 is still a tablet at 1.72, while 450 x 800 is a phone at about 1.78. The pairs on both
    // sides of a limit catch a comparison that changes between "less" and "less or equal".
    const Case cases[] = {
        {860, 500, "phone landscape"},          // aspect exactly 1.72: not yet a tablet
        {859, 500, "tablet landscape"},         // just under 1.72
        {500, 860, "tablet portrait"},          // the same window upright
        {950, 500, "phone landscape compact"},  // exactly 1.9
        {945, 500, "phone landscape"},          // 1.89
        {500, 950, "phone portrait"},
        {960, 600, "tablet landscape"},  // 1.6
        {600, 960, "tablet portrait"},
        {800, 450, "phone landscape"},  // about 1.78
        {450, 800, "phone portrait"},
        {915, 412, "phone landscape compact"},  // about 2.22
        {412, 915, "phone portrait"},
        {800, 800, "tablet portrait"},  // a square is upright
        {400, 600, "tablet portrait"},
        {500, 300, "tablet landscape"},  // narrow enough for the kit to scale the buttons
    };
    const json record = zirk_game(3);
    for (const Case& k : cases) {
        open(record, k.w, k.h);
        EXPECT_EQ(shown_game_layout(*this), k.layout) << k.w << " x " << k.h;
        EXPECT_EQ(c().current_scroll().data(), nullptr) << k.w << " x " << k.h << ": three players never scroll";
        destroy();
    }
}

// ---- Sizes ----

struct Sizes {
    // The tables below fill these fields by position, and the fields are all ints. A field added
    // or moved here without the same change in each table shifts the later numbers without a
    // compile error. The "_min_" fields and most heights are minimums that the layout may exceed.
    int gap, column_gap;
    int card_min_h, caption_font, name_font, balance_font, balance_min_w;
    int heading_font, roster_gap, row_h, row_gap, badge_w, badge_h, roster_font, roster_balance_min_w;
    int metrics_h, metric_caption_font, metric_value_font, target_font;
    int meta_h, meta_font;
    int action_h, action_font, single_color_font;
    int next_h, next_font, secondary_h, secondary_font, service_h, service_font;
};

// The name is more than a label for failures: the size test looks for "phone" in it to decide
// which caption the single-colour button must have. A new phone row has to contain that word, and
// a tablet row must not.
struct SizeCase {
    const char* name;
    int w, h;
    std::size_t players;
    Sizes s;
};

constexpr Sizes PHONE{4, 6, 64, 8, 20, 14, 58, 8, 3, 28, 5, 38, 21, 12, 50, 38, 7, 11, 10, 24, 9, 47, 12, 11,
                      44, 14, 34, 10, 30, 9};
constexpr Sizes PHONE_COMPACT{4, 6, 58, 8, 17, 14, 58, 8, 3, 23, 5, 38, 21, 11, 50, 34, 7, 11, 10, 22, 8, 42, 10,
                              9, 40, 11, 30, 9, 26, 8};
constexpr Sizes TABLET{5, 7, 58, 7, 17, 14, 76, 11, 4, 30, 6, 38, 22, 12, 64, 30, 7, 13, 11, 18, 8, 50, 12, 10,
                       46, 13, 34, 10, 30, 10};
// Five players on a tablet change one number only, the row height, from 30 to 28. Copying TABLET
// keeps the other sizes tied to it when they are edited.
constexpr Sizes TABLET_FIVE = [] {
    Sizes s = TABLET;
    s.row_h = 28;
    return s;
}();

// Two and five players are the ends that are measured. The phone variants expect the same sizes
// for both, so a row height that began to depend on the player count there would fail.
const SizeCase SIZE_CASES[] = {
    {"phone 800x450, 2 players", 800, 450, 2, PHONE},
    {"phone 800x450, 5 players", 800, 450, 5, PHONE},
    {"compact phone 915x412, 2 players", 915, 412, 2, PHONE_COMPACT},
    {"compact phone 915x412, 5 players", 915, 412, 5, PHONE_COMPACT},
    {"tablet 960x600, 2 players", 960, 600, 2, TABLET},
    {"tablet 960x600, 5 players", 960, 600, 5, TABLET_FIVE},
};

// Elements that may stretch are checked by their minimum height, which does not depend on the
// spare room in the window. The lower buttons are checked by their real height, because they must
// not stretch. Both modes run at each size, as they put different controls into the action row and
// the right metric.
TEST_F(GameLandscapeTest, EveryElementHasTheSizeOfItsVariant) {
    for (const SizeCase& k : SIZE_CASES) {
        for (const char* mode : {"zirk", "kolhoz"}) {
            SCOPED_TRACE(std::string(k.name) + ", " + mode);
            const Sizes& s = k.s;
            const bool phone = std::string(k.name).find("phone") != std::string::npos;
            // KOLHOZ gets exactly one priced ball here, otherwise SingleColorButton would not be
            // on the board and the lookup of the first control further down would fail.
            open(std::string(mode) == "zirk" ? zirk_game(k.players) : kolhoz_one_ball(k.players), k.w, k.h);

            EXPECT_EQ(spacing_of("GameBoardColumns"), s.column_gap);
            EXPECT_EQ(spacing_of("GameInfoColumn"), s.gap);
            EXPECT_EQ(spacing_of("GameActionStack"), s.gap);

            EXPECT_EQ(named("CurrentPlayerCard")->minimumHeight(), s.card_min_h);
            EXPECT_EQ(font("CurrentPlayerCaption"), s.caption_font);
            EXPECT_EQ(font("CurrentPlayerName"), s.name_font);
            EXPECT_EQ(font("CurrentPlayerBalance"), s.balance_font);
            EXPECT_EQ(named("CurrentPlayerBalance")->minimumWidth(), s.balance_min_w);

            EXPECT_EQ(font("RosterHeading"), s.heading_font);
            EXPECT_EQ(spacing_of("RosterRows"), s.roster_gap);
            const auto rows = roster_rows();
            // Stopping here on a wrong count matters, since the loop over an empty list would pass
            // without measuring anything.
            ASSERT_EQ(rows.size(), static_cast<qsizetype>(k.players));
            for (ui::PanelVBox* row : rows) {
                EXPECT_EQ(row->minimumHeight(), s.row_h);
                EXPECT_GE(row->height(), s.row_h);
                // The gap between badge, name and balance is set on the layout of the panel's
                // inner widget, not on the panel itself, so the first visible child has to be
                // asked.
                QWidget* content = row->_visible_children().front();
                EXPECT_EQ(content->layout()->spacing(), s.row_gap);
                // The labels are told apart only by their order, so a fourth label or a new order
                // in the row needs a change here as well.
                const auto labels = row->findChildren<ui::KitLabel*>();
                ASSERT_EQ(labels.size(), 3);  // badge, name, balance
                EXPECT_EQ(labels[0]->size(), QSize(s.badge_w, s.badge_h)) << "badge";
                EXPECT_EQ(labels[1]->font().pixelSize(), s.roster_font);
                EXPECT_EQ(labels[2]->font().pixelSize(), s.roster_font);
                EXPECT_EQ(labels[2]->minimumWidth(), s.roster_balance_min_w);
            }

            EXPECT_EQ(named("GameMetrics")->minimumHeight(), s.metrics_h);
            for (const char* panel : {"GameMetricLeft", "GameMetricRight"}) {
                const auto labels = metric_labels(panel);
                ASSERT_EQ(labels.size(), 2) << panel;
                EXPECT_EQ(labels[0]->font().pixelSize(), s.metric_caption_font) << panel;
                // In KOLHOZ the right metric holds a player's name instead of a number and has its
                // own smaller font: 10 instead of 11 on the phone, 11 instead of 13 on the tablet.
                const bool target = std::string(mode) == "kolhoz" && std::string(panel) == "GameMetricRight";
                EXPECT_EQ(labels[1]->font().pixelSize(), target ? s.target_font : s.metric_value_font) << panel;
            }
            EXPECT_EQ(named("GameMeta")->minimumHeight(), s.meta_h);
            EXPECT_EQ(font("GameMetaText"), s.meta_font);

            EXPECT_EQ(named("GameActionRow")->minimumHeight(), s.action_h);
            EXPECT_EQ(spacing_of("GameActionRow"), s.gap);
            QWidget* first = std::string(mode) == "zirk" ? static_cast<QWidget*>(game_control(*this, "zirk"))
                                                         : by_name(QStringLiteral("SingleColorButton"));
            ASSERT_NE(first, nullptr);
            // The casts give the braced list one element type. With a KitButton pointer next to a
            // QWidget pointer the loop would not compile.
            for (QWidget* control : {first, static_cast<QWidget*>(game_control(*this, "plus")),
                                     static_cast<QWidget*>(game_control(*this, "penalty"))}) {
                EXPECT_EQ(control->minimumHeight(), s.action_h) << control->objectName().toStdString();
                // Only the single-colour button departs from the font of its row, for example 11
                // instead of 12 on the ordinary phone, because it shows a colour and a price. The
                // ZIRK button in the same place uses the common size.
                const int expected_font = control == first && std::string(mode) == "kolhoz" ? s.single_color_font
                                                                                            : s.action_font;
                EXPECT_EQ(control->font().pixelSize(), expected_font) << control->objectName().toStdString();
            }
            if (std::string(mode) == "kolhoz") {
                // Two lines on the phone, one with two spaces before the price on the tablet.
                EXPECT_EQ(static_cast<ui::KitButton*>(first)->text(),
                          phone ? QStringLiteral("КРАСНЫЙ\n300 ₽") : QStringLiteral("КРАСНЫЙ  300 ₽"));
            }
            const struct {
                const char* key;
                int h, font;
                // clang-format off
            } buttons[] = {{"next", s.next_h, s.next_font},         {"reverse", s.secondary_h, s.secondary_font},
                           {"undo", s.secondary_h, s.secondary_font}, {"log", s.service_h, s.service_font},
                           {"finish", s.service_h, s.service_font}};
            // clang-format on
            for (const auto& b : buttons) {
                ui::KitButton* button = game_control(*this, b.key);
                ASSERT_NE(button, nullptr) << b.key;
                // This is the height after layout, not the minimum: "next" and the rows below it
                // stay fixed while the action row above takes any spare height on the phone.
                EXPECT_EQ(button->height(), b.h) << b.key << " is not as high as its variant says";
                EXPECT_EQ(button->font().pixelSize(), b.font) << b.key;
            }
            EXPECT_EQ(named("GameSecondaryRow")->minimumHeight(), s.secondary_h);
            EXPECT_EQ(named("GameServiceRow")->minimumHeight(), s.service_h);
            destroy();
        }
    }
}

TEST_F(GameLandscapeTest, TheColumnsShareTheBoardByTheirVariant) {
    // The share is the action column's part of the two widths without the gap between them. Phones
    // split evenly; the tablet's 128 of 220 is about 0.58, leaving 92 parts to the info column.
    // The second tablet size shows that the share holds when the window grows.
    const struct {
        int w, h;
        double action_share;
    } cases[] = {{800, 450, 0.5}, {915, 412, 0.5}, {960, 600, 128.0 / 220.0}, {1000, 640, 128.0 / 220.0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.w) + " x " + std::to_string(k.h));
        open(zirk_game(4), k.w, k.h);
        const double info = named("GameInfoColumn")->width();
        const double action = named("GameActionColumn")->width();
        EXPECT_NEAR(action / (info + action), k.action_share, 0.005);
        // The board fills the column below the header, down to the screen's margin.
        QWidget* board = named("GameBoard");
        // The point just under the board is taken in window coordinates. The 8 is the margin at
        // the bottom and the 1 allows for rounding, so at 800 x 450 the board must reach at least
        // 441.
        EXPECT_GE(board->mapTo(&c(), QPoint(0, board->height())).y(), k.h - 8 - 1);
        destroy();
    }
}

// ---- Spare height ----

TEST_F(GameLandscapeTest, OnThePhoneTheRowsAndTheActionsTakeTheSpareHeight) {
    // Both player counts are opened at two heights. One window shows that no space is left over,
    // and the difference between the two shows where extra height goes.
    for (std::size_t players : {2u, 5u}) {
        SCOPED_TRACE(players);
        int action_h[2] = {0, 0};
        int index = 0;
        for (int h : {450, 470}) {
            // The width grows with the height, giving 840 x 470, about 1.79. Keeping 800 would
            // give about 1.70, which is under 1.72 and would choose the tablet layout.
            open(zirk_game(players), 800 + (h - 450) * 2, h);  // the aspect stays in the phone's band
            ASSERT_EQ(shown_game_layout(*this), "phone landscape");
            const auto rows = roster_rows();
            QWidget* stack = named("RosterRows");
            // The heading shares the stack with the rows, so there are as many gaps as players,
            // each 3 high (the phone's roster_gap). Five players give 15 plus the heading, and the
            // loop adds the real row heights to reach the height of the stack.
            int used = named("RosterHeading")->height() + static_cast<int>(players) * 3;
            for (ui::PanelVBox* row : rows) {
                // One pixel of difference is allowed because the spare height rarely divides
                // evenly among the rows.
                EXPECT_NEAR(row->height(), rows.front()->height(), 1) << "rows share the roster unequally";
                used += row->height();
                // The row's content fills its panel, so the badge stands in the middle of it.
                QWidget* content = row->_visible_children().front();
                EXPECT_GE(content->height(), row->height() - 4 - 1);
            }
            EXPECT_NEAR(used, stack->height(), 1) << "the rows leave part of the roster empty";
            // 28 is the phone's minimum row height and 47, further down, its minimum action
            // height. Being strictly above both proves that the two columns really took spare
            // height.
            EXPECT_GT(rows.front()->height(), 28);

            action_h[index] = game_control(*this, "plus")->height();
            EXPECT_EQ(named("GameActionRow")->height(), action_h[index]);
            EXPECT_GT(action_h[index], 47);
            // Nothing is left below the service row.
            QWidget* service = named("GameServiceRow");
            QWidget* column_stack = named("GameActionStack");
            // QRect::bottom() is the last row of pixels inside the rectangle, top plus height
            // minus 1, hence the same minus 1 on the stack's height.
            EXPECT_NEAR(service->geometry().bottom(), column_stack->height() - 1, 1);
            destroy();
            ++index;
        }
        // The windows differ by 20 in height, and the whole 20 must go to the action buttons. A
        // smaller number would mean that another row of the column had grown too.
        EXPECT_EQ(action_h[1] - action_h[0], 20) << "the action buttons did not grow with the window";
    }
}

TEST_F(GameLandscapeTest, OnTheTabletRowsAndActionsKeepTheirHeight) {
    for (std::size_t players : {2u, 5u}) {
        SCOPED_TRACE(players);
        for (int h : {600, 640, 700}) {
            // A width of 8/5 of the height keeps the ratio at 1.6 for each height (960, 1024 and
            // 1120 wide), so only the spare height changes and not the layout.
            open(zirk_game(players), h * 8 / 5, h);
            ASSERT_EQ(shown_game_layout(*this), "tablet landscape");
            for (ui::PanelVBox* row : roster_rows()) EXPECT_EQ(row->height(), players == 5 ? 28 : 30);
            EXPECT_EQ(game_control(*this, "plus")->height(), 50);
            EXPECT_EQ(named("GameActionRow")->height(), 50);
            QWidget* service = named("GameServiceRow");
            // Here the surplus gathers at the bottom of the stack, the reverse of the phone, where
            // the service row touches the end. Even the lowest window must leave about 100 pixels
            // there.
            EXPECT_LT(service->geometry().bottom(), named("GameActionStack")->height() - 100)
                << "the spare height should stay empty below the service row";
            destroy();
        }
    }
}

// ---- Texts, icons, tooltips ----

TEST_F(GameLandscapeTest, ThePhoneKeepsWholeNamesAndTheTabletCutsThemOff) {
    // One KOLHOZ record serves both sizes: it puts a long name on the player card and another into
    // the right metric, the two places where names compete for width.
    json record = kolhoz_one_ball(3);
    const QString long_name = QStringLiteral("Александр Сергеевич Пушкин-Ганнибал младший");  // 43 characters
    record["players"][0]["name"] = long_name.toStdString();
    // The right metric shows the player whose turn comes before the current one, wrapping round:
    // for index 0 of three players that is index 2, the same one who pays in the scoring test
    // below.
    record["players"][2]["name"] = "Константин Константинопольский";  // the target of player 1
    for (const auto& [w, h] : {std::pair{800, 450}, std::pair{960, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const bool tablet = w == 960;
        open(record, w, h);
        ui::KitLabel* name = text("CurrentPlayerName");
        ASSERT_NE(name, nullptr);
        // The label keeps the whole name in both layouts. Cutting off happens when it is drawn, so
        // the text alone cannot tell the variants apart and the clip and wrap settings are checked
        // below.
        EXPECT_EQ(name->text(), long_name);
        ui::KitLabel* meta = text("GameMetaText");
        // QList::value gives null when the index is out of range, so a panel without its second
        // label ends in the assertion below and not in a bad access.
        ui::KitLabel* target = metric_labels("GameMetricRight").value(1);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->text(), QStringLiteral("Константин Константинопольский"));
        if (tablet) {
            for (ui::KitLabel* l : {name, meta, target}) {
                EXPECT_TRUE(l->clip_text()) << l->objectName().toStdString();
                EXPECT_FALSE(l->wordWrap()) << l->objectName().toStdString();
            }
            // Too long for its space: the start of the name stays in view.
            EXPECT_TRUE(name->alignment() & Qt::AlignLeft) << "the name is cut off at both ends";
            // An uncut label asks for its full text width, which could push the board past the
            // window. This checks that clipping really holds the width back.
            EXPECT_LE(named("GameBoard")->width(), w) << "a long name widened the board";
        } else {
            for (ui::KitLabel* l : {name, meta, target}) EXPECT_FALSE(l->clip_text()) << l->objectName().toStdString();
            // Wider than its column: the name wraps (at a smaller size where it must) inside
            // the card, and the card is high enough for it.
            EXPECT_GT(name->fit_max_height(), 0);
            // The three checks belong together: the text fitter reports nothing cut, it used more
            // than one line, and the label was given the height those lines need at its real
            // width. Without the last one a correct fit could still be drawn in too low a label.
            EXPECT_FALSE(name->fit().cut) << "the long name is cut off";
            EXPECT_GT(name->fit().lines, 1);
            EXPECT_GE(name->height(), name->heightForWidth(name->width())) << "the long name is cut off";
        }
        destroy();
    }
}

TEST_F(GameLandscapeTest, ScoringButtonsKeepTheirTextOnTheTabletOnly) {
    for (const auto& [w, h] : {std::pair{915, 412}, std::pair{800, 450}, std::pair{960, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const bool tablet = w == 960;
        open(zirk_game(3), w, h);
        for (const char* key : {"zirk", "plus", "penalty"}) {
            ui::KitButton* b = game_control(*this, key);
            ASSERT_NE(b, nullptr) << key;
            EXPECT_EQ(b->icon_max_width(), tablet ? 20 : 28) << key;
            EXPECT_EQ(b->icon_gap(), tablet ? 5 : 8) << key;
            if (tablet) {
                // The width is measured in fractions with the button's own font and compared with
                // the room its text rectangle has. The phone is left out, so a narrow phone button
                // may fail this measure without failing the test.
                const double text_w = QFontMetricsF(b->font()).horizontalAdvance(b->text());
                EXPECT_GE(b->text_rect().width(), text_w) << key << ": the text does not fit the button";
            }
        }
        destroy();
    }
}

TEST_F(GameLandscapeTest, OnlyTheTabletsLogButtonHasATooltip) {
    for (const auto& [w, h] : {std::pair{915, 412}, std::pair{800, 450}, std::pair{960, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        open(zirk_game(2), w, h);
        // The tooltip counts logged actions, so one turn is passed first to make the count 1.
        ASSERT_TRUE(click(QStringLiteral("ДАЛЬШЕ")));
        const QString tip = game_control(*this, "log")->toolTip();
        // A null QString equals an empty one in Qt, so the phones pass with no tooltip set or with
        // an empty one.
        EXPECT_EQ(tip, w == 960 ? QStringLiteral("Последние действия: 1") : QString());
        EXPECT_EQ(game_control(*this, "log")->text(), QStringLiteral("ДЕЙСТВИЯ"));
        destroy();
    }
}

TEST_F(GameLandscapeTest, OnlyThePhoneShowsTheActionHead) {
    const struct {
        const char* mode;
        int w, h;
        const char* title;
        const char* subtitle;
    } cases[] = {{"zirk", 915, 412, "ЗИРК", "КЛАССИЧЕСКАЯ ИГРА"},
                 {"kolhoz", 800, 450, "КОЛХОЗ", "ДИНАМИЧНАЯ ИГРА"},
                 {"zirk", 960, 600, nullptr, nullptr},
                 {"kolhoz", 960, 600, nullptr, nullptr}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.mode) + " " + std::to_string(k.w));
        open(std::string(k.mode) == "zirk" ? zirk_game(2) : kolhoz_one_ball(2), k.w, k.h);
        if (k.title == nullptr) {
            // Absence is tested with by_name directly, because named() would itself report the
            // missing widget as a failure.
            EXPECT_EQ(by_name(QStringLiteral("GameActionHead")), nullptr);
        } else {
            EXPECT_EQ(text("GameActionTitle")->text(), QString::fromUtf8(k.title));
            EXPECT_EQ(text("GameActionTitle")->color(), std::string(k.mode) == "zirk" ? ui::GOLD : ui::GREEN);
            EXPECT_EQ(text("GameActionSubtitle")->text(), QString::fromUtf8(k.subtitle));
        }
        destroy();
    }
}

// ---- Presses ----

TEST_F(GameLandscapeTest, ControlsAnswerWithTheirActionAndOnlyTheServiceOnesClick) {
    struct Press {
        std::vector<const char*> texts;  // the last one may be in a dialog it opened
        std::vector<std::string> sounds;
    };
    // The order matters, as the presses run in one game and the log length carries over. It goes
    // 1, 2, 3, 4 with the scoring and turn presses, 5 with "РЕВЕРС" and back to 4 with "ОТМЕНА",
    // which needs an entry to take back. The last two only open dialogs and leave it at 4.
    const std::vector<Press> zirk_presses = {
        {{"ПЛЮС"}, {"action:plus"}},
        {{"ZIRK"}, {"action:zirk_color"}},
        {{"ШТРАФ"}, {"action:penalty"}},
        {{"ДАЛЬШЕ"}, {"action:next"}},
        {{"РЕВЕРС"}, {"ui"}},
        {{"ОТМЕНА"}, {"ui"}},
        {{"ДЕЙСТВИЯ"}, {"ui"}},
        {{"ЗАВЕРШИТЬ ИГРУ"}, {"ui"}},
    };
    for (const auto& [w, h] : {std::pair{915, 412}, std::pair{800, 450}, std::pair{960, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        open(zirk_game(3), w, h);
        std::size_t log_size = 0;
        for (const Press& p : zirk_presses) {
            // Emptying the list first means that sounds from opening the game or from the press
            // before cannot count towards this one.
            sound.plays.clear();
            for (const char* t : p.texts) ASSERT_TRUE(click(QString::fromUtf8(t))) << t;
            EXPECT_EQ(take_sounds(*this), p.sounds) << p.texts.front();
            // The log length shows whether a press reached the game rules: a sound alone would
            // also pass if the button played it and did nothing else.
            const std::size_t now = read_array(c().game_state(), "history").size();
            const std::string key = p.texts.front();
            if (key == "ДЕЙСТВИЯ" || key == "ЗАВЕРШИТЬ ИГРУ") {
                EXPECT_EQ(dialogs().size(), 1) << key << " opened no dialog";
                EXPECT_EQ(now, log_size);
            } else {
                EXPECT_EQ(now, key == "ОТМЕНА" ? log_size - 1 : log_size + 1) << key << " did not act";
                log_size = now;
            }
            // A dialog left open would be counted again after the next press, so "ЗАВЕРШИТЬ ИГРУ"
            // would find two where one is expected.
            for (DialogOverlay* d : dialogs()) d->close_dialog();
            pump();
        }
        destroy();

        // KOLHOZ: the single-colour button scores at once, the multi-colour one opens the
        // picker; neither clicks.
        open(kolhoz_one_ball(3), w, h);
        sound.plays.clear();
        // The button is found by object name because its caption differs between phone and tablet:
        // a line break before the price on one, two spaces on the other.
        click(by_name(QStringLiteral("SingleColorButton")));
        EXPECT_EQ(take_sounds(*this), std::vector<std::string>{"action:zirk_color"});
        // The ball's price moves from one player to another, here from the last to the first, so
        // the balances still add up to zero.
        EXPECT_EQ(balances(c().game_state()), (std::vector<Money>{300, 0, -300}));
        destroy();
        open(kolhoz_three_balls(3), w, h);
        sound.plays.clear();
        ASSERT_TRUE(click(QStringLiteral("ЦВЕТНЫЕ ШАРЫ")));
        EXPECT_TRUE(take_sounds(*this).empty());
        ASSERT_NE(by_name(QStringLiteral("ColorPickerCard")), nullptr);
        // On a tablet the picker is as wide as the window allows up to 500; elsewhere 300.
        EXPECT_EQ(by_name(QStringLiteral("ColorPickerCard"))->minimumWidth(), w == 960 ? 500 : 300);
        // The choice in the picker does the scoring: the blue ball moves 400, and the picker must
        // then close by itself, as no dialog is closed by hand here.
        ASSERT_TRUE(click(QStringLiteral("СИНИЙ\n400 ₽")));
        EXPECT_EQ(balances(c().game_state()), (std::vector<Money>{400, 0, -400}));
        EXPECT_TRUE(dialogs().isEmpty());
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
