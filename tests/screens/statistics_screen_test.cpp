// The players' statistics view: reached from the completed-games screen, read from the
// archive file as that screen reads it, one panel per player in each of the three modes,
// money written and coloured as the roster's balances, long names kept inside the panels,
// panels made as the list is scrolled, and the statistics shared.
#include <QScrollBar>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "screens/support/controller_fixture.h"

#include "ui/widgets.h"

namespace zirk::testing {
namespace {

const QString ENTRY = QStringLiteral("СТАТИСТИКА ИГРОКОВ");
const QString SHARE = QStringLiteral("ПОДЕЛИТЬСЯ СТАТИСТИКОЙ");
// A zero amount has a colour of its own here, neither `ui::GREEN` nor `ui::RED`; the colour test
// below compares against it.
const QColor ROSTER_ZERO{0xd0, 0xd5, 0xd1};

// A player's entry in a game. The balance is a `json` value rather than a number type, so a table
// can give small sums and ones near the end of the 64-bit range in the same way.
struct P {
    std::string name;
    json balance;
};

// Builds one archived game. A null `mode` or `completed_at` leaves its key out altogether instead
// of writing a JSON null, which is how the tests get a game without a mode or without a completion
// time. The balances go in as given and need not add up to zero.
json game(const char* mode, const char* completed_at, const std::vector<P>& players) {
    json g = json::object();
    if (mode != nullptr) g["mode"] = mode;
    if (completed_at != nullptr) g["completed_at"] = completed_at;
    json list = json::array();
    for (const P& p : players) list.push_back(json{{"name", p.name}, {"balance", p.balance}});
    g["players"] = list;
    g["settlement"] = json::array();
    g["status"] = "completed";
    // This text stays the same whatever the balances are, so the figures the tests expect can come
    // from `players` alone: a game of +350 still carries "+100 ₽" here.
    g["history"] = json::array({json{{"type", "plus"}, {"text", "Иван: +100 ₽"}}});
    return g;
}

// Fixture for the statistics view. `open()` takes a test as far as the view, the other helpers
// read back what is on it, and a test that opens several archives calls `destroy()` before the
// next one.
class StatisticsView : public ControllerTest {
protected:
    // Opens the completed-games screen over the archive file and presses the entry button.
    void open(const std::string& archive_text, int w = 412, int h = 915) {
        // The archive has to be on disk before the completed-games screen is shown, because
        // without a game in it that screen has no entry button to press.
        write_file(HISTORY_PATH, archive_text);
        start(w, h);
        c()._show_completed_history();
        pump();
        // gtest's ASSERT macros return from the function they stand in, so this helper must return
        // void; a failure here ends `open()` but not the test that called it.
        ASSERT_TRUE(click(ENTRY));
        ASSERT_EQ(c().current_view(), "statistics");
    }
    // `dump()` gives a `std::string`, an exact match for the overload above, so this call goes
    // there and does not come back here, although `json` can be built from a string too.
    void open(const json& archive, int w = 412, int h = 915) { open(archive.dump(2), w, h); }

