// A name is text people can see, wherever it comes from: what a setup field takes as it is
// typed or pasted, and how a name read from a file stands on the game screen and in its log.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

#include "screens/game_test_support.h"

namespace zirk::testing {
namespace {

class NamesOnScreen : public ControllerTest {};

TEST_F(NamesOnScreen, ASetupFieldKeepsNoControlCharacterTypedOrPasted) {
    start(412, 915);
    c()._show_setup(GameMode::Zirk);
    pump();
    const auto fields = all_named<QLineEdit>(QStringLiteral("SetupPlayerName"));
    ASSERT_EQ(fields.size(), 2);
    QLineEdit* field = fields.at(0);
    focus(field);
    struct Case {
        QString pasted, shown;
    } cases[] = {
        {"Иван\tГрозный", "Иван Грозный"},
        {"Иван\nГрозный\r\n", "ИванГрозный"},
        {QString::fromUtf8("Ив\u0085ан\u2028\u2029"), "Иван"},
        {QString::fromUtf8("\x01\x1f\x7f" "Аня"), "Аня"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pasted.toStdString());
        field->clear();
        QGuiApplication::clipboard()->setText(k.pasted);
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        pump();
        EXPECT_EQ(field->text(), k.shown);
        EXPECT_EQ(field->cursorPosition(), k.shown.size()) << "the caret is not after the pasted text";
    }
    // Put in at the caret in the middle: the caret stays after what went in.
    field->setText(QStringLiteral("Аня"));
    field->setCursorPosition(1);
    field->insert(QStringLiteral("\tб\n"));
    EXPECT_EQ(field->text(), "А бня");
    EXPECT_EQ(field->cursorPosition(), 3);
}

// Names a file may hold: a line break and control characters, a right-to-left override, a
// stray closing isolate. On its own a name is shown cleaned; inside a line it stands in an
// isolate of its own whenever it could turn what follows it.
TEST_F(NamesOnScreen, ANameFromAFileIsShownCleanedAndKeepsToItsOwnPlace) {
    json record = new_game("zirk", first_names(3));
    record["players"][0]["name"] = "Ив\nан\x01";
    record["players"][1]["name"] = "\u202eнави";
    record["players"][2]["name"] = "Пётр\u2069\u202eX";
    write_state(record);
    start(600, 960);  // a tablet held upright: the roster and the line of the next player
    ASSERT_TRUE(click(QStringLiteral("ПРОДОЛЖИТЬ")));
    ASSERT_EQ(c().current_view(), "game");

    QStringList roster;
    for (QLabel* l : all_named<QLabel>(QStringLiteral("RosterName"))) roster << l->text();
    EXPECT_EQ(roster, QStringList({"Иван", "\u202eнави", "Пётр\u2069\u202eX"}));
    EXPECT_NE(label(QStringLiteral("СЛЕДУЮЩИЙ: \u2068\u202eнави\u2069  •  ХОД: ПО ЧАСОВОЙ")), nullptr)
        << "the next player's override would run on over the direction";

    ASSERT_TRUE(click(QStringLiteral("ПЛЮС")));
    const json& log = read_array(c().game_state(), "history");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(read_text(log[0], "text", ""), "Иван ПЛЮС +100 / \u2068Пётр\u202eX\u2069 −100");
}

}  // namespace
}  // namespace zirk::testing
