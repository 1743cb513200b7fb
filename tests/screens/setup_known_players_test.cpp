// The known players of the archive offered under the setup's name fields: read from a real
// archive file off the interface thread, in their order, by the prefix of their name key,
// without the players already named, and a name pressed into its field.
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QScrollArea>

#include "screens/setup_screen.h"
#include "shell/keyboard_reveal.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "support/controller_fixture.h"

namespace zirk {
namespace {

using testing::ControllerTest;

// An archived game, as the app writes it, of these players.
json archived(const std::vector<std::string>& names, const char* mode = "zirk") {
    json players = json::array();
    for (const std::string& n : names) players.push_back({{"name", n}, {"balance", 0}});
    return json{{"version", 4},     {"mode", mode},         {"status", "completed"}, {"players", players},
                {"ball_cost", 50},  {"history", json::array()}, {"completed_at", "2024-05-01T10:00:00"}};
}

class SetupKnownPlayers : public ControllerTest {
protected:
    // Starts the app, opens the setup of ZIRK and waits for the archive's players.
    void open_setup(int w = 412, int h = 915) {
        start(w, h);
        c()._show_setup(GameMode::Zirk);
        pump();
        wait_for_players();
    }
    void wait_for_players() {
        QElapsedTimer waited;
        waited.start();
        while (c().setup_screen().known_players().loading() && waited.elapsed() < 30000) QTest::qWait(2);
        ASSERT_FALSE(c().setup_screen().known_players().loading()) << "the archive's reading never ended";
        pump();
    }
    void write_archive(const json& games) { write_file(HISTORY_PATH, to_file_text(games)); }