    // The panels made so far, in the order they stand on the screen. `isVisible()` stays true for
    // a widget merely scrolled out of sight, so panels above or below the viewport are counted as
    // well.
    QList<QWidget*> panel_widgets() {
        QList<QWidget*> found;
        for (QWidget* p : c().findChildren<QWidget*>(QStringLiteral("StatisticsPanel"))) {
            if (p->isVisible()) found.push_back(p);
        }
        // `findChildren` follows the object tree, which need not be the order on the screen, hence
        // the sort by height. Scrolling moves all the panels by the same amount, so the scroll
        // position does not change the result.
        std::sort(found.begin(), found.end(), [this](QWidget* a, QWidget* b) {
            return a->mapTo(&c(), QPoint()).y() < b->mapTo(&c(), QPoint()).y();
        });
        return found;
    }
    // Every panel, each as its lines of text, top to bottom (scrolling to the end first, so
    // that all are made).
    std::vector<QStringList> panels() {
        scroll_to_end();
        std::vector<QStringList> out;
        // The tests read these lines by position: 0 is the name, 1 the games and wins, 2 the
        // total, 3 the average, 4 the best and worst, 5 the date of the last game. A panel without
        // the property gives an empty list and so shows up as a mismatch.
        for (QWidget* p : panel_widgets()) out.push_back(p->property("stats_lines").toStringList());
        return out;
    }
    void scroll_to_end() {
        QScrollBar* bar = c().current_scroll()->verticalScrollBar();
        // Reaching the end can cause more panels to be made, which moves the end further down, so
        // the bar is set again until it rests at its maximum. A list that needs no scrolling is
        // there from the start and the loop does not run. The limit of 100 rounds keeps a list
        // that never stops growing from hanging the test.
        for (int i = 0; i < 100 && bar->value() != bar->maximum(); ++i) {
            bar->setValue(bar->maximum());
            pump();
        }
    }
    // An absent label gives an empty string, so a comparison with the expected line fails instead
    // of crashing.
    QString games_line() {
        auto* l = by_name<QLabel>(QStringLiteral("StatisticsGames"));
        return l ? l->text() : QString();
    }
    // Joins the texts of all the selected buttons. Comparing the result with one mode's name
    // therefore also proves that no second mode is selected: two at once would read "ВСЕ
    // ИГРЫЗИРК", none an empty string.
    QString chosen_mode() {
        QString out;
        for (QAbstractButton* b : by_name<QWidget>(QStringLiteral("StatisticsModes"))->findChildren<QAbstractButton*>()) {
            if (b->property("selected").toBool()) out += b->text();
        }
        return out;
    }
};

TEST_F(StatisticsView, TheEntryStandsAboveTheFirstGameAndLeadsThereAndBack) {
    write_file(HISTORY_PATH, json::array({game("zirk", "2024-05-03T23:41:07", {{"Иван", 100}, {"Пётр", -100}})}).dump());
    start();
    c()._show_completed_history();
    pump();
    auto* entry = qobject_cast<ui::KitButton*>(button(ENTRY));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind(), ui::ButtonKind::Secondary);
    QWidget* first = c().findChild<QWidget*>(QStringLiteral("HistoryPanel"));
    ASSERT_NE(first, nullptr);
    // The point at the button's full height is its lower edge, so the button must end above the
    // top of the first game's panel, not merely start above it.
    EXPECT_LT(entry->mapTo(&c(), QPoint(0, entry->height())).y(), first->mapTo(&c(), QPoint()).y());
    EXPECT_EQ(entry->width(), first->width()) << "the button spans the column as the panels do";

