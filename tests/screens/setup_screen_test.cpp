// The setup screen driven as a player would: names typed into the rows, the draw, the
// price, the coloured balls and the start, with the files checked afterwards.
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <QAbstractItemView>
#include <QComboBox>

#include "screens/setup_screen.h"
#include "support/controller_fixture.h"
#include "ui/widgets.h"

namespace zirk {
namespace {

using testing::ControllerTest;

// Drives the setup screen through its widgets and checks what it shows, which starts it refuses
// and what the stored game holds. The helpers look widgets up by object name at every call, since
// adding or removing a row changes the lists. A test usually calls open(), fills the rows with
// type_names(), then presses buttons by their captions. An accepted start is checked by reading
// SAVE_PATH back, a refused one by its message and by that file being absent. The draw goes
// through the fixture's shuffler, whose order a test may set and whose calls it may count.
class SetupScreen : public ControllerTest {
protected:
    // Opens the setup of a mode on a started controller (no stored game unless written).
    void open(const char* mode, int w = 412, int h = 915) {
        start(w, h);
        // The mode must be a key that mode_of_key() knows, because its result is dereferenced
        // here; the tests pass "zirk" and "kolhoz".
        c()._show_setup(*mode_of_key(mode));
        pump();
    }

    // The tests index this list by row, so they rely on all_named() giving the fields from the top
    // row to the bottom one.
    QList<QLineEdit*> name_fields() { return all_named<QLineEdit>(QStringLiteral("SetupPlayerName")); }
    QList<QWidget*> named(const QString& name) { return all_named(name); }
    QList<QComboBox*> combos() { return all_named<QComboBox>(QStringLiteral("SetupColorChoice")); }
    QList<QLineEdit*> color_costs() { return all_named<QLineEdit>(QStringLiteral("SetupColorCost")); }
    // The drawn names as the drawn-order area shows them (empty when it shows nothing).
    QStringList shown_draw() {
        QStringList out;
        // A draw line holds its number badge as the first label and the name as the second, hence
        // index 1. A line with fewer than two labels is skipped instead of being read out of
        // range.
        for (QWidget* line : named(QStringLiteral("SetupDrawLine"))) {
            const auto labels = line->findChildren<QLabel*>();
            if (labels.size() >= 2) out << labels.at(1)->text();
        }
        return out;
    }
    // Adds rows until there are enough, then types into them in order. It takes five names at
    // most: at the limit the add button still accepts a press but adds no row, so the loop would
    // not end. It never removes a row, and typing goes after the text a field already holds, so it
    // is meant for empty fields.
    void type_names(const QStringList& names) {
        while (name_fields().size() < names.size()) ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
        for (int i = 0; i < names.size(); ++i) type_text(name_fields().at(i), names.at(i));
    }
    // Picks an item of a drop-down the way a finger does: opens the list, taps the item.
    void pick(QComboBox* box, int index) {
        ASSERT_NE(box, nullptr);
        box->showPopup();
        pump();
        QAbstractItemView* view = box->view();
        // visualRect() answers in the coordinates of the view's viewport, so the press goes to the
        // viewport and not to the view. The list has to be open and laid out by then, which is why
        // events are pumped after showPopup().
        const QRect item = view->visualRect(view->model()->index(index, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
        pump();
    }
    // The message of the top dialog, which is then dismissed with its button.
    QString take_toast() {
        DialogOverlay* d = top_dialog();
        if (d == nullptr) return {};
        // The text is read before the press because closing destroys the dialog. With no dialog
        // open an empty string comes back, so a comparison with an expected message fails instead
        // of crashing.
        const QString message = dialog_message(d);
        EXPECT_TRUE(click(QStringLiteral("ПОНЯТНО")));
        return message;
    }
    // A stored game whose players and ball price differ from those the tests enter (Old1 against
    // Ann, 50 against 70), so the file shows whether it was replaced. Only the status varies, as
    // it decides whether the start asks first.
    static json running_game(const char* status) {
        return json{{"version", 4},
                    {"mode", "zirk"},
                    {"status", status},
                    {"ball_cost", 50},
                    {"zirk_cost", 100},
                    {"players", json::array({{{"name", "Old1"}, {"balance", 0}}, {{"name", "Old2"}, {"balance", 0}}})}};
    }
};

// The expected pixels are results for this window, not the design sizes: _rh(44) comes to 41 here,
// while on the compact phone further down _rh(40) comes to 34. Changing the default size of open()
// can therefore change these numbers.
TEST_F(SetupScreen, FreshZirkSetupShowsTwoEmptyRowsAndThePriceWithTheSizesOfAPhone) {
    open("zirk");  // 412 x 915: a phone, not compact
    EXPECT_EQ(c().current_view(), "setup");
    ASSERT_EQ(name_fields().size(), 2);
    for (QLineEdit* f : name_fields()) {
        EXPECT_TRUE(f->text().isEmpty());
        EXPECT_EQ(f->placeholderText(), "Имя игрока");
        EXPECT_EQ(f->height(), 41) << "name field _rh(44)";
    }
    for (QWidget* row : named(QStringLiteral("SetupPlayerRow"))) EXPECT_GE(row->height(), 43);
    EXPECT_TRUE(named(QStringLiteral("SetupRemovePlayer")).isEmpty()) << "no × with two rows";
    EXPECT_TRUE(shown_draw().isEmpty());
    ASSERT_NE(c().setup_screen().ball_cost_edit(), nullptr);
    EXPECT_EQ(c().setup_screen().ball_cost_edit()->text(), "100");
    EXPECT_EQ(c().setup_screen().ball_cost_edit()->height(), 41);
    EXPECT_EQ(by_name(QStringLiteral("SetupColorsPanel")), nullptr);
    EXPECT_TRUE(shows_text("ИГРА В ЗИРКА"));
    EXPECT_TRUE(shows_text("ZIRK = двойная стоимость шара"));
    QLabel* title = label("ИГРА В ЗИРКА");
    EXPECT_EQ(title->font().pixelSize(), 20);
    QWidget* logo = by_name(QStringLiteral("SetupLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(46, 46));
    // Both corners are mapped to the window because the title and the logo need not share a
    // parent. The title must begin at least 9 pixels right of the logo's right edge: a logo 46
    // wide at x = 12 would put it at 67 or beyond.
    EXPECT_GE(title->mapTo(&c(), QPoint(0, 0)).x(), logo->mapTo(&c(), QPoint(logo->width(), 0)).x() + 9)
        << "the title runs under the logo";

    QAbstractButton* add = button(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), "Максимум 5 игроков");
    EXPECT_EQ(add->height(), 39);
    EXPECT_EQ(add->font().pixelSize(), 13);
    QAbstractButton* draw = button(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА"));
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->height(), 43);
    EXPECT_EQ(draw->font().pixelSize(), 14);
    QAbstractButton* start_button = button(QStringLiteral("НАЧАТЬ ИГРУ"));
    ASSERT_NE(start_button, nullptr);
    EXPECT_EQ(start_button->height(), 52);
    EXPECT_EQ(start_button->font().pixelSize(), 18);
    EXPECT_EQ(qobject_cast<ui::KitButton*>(start_button)->kind(), ui::ButtonKind::Zirk);

    // Back discards everything.
    type_text(name_fields().at(0), QStringLiteral("Аня"));
    ASSERT_TRUE(click(QStringLiteral("‹")));
    EXPECT_EQ(c().current_view(), "home");
    // The setup is shown again by the same controller, so an empty field means that leaving the
    // screen dropped the name, not that a new app began without it.
    c()._show_setup(GameMode::Zirk);
    pump();
    EXPECT_TRUE(name_fields().at(0)->text().isEmpty());
}

TEST_F(SetupScreen, RowsGainRemoveButtonsFromThreeOnAndStopAtFive) {
    open("zirk");
    type_names({"A", "B", "C", "D"});
    ASSERT_EQ(name_fields().size(), 4);
    const auto removes = named(QStringLiteral("SetupRemovePlayer"));
    ASSERT_EQ(removes.size(), 4);
    EXPECT_EQ(removes.at(0)->width(), 33);
    EXPECT_EQ(removes.at(0)->height(), 33);

    ASSERT_TRUE(click(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")));
    // With no order set, the fixture's shuffler leaves the names as typed, which makes the
    // expected draw predictable.
    EXPECT_EQ(shown_draw(), QStringList({"A", "B", "C", "D"}));
    ASSERT_TRUE(click(QStringLiteral("Удалить игрока 2")));
    ASSERT_EQ(name_fields().size(), 3);
    QStringList left;
    for (QLineEdit* f : name_fields()) left << f->text();
    EXPECT_EQ(left, QStringList({"A", "C", "D"}));
    QStringList badges;
    // findChild() returns the row's first label, which is the number badge. The numbers follow the
    // position and not the player: after B is removed, C moves from 3 to 2 and D from 4 to 3.
    for (QWidget* row : named(QStringLiteral("SetupPlayerRow"))) badges << row->findChild<QLabel*>()->text();
    EXPECT_EQ(badges, QStringList({"1", "2", "3"}));
    EXPECT_TRUE(shown_draw().isEmpty()) << "removing a row withdraws the draw";

    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
    ASSERT_EQ(name_fields().size(), 5);
    // The button is still found and pressed with five rows; the press is simply ignored. The
    // colour rows differ here, as their limit answers with a message.
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
    EXPECT_EQ(name_fields().size(), 5) << "a sixth row must not appear";
    EXPECT_EQ(top_dialog(), nullptr) << "and no message is shown";

    // The same caption works three times because the rows are renumbered after each removal, so
    // there is a player 1 again. Five rows become two, and at two the remove buttons disappear.
    ASSERT_TRUE(click(QStringLiteral("Удалить игрока 1")));
    ASSERT_TRUE(click(QStringLiteral("Удалить игрока 1")));
    ASSERT_TRUE(click(QStringLiteral("Удалить игрока 1")));
    EXPECT_EQ(name_fields().size(), 2);
    EXPECT_TRUE(named(QStringLiteral("SetupRemovePlayer")).isEmpty());
}

// The start needs good names first, then makes the draw if there is none, and only then looks at
// the price. That is why a refused price leaves a draw on show and a refused name does not.
TEST_F(SetupScreen, RefusalsOfTheDrawAndTheStartComeInTheirOrder) {
    struct Case {
        QStringList names;
        QString price;
        QString message;
    };
    // The rows are judged from the top and the first bad one picks the message. In Аня, Аня, ""
    // the second row repeats a name before the empty third is reached; in "", Аня, Аня the empty
    // first row comes earlier, so the message is the one about filling in the names.
    const Case cases[] = {
        {{"", "Боря"}, "100", "Заполните имена всех добавленных игроков"},
        {{"Аня", " аня "}, "100", "Имена игроков должны различаться"},
        {{"Аня", "Аня", ""}, "100", "Имена игроков должны различаться"},
        {{"", "Аня", "Аня"}, "100", "Заполните имена всех добавленных игроков"},
        // One player however the name is spelt: composed or not, with a no-break space or a
        // zero-width one, in capitals; the statistics would gather them as one.
        {{"Пётр", "Пе\u0308тр"}, "100", "Имена игроков должны различаться"},
        {{"Иван", "Иван\u00a0"}, "100", "Имена игроков должны различаться"},
        {{"Иван Петров", "ИВАН\u2003ПЕТРОВ"}, "100", "Имена игроков должны различаться"},
        {{"Ив\u200bан", "Иван"}, "100", "Имена игроков должны различаться"},
        {{"\u200b\u2060", "Боря"}, "100", "Заполните имена всех добавленных игроков"},
        {{"Аня", "Боря"}, "0", "Стоимость шара должна быть больше нуля"},
        {{"Аня", "Боря"}, "", "Стоимость шара должна быть больше нуля"},
        {{"Аня", "Боря"}, "-5", "Стоимость шара должна быть больше нуля"},
        {{"Аня", "Боря"}, "99999999999999999999", "Сумма слишком велика"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.names.join('|').toStdString() + " price " + k.price.toStdString());
        // Each case begins with two empty rows again, so that type_names() does not type after the
        // names of the case before.
        open("zirk");
        type_names(k.names);
        retype(c().setup_screen().ball_cost_edit(), k.price);
        // The price doubles as the marker of the case's kind: "100" means that the names are at
        // fault. A new case with a bad price must use another value, and one with bad names must
        // keep "100", or the wrong checks run.
        const bool names_bad = k.price == "100";
        if (names_bad) {
            ASSERT_TRUE(click(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")));
            EXPECT_EQ(take_toast(), k.message) << "draw button";
            EXPECT_TRUE(shown_draw().isEmpty());
        }
        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
        EXPECT_EQ(take_toast(), k.message) << "start button";
        EXPECT_EQ(top_dialog(), nullptr) << "one message only";
        EXPECT_EQ(c().current_view(), "setup");
        EXPECT_FALSE(file_exists(SAVE_PATH)) << "a refused start wrote a game";
        EXPECT_EQ(name_fields().size(), k.names.size());
        // A refusal leaves the fields exactly as typed. The spaces around " аня " and the
        // zero-width characters stay, although the comparison of names disregards them.
        for (int i = 0; i < k.names.size(); ++i) EXPECT_EQ(name_fields().at(i)->text(), k.names.at(i));
        if (!names_bad) {
            EXPECT_EQ(shown_draw().size(), 2) << "the draw made by the start stays on show";
        }
    }
}

TEST_F(SetupScreen, DrawShowsTheOrderAndTheStartUsesIt) {
    // Reversing gives a known order that differs from the typed one. If the order stayed as typed,
    // a start that ignored the draw and read the rows would pass as well.
    shuffler.order = [](std::vector<std::string>& v) { std::reverse(v.begin(), v.end()); };
    open("zirk");
    type_names({" Аня ", "Боря", "Вика"});
    ASSERT_TRUE(click(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")));
    EXPECT_EQ(shown_draw(), QStringList({"Вика", "Боря", "Аня"})) << "names trimmed, in the shuffled order";
    EXPECT_TRUE(shows_text("ПОРЯДОК ХОДА"));
    const auto lines = named(QStringLiteral("SetupDrawLine"));
    ASSERT_EQ(lines.size(), 3);
    for (int i = 0; i < lines.size(); ++i) {
        auto* badge = qobject_cast<ui::KitLabel*>(lines.at(i)->findChildren<QLabel*>().at(0));
        ASSERT_NE(badge, nullptr);
        ASSERT_TRUE(badge->box_style().has_value());
        // One comparison checks both directions: the first badge must have the green border and
        // the later ones must not.
        EXPECT_EQ(badge->box_style()->border_color == ui::GREEN, i == 0) << "only the first drawn badge is active";
        EXPECT_EQ(lines.at(i)->findChildren<QLabel*>().at(1)->font().pixelSize(), 13);
    }

    // An added empty row leaves the draw; the draw button then refuses and the draw stays.
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
    EXPECT_EQ(shown_draw().size(), 3);
    ASSERT_TRUE(click(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")));
    EXPECT_EQ(take_toast(), "Заполните имена всех добавленных игроков");
    EXPECT_EQ(shown_draw(), QStringList({"Вика", "Боря", "Аня"}));

    retype(c().setup_screen().ball_cost_edit(), QStringLiteral("150"));
    // The fourth row is still empty, yet the start goes through: a draw is on show, so its three
    // names are used and no new draw is asked for.
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    EXPECT_EQ(c().current_view(), "game");
    const json stored = read_json(SAVE_PATH);
    ASSERT_TRUE(stored.is_object());
    EXPECT_EQ(stored["players"], json::parse(R"([{"name":"Вика","balance":0},{"name":"Боря","balance":0},{"name":"Аня","balance":0}])"));
    EXPECT_EQ(stored["ball_cost"], 150);
    // The ZIRK price is derived as twice the ball price, so 150 gives 300.
    EXPECT_EQ(stored["zirk_cost"], 300);
    EXPECT_EQ(stored["status"], "running");
    EXPECT_EQ(stored["mode"], "zirk");
    EXPECT_EQ(stored["created_at"], "2024-05-01T12:00:00");
    EXPECT_EQ(stored["app_data_id"], APP_DATA_ID);
    // A ZIRK game leaves this key out altogether; it does not store an empty list.
    EXPECT_FALSE(stored.contains("color_balls"));
}

TEST_F(SetupScreen, TypingANameWithdrawsTheDrawAndStartWithoutDrawDrawsAtOnce) {
    shuffler.order = [](std::vector<std::string>& v) { std::reverse(v.begin(), v.end()); };
    open("zirk");
    type_names({"Ann", "Bob"});
    ASSERT_TRUE(click(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")));
    ASSERT_EQ(shown_draw().size(), 2);
    QLineEdit* second = name_fields().at(1);
    type_text(second, QStringLiteral("x"));
    EXPECT_TRUE(shown_draw().isEmpty()) << "one letter withdraws the draw";
    EXPECT_TRUE(second->hasFocus()) << "the field keeps the focus while typing";
    // The widgets are compared, not their texts. A rebuilt row could show the same name, but it
    // would be another object and the focus would be gone in the middle of a word.
    EXPECT_EQ(name_fields().at(1), second) << "rows are not rebuilt by typing";

    // Counted after the first draw, so that only the start's own shuffle is measured. The draw was
    // withdrawn by typing, so exactly one more is due.
    const int shuffles = shuffler.calls;
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    EXPECT_EQ(shuffler.calls, shuffles + 1);
    // Ann and Bobx reversed once put Bobx first; a second shuffle would bring Ann back to the
    // front.
    EXPECT_EQ(read_json(SAVE_PATH)["players"][0]["name"], "Bobx");
}

TEST_F(SetupScreen, CompactPhoneBadgesAndCostField) {
    // Kolhoz is used because the colour rows measured at the end are not part of the ZIRK setup.
    open("kolhoz", 360, 780);
    // Draw lines exist only after a draw, and the draw refuses empty names, so both rows are
    // filled before anything is measured.
    type_names({"A", "B"});
    ASSERT_TRUE(click(QStringLiteral("СЛУЧАЙНАЯ ЖЕРЕБЬЁВКА")));
    for (QWidget* row : named(QStringLiteral("SetupPlayerRow"))) {
        EXPECT_EQ(row->findChild<QLabel*>()->size(), QSize(42, 30));
    }
    for (QWidget* line : named(QStringLiteral("SetupDrawLine"))) {
        EXPECT_EQ(line->findChildren<QLabel*>().at(0)->size(), QSize(40, 28));
    }
    ASSERT_EQ(color_costs().size(), 1);
    EXPECT_EQ(color_costs().at(0)->size(), QSize(76, 34)) << "76 wide, _rh(40) high on a compact phone";
    EXPECT_EQ(combos().at(0)->height(), 34);
}

TEST_F(SetupScreen, KolhozColourRowsAndTheirRefusals) {
    open("kolhoz");
    EXPECT_TRUE(shows_text("ИГРА В КОЛХОЗ"));
    EXPECT_TRUE(shows_text("СТОИМОСТЬ БЕЛОГО ШАРА"));
    ASSERT_EQ(combos().size(), 1);
    EXPECT_EQ(combos().at(0)->currentText(), "ЖЁЛТЫЙ");
    EXPECT_EQ(combos().at(0)->count(), 10);
    EXPECT_EQ(color_costs().at(0)->text(), "200");
    EXPECT_EQ(color_costs().at(0)->size(), QSize(90, 37));
    EXPECT_TRUE(named(QStringLiteral("SetupRemoveColor")).isEmpty());
    EXPECT_EQ(qobject_cast<ui::KitButton*>(button(QStringLiteral("НАЧАТЬ ИГРУ")))->kind(), ui::ButtonKind::Kolhoz);

    QAbstractButton* add = button(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->height(), 37);
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР")));
    ASSERT_EQ(combos().size(), 2);
    EXPECT_EQ(combos().at(1)->currentText(), "ЗЕЛЁНЫЙ");

    // Row 2 may not take row 1's colour; it shows its own again.
    pick(combos().at(1), 0);
    EXPECT_EQ(take_toast(), "Этот цвет уже добавлен. Выберите другой цвет.");
    EXPECT_EQ(combos().at(1)->currentText(), "ЗЕЛЁНЫЙ");
    // A free colour changes that row only (row 2 becomes КРАСНЫЙ).
    pick(combos().at(1), 2);
    // Picking the colour of another row opens a message, so the absence of a dialog shows that the
    // choice was accepted.
    EXPECT_EQ(top_dialog(), nullptr);
    EXPECT_EQ(combos().at(1)->currentText(), "КРАСНЫЙ");
    // ЖЁЛТЫЙ (index 0) and КРАСНЫЙ (index 2) are taken now, so the new row gets index 1, the
    // colour that row 2 has just given up.
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР")));
    EXPECT_EQ(combos().at(2)->currentText(), "ЗЕЛЁНЫЙ") << "the lowest free colour";

    // Two different prices let each one be traced to its row. After the first row is removed, 350
    // must still stand beside КРАСНЫЙ and 400 beside ЗЕЛЁНЫЙ.
    retype(color_costs().at(1), QStringLiteral("350"));
    retype(color_costs().at(2), QStringLiteral("400"));
    ASSERT_TRUE(click(QStringLiteral("Удалить цветной шар 1")));
    ASSERT_EQ(combos().size(), 2);
    EXPECT_EQ(combos().at(0)->currentText(), "КРАСНЫЙ");
    EXPECT_EQ(color_costs().at(0)->text(), "350");
    EXPECT_EQ(color_costs().at(1)->text(), "400");

    // These two rows take the lowest free colours: ЖЁЛТЫЙ, released by the removal above, and then
    // СИНИЙ. The stored game confirms both at the end.
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР")));
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР")));
    ASSERT_EQ(combos().size(), 4);
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ЦВЕТНОЙ ШАР")));
    EXPECT_EQ(take_toast(), "Можно выбрать до 4 разных цветов");
    EXPECT_EQ(combos().size(), 4);

    // The start checks every price; an emptied one stops it.
    type_names({"Ann", "Bob"});
    retype(color_costs().at(3), QString());
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    EXPECT_EQ(take_toast(), "Стоимость каждого цветного шара должна быть больше нуля");
    EXPECT_FALSE(file_exists(SAVE_PATH));
    retype(color_costs().at(3), QStringLiteral("99999999999999999999"));
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    EXPECT_EQ(take_toast(), "Сумма слишком велика") << "a price beyond the range would start as another number";
    EXPECT_FALSE(file_exists(SAVE_PATH));
    // The largest signed 64-bit number must pass, since the check may refuse only what does not
    // fit. The price tried before it has twenty digits, this one nineteen.
    retype(color_costs().at(3), QStringLiteral("9223372036854775807"));
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    EXPECT_EQ(c().current_view(), "game");
    const json balls = read_json(SAVE_PATH)["color_balls"];
    // The count is asserted first because the lines below index up to 3. The balls are stored in
    // the order of the rows, not of the drop-down list, so КРАСНЫЙ comes before ЖЁЛТЫЙ.
    ASSERT_EQ(balls.size(), 4u);
    EXPECT_EQ(balls[0], json::parse(R"({"name":"КРАСНЫЙ","hex":"#d64c45","cost":350})"));
    EXPECT_EQ(balls[1], json::parse(R"({"name":"ЗЕЛЁНЫЙ","hex":"#2bb56d","cost":400})"));
    EXPECT_EQ(balls[2]["name"], "ЖЁЛТЫЙ");
    EXPECT_EQ(balls[3]["name"], "СИНИЙ");
    EXPECT_EQ(balls[3]["cost"], INT64_MAX) << "the largest price there is";
}

TEST_F(SetupScreen, StartingOverAnUnfinishedGameAsksFirst) {
    for (const char* status : {"running", "settlement"}) {
        SCOPED_TRACE(status);
        destroy();
        write_state(running_game(status));
        make();  // no start-up: the stored game is found only when НАЧАТЬ ИГРУ is pressed
        c()._show_setup(GameMode::Zirk);
        pump();
        type_names({"Ann", "Bob"});
        retype(c().setup_screen().ball_cost_edit(), QStringLiteral("70"));
        // The whole text is kept, so even a rewrite that changed a single character before the
        // answer would be noticed.
        const std::string before = *read_file(SAVE_PATH);

        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
        DialogOverlay* confirm = top_dialog();
        ASSERT_NE(confirm, nullptr) << "an unfinished game was about to be replaced without a question";
        EXPECT_EQ(dialog_title(confirm), "НОВАЯ ИГРА");
        EXPECT_EQ(dialog_message(confirm), "Незавершённая игра будет удалена. Начать новую игру?");
        EXPECT_EQ(*read_file(SAVE_PATH), before) << "nothing is written before the answer";

        ASSERT_TRUE(click(QStringLiteral("ОТМЕНА")));
        EXPECT_EQ(top_dialog(), nullptr);
        EXPECT_EQ(c().current_view(), "setup");
        EXPECT_EQ(*read_file(SAVE_PATH), before) << "cancel must keep the stored game";
        EXPECT_EQ(name_fields().at(0)->text(), "Ann");
        EXPECT_EQ(c().setup_screen().ball_cost_edit()->text(), "70");
        // The start made this draw before it asked, and cancelling does not withdraw it. The next
        // press therefore starts with the players in the order already shown.
        EXPECT_EQ(shown_draw().size(), 2);

        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
        ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ НОВУЮ")));
        EXPECT_EQ(c().current_view(), "game");
        const json stored = read_json(SAVE_PATH);
        EXPECT_EQ(stored["ball_cost"], 70);
        EXPECT_EQ(stored["status"], "running");
        EXPECT_EQ(stored["players"][0]["name"], "Ann");
    }

    // A stored game that is not unfinished is replaced without a question.
    destroy();
    write_state(running_game("completed"));
    make();
    c()._show_setup(GameMode::Zirk);
    pump();
    type_names({"Ann", "Bob"});
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    EXPECT_EQ(top_dialog(), nullptr);
    EXPECT_EQ(c().current_view(), "game");
    // The file held "completed" before the press, so "running" shows that it was really replaced.
    EXPECT_EQ(read_json(SAVE_PATH)["status"], "running");
}

}  // namespace
}  // namespace zirk
