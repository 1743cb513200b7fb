// The game view on an upright tablet: the ordinary and the compact sizes, the exact button
// heights whatever the kit's tablet scaling would make of them, the order of the elements,
// that only the back arrow clicks, the meta line, and long names.
#include "screens/game_test_support.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace zirk::testing {
namespace {

// Opens stored games at tablet sizes and measures the widgets in the controller's coordinates, so
// that elements with different parents can be compared.
class GameTabletPortraitTest : public ControllerTest {
public:
    void open(const json& record, int w = 600, int h = 960) {
        write_state(record);
        start(w, h);
        ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
        ASSERT_EQ(c().current_view(), "game");
        // Guards the other checks: a window that got a different layout would fail on sizes that
        // were not meant for it.
        ASSERT_TRUE(c()._tablet_portrait());
        // Forgets the sounds made on the way in, so a test hears just its own presses.
        sound.plays.clear();
    }
    QRect on_stage(QWidget* w) { return QRect(w->mapTo(&c(), QPoint(0, 0)), w->size()); }
    // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The result
    // may therefore be null after a failure.
    QWidget* named(const char* name) {
        QWidget* w = by_name(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << "no " << name << " in the tablet layout";
        return w;
    }
};

// Heights and font sizes in pixels. service covers the log and finish buttons, action the scoring
// ones, secondary РЕВЕРС and ОТМЕНА. card and the button heights are exact, while metrics and meta
// are minimums that the text may exceed.
struct SizeSet {
    int card, caption_font, name_font, balance_font, metrics, meta, meta_font, row, roster_font;
    int service, service_font, action, action_font, single_font, next, next_font, secondary, secondary_font;
};
// The values follow the field order of SizeSet, so a field added in the middle shifts each number
// after it. Both sets have to be changed together.
constexpr SizeSet ORDINARY{64, 8, 21, 16, 30, 18, 8, 28, 12, 26, 10, 48, 14, 10, 38, 15, 32, 10};
constexpr SizeSet COMPACT{56, 7, 19, 15, 28, 16, 7, 24, 11, 22, 9, 44, 13, 9, 34, 14, 28, 10};

struct Window {
    int w, h;
    std::size_t players;
    const SizeSet* sizes;
    const char* what;
};
// The first two windows differ just in the number of players, so the fifth player alone brings the
// compact set. The third has two players, so there it is the height that does it.
const Window WINDOWS[] = {
    {600, 960, 4, &ORDINARY, "600x960, four players: ordinary"},
    {600, 960, 5, &COMPACT, "600x960, five players: compact"},
    {400, 600, 2, &COMPACT, "400x600 (height at most 620), two players: compact"},
};

TEST_F(GameTabletPortraitTest, SizesOfBothSetsInBothModes) {
    for (const Window& win : WINDOWS) {
        for (const char* mode : {"zirk", "kolhoz"}) {
            SCOPED_TRACE(std::string(win.what) + ", " + mode);
            open(new_game(mode, first_names(win.players)), win.w, win.h);
            const SizeSet& s = *win.sizes;
            // The smaller sizes exist to make everything fit, so no scroll area may be in use, not
            // even at 400x600.
            EXPECT_EQ(c().current_scroll().data(), nullptr) << "the tablet layout scrolls";

            struct Expect {
                const char* key;
                int height;
                int font;
            };
            std::vector<Expect> buttons = {
                // clang-format off
                {"log", s.service, s.service_font},  {"plus", s.action, s.action_font},
                {"penalty", s.action, s.action_font}, {"next", s.next, s.next_font},
                {"reverse", s.secondary, s.secondary_font}, {"undo", s.secondary, s.secondary_font},
                // clang-format on
                {"finish", s.service, s.service_font},
            };
            // KOLHOZ has no ZIRK button; its colour button takes that place and is checked
            // separately below.
            if (std::string(mode) == "zirk") buttons.push_back({"zirk", s.action, s.action_font});
            for (const Expect& e : buttons) {
                ui::KitButton* b = game_control(*this, e.key);
                ASSERT_NE(b, nullptr) << e.key;
                EXPECT_EQ(b->height(), e.height) << e.key << " is not exactly its height";
                EXPECT_EQ(b->font().pixelSize(), e.font) << e.key << " font";
                // The tooltip must be empty exactly when the key is not "log": both sides are true
                // for the other buttons and both false for the log.
                EXPECT_TRUE(b->toolTip().isEmpty() == (std::string(e.key) != "log")) << e.key << " tooltip";
            }
            for (const char* key : {"zirk", "plus", "penalty"}) {
                // Asks again by key and passes over a control that the current mode does not show.
                if (ui::KitButton* b = game_control(*this, key)) {
                    EXPECT_EQ(b->icon_max_width(), 18) << key;
                }
            }
            if (std::string(mode) == "kolhoz") {
                auto* colour = by_name<ui::KitButton>(QStringLiteral("SingleColorButton"));
                ASSERT_NE(colour, nullptr) << "one configured ball shows no single-colour button";
                // The name and the price are joined by two spaces, where the picker's balls have a
                // line break between them. On one line the button can keep the height of the other
                // scoring buttons, with a smaller font to fit.
                EXPECT_EQ(colour->text(), QStringLiteral("ЖЁЛТЫЙ  200 ₽")) << "not on one line";
                EXPECT_EQ(colour->height(), s.action);
                EXPECT_EQ(colour->font().pixelSize(), s.single_font);
                EXPECT_EQ(colour->icon_max_width(), 18);
                EXPECT_EQ(colour->icon_gap(), 4);
            }

            QWidget* card = named("CurrentPlayerCard");
            // The minimum and the real height are both checked: the first is what the layout asks
            // for, the second shows that the content did not push the card taller.
            EXPECT_EQ(card->minimumHeight(), s.card);
            EXPECT_EQ(card->height(), s.card);
            EXPECT_EQ(label(QStringLiteral("ТЕКУЩИЙ ИГРОК"))->font().pixelSize(), s.caption_font);
            EXPECT_EQ(by_name(QStringLiteral("CurrentPlayerName"))->font().pixelSize(), s.name_font);
            EXPECT_TRUE(by_name<QLabel>(QStringLiteral("CurrentPlayerName"))->alignment() & Qt::AlignHCenter)
                << "a short name is not centred";
            EXPECT_EQ(by_name(QStringLiteral("CurrentPlayerBalance"))->font().pixelSize(), s.balance_font);
            EXPECT_GE(by_name(QStringLiteral("CurrentPlayerBalance"))->width(), 82);
            EXPECT_EQ(named("GameMetrics")->minimumHeight(), s.metrics);
            EXPECT_GE(named("GameMetrics")->height(), s.metrics);
            EXPECT_EQ(named("GameMeta")->minimumHeight(), s.meta);
            EXPECT_GE(named("GameMeta")->height(), s.meta);
            EXPECT_EQ(by_name(QStringLiteral("GameMetaText"))->font().pixelSize(), s.meta_font);
            const QList<QWidget*> rows = [&] {
                QList<QWidget*> out;
                for (QWidget* w : all<QWidget>()) {
                    if (w->objectName() == QLatin1String("RosterRow")) out << w;
                }
                return out;
            }();
            ASSERT_EQ(rows.size(), static_cast<qsizetype>(win.players));
            for (QWidget* row : rows) EXPECT_EQ(row->height(), s.row) << "roster row";
            // The roster has other labels too; the ones with a box style are the numbered badges.
            // Their height follows the row, 28 - 6 = 22 in the ordinary set and 24 - 6 = 18 in the
            // compact one.
            for (ui::KitLabel* badge : named("Roster")->findChildren<ui::KitLabel*>()) {
                if (badge->box_style()) {
                    EXPECT_EQ(badge->size(), QSize(40, s.row - 6)) << "badge";
                }
            }
            for (QWidget* l : named("Roster")->findChildren<QWidget*>(QStringLiteral("RosterName"))) {
                EXPECT_EQ(l->font().pixelSize(), s.roster_font);
            }
            EXPECT_EQ(label(QStringLiteral("УЧАСТНИКИ"))->font().pixelSize(), 9);
            // The next window or mode begins with a new app, so no widget of this size can be
            // found by name in the following round.
            destroy();
        }
    }
}

TEST_F(GameTabletPortraitTest, ElementsStackFromTheTopInOrderAndNothingStretches) {
    open(new_game("zirk", first_names(2)));
    // The order is the expected one from top to bottom. A widget that moves in the layout has to
    // move here as well, because each entry is measured against the one before it.
    const char* ORDER[] = {"HeaderBar", "CurrentPlayerCard", "GameMetrics", "GameMeta", "Roster",
                           "Game_log", "GameActionRow", "Game_next", "GameSecondaryRow", "Game_finish"};
    int bottom = -1;
    for (const char* name : ORDER) {
        QWidget* w = named(name);
        ASSERT_NE(w, nullptr);
        const QRect r = on_stage(w);
        // QRect::bottom() is the last row inside the widget, hence the + 1: a widget with top 0
        // and height 50 ends at 49, and the next must start at 54. The first element has nothing
        // above it, so its own top is accepted and serves as the start.
        EXPECT_EQ(r.top(), bottom + 1 + (bottom < 0 ? r.top() : 4)) << name << " is not 4 below the element above";
        bottom = r.bottom();
    }
    EXPECT_EQ(button(QStringLiteral("СОВЕРШЁННЫЕ ДЕЙСТВИЯ")), game_control(*this, "log"));
    EXPECT_EQ(game_control(*this, "log")->toolTip(), QStringLiteral("Последние действия: 0"));
    // A tall tablet keeps the spare height empty below ЗАВЕРШИТЬ ИГРУ.
    EXPECT_LT(bottom, c().height() / 2) << "the layout stretched down the window";
    const int column_width = named("CurrentPlayerCard")->width();
    for (const char* full : {"Roster", "Game_log", "GameActionRow", "Game_next", "Game_finish"}) {
        EXPECT_EQ(named(full)->width(), column_width) << full << " does not span the column";
    }
    // The three scoring controls and the two secondary ones share their rows equally.
    const int third = game_control(*this, "zirk")->width();
    // One pixel of difference is allowed, because a row width that does not divide evenly leaves a
    // pixel or two to hand out.
    EXPECT_LE(std::abs(game_control(*this, "plus")->width() - third), 1);
    EXPECT_LE(std::abs(game_control(*this, "penalty")->width() - third), 1);
    EXPECT_LE(std::abs(game_control(*this, "reverse")->width() - game_control(*this, "undo")->width()), 1);
}

TEST_F(GameTabletPortraitTest, OnlyTheBackArrowClicks) {
    struct Press {
        const char* text;
        std::vector<std::string> sounds;
    };
    // РЕВЕРС and ОТМЕНА are silent here, although the phone layout plays "ui" for both. The order
    // matters: ОТМЕНА follows actions, so it has something to take back, and Назад comes last
    // because it asks to leave the game.
    const Press PRESSES[] = {
        // clang-format off
        {"ПЛЮС", {"action:plus"}},         {"ШТРАФ", {"action:penalty"}}, {"ZIRK", {"action:zirk_color"}},
        {"ДАЛЬШЕ", {"action:next"}},       {"РЕВЕРС", {}},                {"ОТМЕНА", {}},
        {"СОВЕРШЁННЫЕ ДЕЙСТВИЯ", {}},      {"ЗАВЕРШИТЬ ИГРУ", {}},        {"Назад", {"ui"}},
        // clang-format on
    };
    open(new_game("zirk", first_names(3)));
    for (const Press& p : PRESSES) {
        QAbstractButton* b = button(QString::fromUtf8(p.text));
        ASSERT_NE(b, nullptr) << p.text;
        click(b);
        EXPECT_EQ(take_sounds(*this), p.sounds) << "pressing " << p.text;
        // Close what the press opened (its own buttons may click).
        while (DialogOverlay* d = top_dialog()) {
            d->close_dialog();
            pump();
        }
        sound.plays.clear();
    }

    // The colour button exists in KOLHOZ alone, so it needs a game of its own.
    open(new_game("kolhoz", first_names(3)));
    click(by_name(QStringLiteral("SingleColorButton")));
    EXPECT_EQ(take_sounds(*this), std::vector<std::string>{"action:zirk_color"}) << "the colour control";
}

TEST_F(GameTabletPortraitTest, ReverseFlipsTheMetaLineSilently) {
    open(new_game("zirk", first_names(3)));
    EXPECT_EQ(by_name<QLabel>(QStringLiteral("GameMetaText"))->text(),
              QStringLiteral("СЛЕДУЮЩИЙ: Борис  •  ХОД: ПО ЧАСОВОЙ"));
    // Player 0 is at the table, so the next one is index 1, Борис; reversed, it is 0 - 1, which
    // wraps to index 2, Вика. The player at the table does not change.
    ASSERT_TRUE(click(QStringLiteral("РЕВЕРС")));
    EXPECT_EQ(by_name<QLabel>(QStringLiteral("GameMetaText"))->text(),
              QStringLiteral("СЛЕДУЮЩИЙ: Вика  •  ХОД: ПРОТИВ ЧАСОВОЙ"));
    EXPECT_TRUE(take_sounds(*this).empty()) << "РЕВЕРС made a sound";
    EXPECT_EQ(read_int(read_json(SAVE_PATH), "direction", 0), -1) << "the reversal was not written";
}

TEST_F(GameTabletPortraitTest, LongNamesAreCutOffRatherThanWideningTheLayout) {
    // One name has spaces to break at and the other has none, which covers both ways a label could
    // grow. The first is on the card; the second is next in turn, so it also fills the meta line.
    const std::string long_a = "Александр Македонский Великий Завоеватель Азии и Египта";
    const std::string long_b = "Константинопольский-Переименованный-Стамбул-Без-Пробелов";
    for (const char* mode : {"zirk", "kolhoz"}) {
        SCOPED_TRACE(mode);
        open(new_game(mode, {long_a, long_b, "Вика"}));
        const int column_width = named("CurrentPlayerCard")->width();
        EXPECT_LE(on_stage(named("CurrentPlayerCard")).right(), c().width());
        auto* name = by_name<QLabel>(QStringLiteral("CurrentPlayerName"));
        EXPECT_EQ(name->text(), QString::fromStdString(long_a));
        EXPECT_FALSE(name->wordWrap()) << "the current player's name wraps";
        // The height of one text line with 2 px to spare; a second line would exceed it.
        EXPECT_LE(name->height(), name->fontMetrics().height() + 2);
        EXPECT_LE(on_stage(name).right(), on_stage(named("CurrentPlayerCard")).right());
        // Short names are centred, but a centred text wider than its label loses both ends.
        // Aligned left, the start of the name stays readable.
        EXPECT_TRUE(name->alignment() & Qt::AlignLeft) << "the long name is cut off at its start too";
        // Three players at 600x960 get the ordinary set, so the card must keep its 64 px.
        EXPECT_EQ(named("CurrentPlayerCard")->height(), ORDINARY.card) << "the card grew for the long name";
        for (QLabel* l : named("Roster")->findChildren<QLabel*>(QStringLiteral("RosterName"))) {
            EXPECT_LE(on_stage(l).right(), on_stage(named("Roster")).right()) << "a roster name runs out";
        }
        for (const char* full : {"Roster", "GameMeta", "GameMetrics"}) {
            EXPECT_EQ(named(full)->width(), column_width) << full << " widened";
        }
        auto* meta = by_name<QLabel>(QStringLiteral("GameMetaText"));
        EXPECT_FALSE(meta->wordWrap()) << "the meta line wraps";
        EXPECT_LE(on_stage(meta).right(), on_stage(named("GameMeta")).right());
        destroy();
    }
}

}  // namespace
}  // namespace zirk::testing