    // The difference is what counts, so sounds played on the way here do not matter.
    const auto clicks_before = sound.plays.size();
    ASSERT_TRUE(click(ENTRY));
    EXPECT_EQ(sound.plays.size(), clicks_before + 1) << "the entry button clicks";
    EXPECT_EQ(c().current_view(), "statistics");
    EXPECT_TRUE(shows_text(QStringLiteral("СТАТИСТИКА")));
    EXPECT_EQ(chosen_mode(), "ВСЕ ИГРЫ");
    for (const char* mode : {"ВСЕ ИГРЫ", "ЗИРК", "КОЛХОЗ"}) EXPECT_NE(button(QString::fromUtf8(mode)), nullptr) << mode;

    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(c().current_view(), "history");
    EXPECT_NE(button(ENTRY), nullptr);
}

TEST_F(StatisticsView, NoEntryWithoutAGame) {
    // An empty list, a valid list holding nothing that is an object, and text that does not parse:
    // in each case there is no game to make statistics of, so the button must be missing.
    for (const char* text : {"[]", "[1, \"два\", []]", "not json"}) {
        SCOPED_TRACE(text);
        write_file(HISTORY_PATH, text);
        start();
        c()._show_completed_history();
        pump();
        EXPECT_EQ(button(ENTRY), nullptr);
        destroy();
    }
}

TEST_F(StatisticsView, ThePanelsOfATableOfArchives) {
    struct Case {
        const char* what;
        json archive;  // newest game first
        QString games;
        // The order of the panels is part of the expectation, as is the order of the lines in
        // each.
        std::vector<QStringList> panels;
    };
    // The figures can be worked out from the balances. In the ties case Вера has 0 + 100 = 100
    // over two games and so comes before Борис, Гоша and Яна, who have 100 from one game each and
    // follow by name. In the folded case " иван ", "ИВАН" and "Иван" are one player with 25 - 100
    // + 0 = -75, on average -25, while Пётр has -25 over two games, -12.5, written as -13.
    const std::vector<Case> cases = {
        {"one game",
         json::array({game("zirk", "2024-05-03T23:41:07", {{"Иван", 350}, {"Пётр", -350}})}),
         "Игр: 1",
         {{"Иван", "Игр: 1  •  В плюсе: 1", "Итог: +350 ₽", "В среднем: +350 ₽", "Лучшая: +350 ₽  •  Худшая: +350 ₽",
           "Последняя игра: 2024-05-03"},
          {"Пётр", "Игр: 1  •  В плюсе: 0", "Итог: -350 ₽", "В среднем: -350 ₽", "Лучшая: -350 ₽  •  Худшая: -350 ₽",
           "Последняя игра: 2024-05-03"}}},
        {"ties: the total, then more games, then the name",
         json::array({game("zirk", "2024-05-03T10:00:00", {{"Яна", 100}, {"Борис", 100}, {"Вера", 0}, {"Аня", -200}}),
                      game("zirk", "2024-05-02T10:00:00", {{"Вера", 100}, {"Аня", 0}, {"Гоша", 100}})}),
         "Игр: 2",
         {{"Вера", "Игр: 2  •  В плюсе: 1", "Итог: +100 ₽", "В среднем: +50 ₽", "Лучшая: +100 ₽  •  Худшая: 0 ₽",
           "Последняя игра: 2024-05-03"},
          {"Борис", "Игр: 1  •  В плюсе: 1", "Итог: +100 ₽", "В среднем: +100 ₽", "Лучшая: +100 ₽  •  Худшая: +100 ₽",
           "Последняя игра: 2024-05-03"},
          {"Гоша", "Игр: 1  •  В плюсе: 1", "Итог: +100 ₽", "В среднем: +100 ₽", "Лучшая: +100 ₽  •  Худшая: +100 ₽",
           "Последняя игра: 2024-05-02"},
          {"Яна", "Игр: 1  •  В плюсе: 1", "Итог: +100 ₽", "В среднем: +100 ₽", "Лучшая: +100 ₽  •  Худшая: +100 ₽",
           "Последняя игра: 2024-05-03"},
          {"Аня", "Игр: 2  •  В плюсе: 0", "Итог: -200 ₽", "В среднем: -100 ₽", "Лучшая: 0 ₽  •  Худшая: -200 ₽",
           "Последняя игра: 2024-05-03"}}},
        {"names folded: the newest spelling shows; a player in some games only; halves rounded away from zero",
         json::array({game("kolhoz", "2024-06-01T21:00:00", {{" иван ", 25}, {"Пётр", -25}}),
                      game("zirk", "2024-05-20T21:00:00", {{"ИВАН", -100}, {"Олег", 100}}),
                      game("zirk", "2024-05-10T21:00:00", {{"Иван", 0}, {"Пётр", 0}})}),
         "Игр: 3",
         {{"Олег", "Игр: 1  •  В плюсе: 1", "Итог: +100 ₽", "В среднем: +100 ₽", "Лучшая: +100 ₽  •  Худшая: +100 ₽",
           "Последняя игра: 2024-05-20"},
          {"Пётр", "Игр: 2  •  В плюсе: 0", "Итог: -25 ₽", "В среднем: -13 ₽", "Лучшая: 0 ₽  •  Худшая: -25 ₽",
           "Последняя игра: 2024-06-01"},
          {"иван", "Игр: 3  •  В плюсе: 1", "Итог: -75 ₽", "В среднем: -25 ₽", "Лучшая: +25 ₽  •  Худшая: -100 ₽",
           "Последняя игра: 2024-06-01"}}},
        {"entries the completed-games screen passes over, players that are not objects, created_at",
         [] {
             // `g` gets no `completed_at`, so the expected last date, 2024-04-02, can only come
             // from the `created_at` set next. Аня's total is 40 - 10 = 30 over two games, 15 on
             // average.
             json g = game("kolhoz", nullptr, {{"Аня", 40}}), h = game("zirk", "2024-04-01T10:00:00", {{"Аня", -10}});
             g["created_at"] = "2024-04-02T09:00:00";
             // A bare string and a number among the players must neither get a panel nor disturb
             // the count for Аня.
             g["players"].push_back("Боря");
             g["players"].push_back(17);
             // Only `g` and `h` count as games. The one inside the nested array is not unpacked:
             // Чужой gets no panel, and the line still says two games.
             return json::array({42, g, "text", nullptr, json::array({game("zirk", "2030-01-01", {{"Чужой", 5}})}), h});
         }(),
         "Игр: 2",
         {{"Аня", "Игр: 2  •  В плюсе: 1", "Итог: +30 ₽", "В среднем: +15 ₽", "Лучшая: +40 ₽  •  Худшая: -10 ₽",
           "Последняя игра: 2024-04-02"}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        open(k.archive);
        EXPECT_EQ(games_line(), k.games);
        EXPECT_EQ(panels(), k.panels);
        destroy();
    }
}

TEST_F(StatisticsView, TheModesSplitTheGamesAndAModeWithoutGamesSaysSo) {
    // Over all three games Иван has 300 - 50 - 20 = 230 and Пётр the opposite. Without the KOLHOZ
    // game Пётр leads with 50 + 20 = 70, so the order of the panels turns round with the mode.
    open(json::array({game("kolhoz", "2024-06-02T21:00:00", {{"Иван", 300}, {"Пётр", -300}}),
                      game(nullptr, "2024-06-01T21:00:00", {{"Иван", -50}, {"Пётр", 50}}),
                      game("zirk", "2024-05-30T21:00:00", {{"Пётр", 20}, {"Иван", -20}})}));
    // Takes the name and the total from each panel's lines. `value()` gives an empty string for a
    // line that is not there, where an index would be out of range.
    const auto names_and_totals = [this] {
        QStringList out;
        for (const QStringList& p : panels()) out << p.value(0) + " " + p.value(2);
        return out;
    };
    EXPECT_EQ(games_line(), "Игр: 3");
    EXPECT_EQ(names_and_totals(), (QStringList{"Иван Итог: +230 ₽", "Пётр Итог: -230 ₽"}));

    ASSERT_TRUE(click(QStringLiteral("ЗИРК")));
    EXPECT_EQ(chosen_mode(), "ЗИРК");
    EXPECT_EQ(games_line(), "Игр: 2") << "a game without a mode is a ZIRK game";
    EXPECT_EQ(names_and_totals(), (QStringList{"Пётр Итог: +70 ₽", "Иван Итог: -70 ₽"}));
    EXPECT_EQ(label(QStringLiteral("Нет игр в этом режиме")), nullptr);

    ASSERT_TRUE(click(QStringLiteral("КОЛХОЗ")));
    EXPECT_EQ(chosen_mode(), "КОЛХОЗ");
    EXPECT_EQ(games_line(), "Игр: 1");
    EXPECT_EQ(names_and_totals(), (QStringList{"Иван Итог: +300 ₽", "Пётр Итог: -300 ₽"}));
    ASSERT_TRUE(click(QStringLiteral("ВСЕ ИГРЫ")));
    EXPECT_EQ(games_line(), "Игр: 3");
    destroy();

    // No KOLHOZ game: the line instead of the panels, and the share button still there.
    open(json::array({game("zirk", "2024-05-30T21:00:00", {{"Пётр", 20}, {"Иван", -20}})}));
    ASSERT_TRUE(click(QStringLiteral("КОЛХОЗ")));
    EXPECT_EQ(games_line(), "Игр: 0");
    auto* none = qobject_cast<ui::KitLabel*>(label(QStringLiteral("Нет игр в этом режиме")));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->color(), ui::MUTED);
    EXPECT_TRUE(panel_widgets().isEmpty());
    ASSERT_TRUE(click(SHARE));
    ASSERT_EQ(sharer.shared.size(), 1u);
    // With no players the shared text is the heading alone, without a line break after it.
    EXPECT_EQ(sharer.shared[0], "ZIRK Dedora · статистика · КОЛХОЗ · игр: 0");
}

TEST_F(StatisticsView, TheModesTakeAFingerAndTheKeyboardGoesOnFromTheChosenOne) {
    const json archive = json::array({game("kolhoz", "2024-06-02T21:00:00", {{"Иван", 300}, {"Пётр", -300}}),
                                      game("zirk", "2024-05-30T21:00:00", {{"Пётр", 20}, {"Иван", -20}})});
    const QStringList modes{QStringLiteral("ВСЕ ИГРЫ"), QStringLiteral("ЗИРК"), QStringLiteral("КОЛХОЗ")};
    // A phone's buttons are at least a fingertip tall.
    for (const QSize size : {QSize(360, 780), QSize(412, 915)}) {
        SCOPED_TRACE(size.width());
        open(archive, size.width(), size.height());
        for (const QString& text : modes + QStringList{SHARE}) {
            QAbstractButton* b = button(text);
            ASSERT_NE(b, nullptr) << text.toStdString();
            EXPECT_GE(b->height(), 40) << text.toStdString() << " is too small to press";
        }
        destroy();
    }

    // Tab and Space from one mode to the next: the focus stays on the chosen mode.
    open(archive);
    // The target is looked up again at each press, since choosing a mode replaces the view and the
    // button that had the focus before may be gone. With nothing focused the key goes to the
    // controller's window.
    const auto key = [this](Qt::Key k) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target != nullptr ? target : &c(), k);
        pump();
    };
    // Empty unless a kit button both has the focus and shows it, so the checks below cover the
    // visible mark as well as the focus itself.
    const auto focused_text = [] {
        auto* b = qobject_cast<ui::KitButton*>(QApplication::focusWidget());
        return b != nullptr && b->shows_focus() ? b->text() : QString();
    };
    button(modes[0])->setFocus(Qt::TabFocusReason);
    pump();
    key(Qt::Key_Tab);
    // An assertion, because the Space that follows would otherwise press some other button and the
    // later failures would mislead.
    ASSERT_EQ(focused_text(), modes[1]);
    key(Qt::Key_Space);
    EXPECT_EQ(chosen_mode(), modes[1]);
    EXPECT_EQ(games_line(), "Игр: 1");
    EXPECT_EQ(focused_text(), modes[1]) << "the focus was lost with the view of the last mode";
    key(Qt::Key_Tab);
    ASSERT_EQ(focused_text(), modes[2]);
    key(Qt::Key_Space);
    EXPECT_EQ(chosen_mode(), modes[2]);
    EXPECT_EQ(focused_text(), modes[2]);
    key(Qt::Key_Backtab);
    EXPECT_EQ(focused_text(), modes[1]);