    QList<QLineEdit*> name_fields() { return all_named<QLineEdit>(QStringLiteral("SetupPlayerName")); }
    // The names offered now, top to bottom.
    QStringList offered() {
        QStringList out;
        for (QAbstractButton* b : all_named<QAbstractButton>(QStringLiteral("SetupOfferedName"))) out << b->text();
        return out;
    }
};

TEST_F(SetupKnownPlayers, OfferedByGamesThenRecencyByTheKeysPrefixWithoutThePlayersNamed) {
    // Newest game first: Аня 3 games, Боря 3 (the older), Алёна 2, then the games of one.
    write_archive(json::array({archived({"АНЯ", "Алёна"}), archived({"Боря", "Алена"}, "kolhoz"),
                               archived({"Боря", "аня", "Алёна"}), archived({"Аня", "Боря", "Антон"}),
                               archived({"Дима", "Гена"})}));
    open_setup();
    EXPECT_TRUE(offered().isEmpty()) << "nothing before a field has the focus";
    EXPECT_EQ(c().setup_screen().offer_box(), nullptr);

    struct Step {
        const char* what;
        int field;
        QString typed;  // typed into the field, after what it held
        QStringList offered;
    };
    const Step steps[] = {
        {"an empty field: the most frequent five, in the newest spelling", 0, "",
         {"АНЯ", "Боря", "Алёна", "Алена", "Антон"}},
        {"a prefix, in any case", 0, "А", {"АНЯ", "Алёна", "Алена", "Антон"}},
        {"ё apart from е", 0, "лё", {"Алёна"}},
        {"the key's case folded", 1, "ан", {"АНЯ", "Антон"}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        type_text(name_fields().at(s.field), s.typed);
        EXPECT_EQ(offered(), s.offered);
    }
    // Field 1 holds "Алё", which names nobody yet; then it names Аня, who is offered for
    // field 2 no more.
    QLineEdit* second = name_fields().at(1);
    second->clear();
    pump();
    EXPECT_EQ(offered(), QStringList({"АНЯ", "Боря", "Алёна", "Алена", "Антон"}));
    name_fields().at(0)->setText(QStringLiteral(" аня "));
    pump();
    EXPECT_EQ(offered(), QStringList({"Боря", "Алёна", "Алена", "Антон", "Дима"})) << "named in another spelling";

    // The offer sits under the field, never over it, each name a fingertip high.
    QWidget* box = c().setup_screen().offer_box();
    ASSERT_NE(box, nullptr);
    EXPECT_GE(box->mapTo(&c(), QPoint()).y(), second->mapTo(&c(), QPoint(0, second->height())).y());
    for (QAbstractButton* b : all_named<QAbstractButton>(QStringLiteral("SetupOfferedName"))) EXPECT_GE(b->height(), 40);

    unfocus();
    EXPECT_TRUE(offered().isEmpty()) << "the offer goes with the focus";
}

TEST_F(SetupKnownPlayers, APressedNameFillsTheFieldAndMovesOnToTheNextEmptyOne) {
    write_archive(json::array({archived({"Аня", "Боря", "Вика"})}));
    open_setup();
    ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
    type_text(name_fields().at(2), "Гена");
    focus(name_fields().at(0));
    ASSERT_EQ(offered(), QStringList({"Аня", "Боря", "Вика"}));
    ASSERT_TRUE(click(QStringLiteral("Боря")));
    EXPECT_EQ(c().setup_screen().players(), (std::vector<std::string>{"Боря", "", "Гена"}));
    EXPECT_TRUE(name_fields().at(1)->hasFocus()) << "on to the next empty field";
    EXPECT_EQ(offered(), QStringList({"Аня", "Вика"}));

    ASSERT_TRUE(click(QStringLiteral("Вика")));
    EXPECT_EQ(c().setup_screen().players(), (std::vector<std::string>{"Боря", "Вика", "Гена"}));
    EXPECT_EQ(QApplication::focusWidget(), nullptr) << "no empty field left: typing is over";
    EXPECT_TRUE(offered().isEmpty());

    // The names pressed start the game as typed ones would.
    ASSERT_TRUE(click(QStringLiteral("НАЧАТЬ ИГРУ")));
    ASSERT_EQ(c().current_view(), "game");
    EXPECT_EQ(read_json(SAVE_PATH)["players"].size(), 3u);
}

TEST_F(SetupKnownPlayers, NothingIsOfferedWithoutPlayersAndADamagedEntryIsPassedOver) {
    struct Case {
        const char* what;
        std::string archive;  // the file's text; none: no file
        QStringList offered;
    };
    const json damaged = json::array({7, json{{"players", "Аня"}}, json{{"players", json::array({5, {{"name", 3}}})}},
                                      archived({"Вика"}), json{{"players", json::array({{{"name", "Гена"}}})}}});
    const Case cases[] = {
        {"no archive", "", {}},
        {"an empty archive", "[]", {}},
        {"an archive that is not JSON", "[{\"players\": [", {}},
        // A name stored as a number is read as its digits, as everywhere.
        {"damaged entries among good ones", damaged.dump(), {"3", "Вика", "Гена"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        destroy();
        QFile::remove(path_of(HISTORY_PATH));
        if (!k.archive.empty()) write_file(HISTORY_PATH, k.archive);
        open_setup();
        focus(name_fields().at(0));
        EXPECT_EQ(offered(), k.offered);
        EXPECT_EQ(c().setup_screen().offer_box() == nullptr, k.offered.isEmpty()) << "without names the setup looks as always";
    }
}

TEST_F(SetupKnownPlayers, OnAPhoneTheFieldAndItsNamesStayAboveTheOnScreenKeyboard) {
    write_archive(json::array({archived({"Аня", "Боря", "Вика", "Гена", "Дима"})}));
    struct Size {
        int w, h;
        bool names_fit;  // the field and its five names fit above the keyboard
    };
    for (const Size& size : {Size{412, 915, true}, Size{915, 412, false}}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        destroy();
        keyboard.on_screen = true;
        open_setup(size.w, size.h);
        ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
        ASSERT_TRUE(click(QStringLiteral("＋  ДОБАВИТЬ ИГРОКА")));
        QLineEdit* field = name_fields().at(3);
        focus(field);
        run_due();
        QWidget* box = c().setup_screen().offer_box();
        ASSERT_NE(box, nullptr);
        ASSERT_NE(c().keyboard_reveal().keyboard_spacer(), nullptr);
        EXPECT_EQ(c().keyboard_reveal().keyboard_spacer()->minimumHeight(), c().keyboard_reveal().reserved_height());
        const int keyboard_top = size.h - c().keyboard_reveal().reserved_height();
        const int viewport_top = c().current_scroll()->viewport()->mapTo(&c(), QPoint()).y();
        const int field_top = field->mapTo(&c(), QPoint()).y();
        EXPECT_GE(field_top, viewport_top);
        EXPECT_LE(field_top + field->height(), keyboard_top);
        EXPECT_EQ(box->mapTo(&c(), QPoint(0, box->height())).y() <= keyboard_top, size.names_fit);

        unfocus();
        EXPECT_EQ(c().keyboard_reveal().keyboard_spacer()->minimumHeight(), 0) << "the room goes with the names";
    }

    // A keyboard of its own (a desktop) covers nothing: no room is kept.
    destroy();
    keyboard.on_screen = false;
    open_setup();
    focus(name_fields().at(1));
    run_due();
    EXPECT_NE(c().setup_screen().offer_box(), nullptr);
    EXPECT_TRUE(c().keyboard_reveal().keyboard_spacer().isNull());
}

TEST_F(SetupKnownPlayers, AGameArchivedSinceIsOfferedAtTheNextSetup) {
    write_archive(json::array({archived({"Аня", "Боря"})}));
    open_setup();
    focus(name_fields().at(0));
    EXPECT_EQ(offered(), QStringList({"Аня", "Боря"}));

    ASSERT_TRUE(click(QStringLiteral("‹")));
    write_archive(json::array({archived({"Вика", "Боря"}), archived({"Аня", "Боря"})}));
    c()._show_setup(GameMode::Kolhoz);
    pump();
    wait_for_players();
    focus(name_fields().at(0));
    EXPECT_EQ(offered(), QStringList({"Боря", "Вика", "Аня"}));
}

}  // namespace
}  // namespace zirk