    // A mode chosen where no focus showed gives none to the new view.
    unfocus();
    // `click()` presses the button from code without giving it the focus, which stands in for a
    // choice made by finger.
    button(modes[0])->click();
    pump();
    EXPECT_EQ(chosen_mode(), modes[0]);
    EXPECT_EQ(focused_text(), QString());
}

TEST_F(StatisticsView, MoneyIsColouredAsTheRosterColoursBalances) {
    open(json::array({game("zirk", "2024-05-03T23:41:07", {{"Иван", 150}, {"Пётр", -150}, {"Анна", 0}})}));
    std::map<QString, QColor> colours;
    // With a single game a player's total, average, best and worst are the same amount, so each of
    // the three players adds one text to the map.
    for (QWidget* p : panel_widgets()) {
        for (auto* l : p->findChildren<ui::KitLabel*>(QStringLiteral("StatisticsMoney"))) {
            EXPECT_TRUE(l->isVisible());
            colours[l->text()] = l->color();
        }
    }
    EXPECT_EQ(colours, (std::map<QString, QColor>{{"+150 ₽", ui::GREEN}, {"-150 ₽", ui::RED}, {"0 ₽", ROSTER_ZERO}}));
}

TEST_F(StatisticsView, SharingHandsTheExactTextOverAndSaysWhatBecameOfIt) {
    json archive = json::array();
    // Five games of 240 give Иван 1200. Пётр has -1200 + 100 = -1100 over six games and so ends
    // below Анна, who lost 100 in her only one. The counts 5, 1 and 6 also try both forms of the
    // word for games.
    for (int i = 0; i < 5; ++i) archive.push_back(game("zirk", "2024-05-03T23:41:07", {{"Иван", 240}, {"Пётр", -240}}));
    archive.push_back(game("kolhoz", "2024-05-02T23:41:07", {{"Пётр", 100}, {"Анна", -100}}));
    open(archive);
    // The share button stands after the last panel, so the list is brought to its end first.
    scroll_to_end();
    const auto clicks_before = sound.plays.size();
    ASSERT_TRUE(click(SHARE));
    EXPECT_EQ(sound.plays.size(), clicks_before + 1);
    ASSERT_EQ(sharer.shared.size(), 1u);
    // The characters around each name are Unicode's first strong isolate and its closing mark:
    // they keep a name written from right to left from reordering the number and the sum beside
    // it.
    EXPECT_EQ(sharer.shared[0],
              "ZIRK Dedora · статистика · ВСЕ ИГРЫ · игр: 6\n"
              "1. \u2068Иван\u2069: +1200 ₽ за 5 игр\n"
              "2. \u2068Анна\u2069: -100 ₽ за 1 игру\n"
              "3. \u2068Пётр\u2069: -1100 ₽ за 6 игр");
    EXPECT_EQ(toast_and_close(), "Статистика скопирована. Её можно вставить в сообщение.");

    ASSERT_TRUE(click(QStringLiteral("КОЛХОЗ")));
    // The outcome must be set before the click, as the toast depends on it. A failed share has
    // still been handed the text, so `shared` grows in this case too.
    sharer.outcome = platform::ShareOutcome::Failed;
    ASSERT_TRUE(click(SHARE));
    ASSERT_EQ(sharer.shared.size(), 2u);
    EXPECT_EQ(sharer.shared[1],
              "ZIRK Dedora · статистика · КОЛХОЗ · игр: 1\n"
              "1. \u2068Пётр\u2069: +100 ₽ за 1 игру\n"
              "2. \u2068Анна\u2069: -100 ₽ за 1 игру");
    EXPECT_EQ(toast_and_close(), "Не удалось поделиться статистикой");

    // The system's share sheet takes it from there: nothing more to say.
    sharer.outcome = platform::ShareOutcome::Offered;
    ASSERT_TRUE(click(SHARE));
    EXPECT_EQ(sharer.shared.size(), 3u);
    // The two earlier toasts have been closed by `toast_and_close()`, so an empty list means that
    // this share raised none.
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(StatisticsView, AnArchiveDamagedMeanwhileIsNoArchive) {
    write_file(HISTORY_PATH, json::array({game("zirk", "2024-05-03", {{"Иван", 1}})}).dump());
    start();
    c()._show_completed_history();
    pump();
    // The entry button was made from the good file, and the damage comes before the press. The
    // view must therefore read the file anew when it opens, and so must the completed-games screen
    // on the way back.
    write_file(HISTORY_PATH, "[{\"mode\": \"zirk\", \"players\": [");  // cut off since
    ASSERT_TRUE(click(ENTRY));
    EXPECT_EQ(c().current_view(), "statistics");
    EXPECT_NE(label(QStringLiteral("Сохранённых игр пока нет")), nullptr);
    EXPECT_TRUE(panel_widgets().isEmpty());
    // Unlike a mode without games, which keeps the share button, an archive without games has
    // nothing to share.
    EXPECT_EQ(button(SHARE), nullptr);
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(c().current_view(), "history");
    EXPECT_NE(label(QStringLiteral("Сохранённых игр пока нет")), nullptr);
}

// Long names and amounts far beyond a game's: every panel stays inside the window, and every
// line inside its panel, at the narrowest phone and sideways.
TEST_F(StatisticsView, EveryPanelFitsWithLongNamesAndHugeSums) {
    // Two kinds of difficult name: 40 letters with no space to wrap at, and 230 characters in
    // words of eight letters, long enough to be cut. The pieces are strings because a Cyrillic
    // letter takes two bytes in UTF-8.
    std::string unbroken, endless;
    for (int i = 0; i < 40; ++i) unbroken += "Ж";
    for (int i = 0; i < 230; ++i) endless += i % 9 == 8 ? " " : "Щ";
    // Fits a signed 64-bit number, whose limit is about 9.22e18, but the four games add up to
    // 3.6e19, which is beyond even an unsigned one. The sum therefore has to be kept in something
    // wider.
    const json big = 9'000'000'000'000'000'000LL;
    json archive = json::array();
    for (int i = 0; i < 4; ++i) {
        archive.push_back(game("zirk", "2024-05-03T23:41:07",
                               {{"Александра Константиновна Преображенская-Милославская", big},
                                {unbroken, -9'000'000'000'000'000'000LL},
                                {endless, 1250},
                                {"Ян", -1250}}));
    }
    for (const QSize size : {QSize(360, 780), QSize(915, 412)}) {
        SCOPED_TRACE(size.width());
        open(archive, size.width(), size.height());
        scroll_to_end();
        QWidget* viewport = c().current_scroll()->viewport();
        // A maximum of zero means there is nothing to scroll sideways to, so no content is wider
        // than the viewport.
        EXPECT_EQ(c().current_scroll()->horizontalScrollBar()->maximum(), 0);
        const QList<QWidget*> ps = panel_widgets();
        ASSERT_EQ(ps.size(), 4);
        bool cut_name = false;
        for (QWidget* p : ps) {
            EXPECT_LE(p->mapTo(viewport, QPoint(p->width(), 0)).x(), viewport->width());
            for (auto* l : p->findChildren<QLabel*>()) {
                if (!l->isVisible()) continue;
                const QRect in_panel(l->mapTo(p, QPoint()), l->size());
                EXPECT_TRUE(p->rect().contains(in_panel)) << l->text().left(20).toStdString() << " sticks out of its panel";
                // A wrapping label's height depends on the width it was given, so it is asked for
                // that width; any other label is measured by its size hint. Less height than this
                // would cut off the text.
                const int needed = l->hasHeightForWidth() ? l->heightForWidth(l->width()) : l->sizeHint().height();
                EXPECT_LE(needed, l->height()) << l->text().left(20).toStdString() << " is cut off";
                // A label that does not wrap can be tall enough and still lose the end of its
                // line, so its text is measured across as well.
                if (!l->wordWrap()) {
                    EXPECT_LE(l->fontMetrics().horizontalAdvance(l->text()), l->width())
                        << l->text().toStdString() << " is wider than its place";
                }
                if (l->text().endsWith(QStringLiteral("…"))) cut_name = true;
            }
        }
        EXPECT_TRUE(cut_name) << "a name of more than 200 characters is cut as the other views cut it";
        EXPECT_TRUE(shows_text(QStringLiteral("+36000000000000000000 ₽"))) << "a total beyond 64 bits is written whole";
        destroy();
    }
}

TEST_F(StatisticsView, PanelsFarBelowAreMadeAsTheListNearsThem) {
    json archive = json::array();
    for (int i = 0; i < 60; ++i) {
        // Game i gives its own player 1000 - i and takes the same from Банкир. That makes 61
        // players, with totals falling from 1000 to 941 and Банкир last at -58230, so the order of
        // the panels is known beforehand.
        archive.push_back(game("zirk", "2024-05-03T23:41:07",
                               {{"Игрок " + std::to_string(i), 1000 - i}, {"Банкир", -(1000 - i)}}));
    }
    open(archive, 360, 780);
    // Must be counted before `panels()` is called, since that scrolls to the end and has the rest
    // made.
    const qsizetype at_open = panel_widgets().size();
    EXPECT_GT(at_open, 0);
    EXPECT_LT(at_open, 61) << "the panels far below the view are made later";
    const auto all = panels();
    ASSERT_EQ(all.size(), 61u) << "every panel is there once scrolled to";
    EXPECT_EQ(all.front().value(0), "Игрок 0");
    EXPECT_EQ(all[59].value(0), "Игрок 59");
    EXPECT_EQ(all.back().value(0), "Банкир");
    // The panels stand one under the other, the share button after the last.
    const QList<QWidget*> ps = panel_widgets();
    for (qsizetype i = 1; i < ps.size(); ++i) {
        // The point at a panel's full height lies just below its last row, so the strict
        // comparison asks for a gap between neighbours, not only that they do not overlap.
        ASSERT_GT(ps[i]->mapTo(&c(), QPoint()).y(), ps[i - 1]->mapTo(&c(), QPoint(0, ps[i - 1]->height())).y());
    }
    QAbstractButton* share = button(SHARE);
    ASSERT_NE(share, nullptr);
    EXPECT_GT(share->mapTo(&c(), QPoint()).y(), ps.back()->mapTo(&c(), QPoint(0, ps.back()->height())).y());
}

}  // namespace
}  // namespace zirk::testing
