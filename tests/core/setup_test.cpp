/*
 * Covers the way from an empty setup screen to a running game record and from a finished record
 * back to a prefilled setup. GameSetup holds the player rows, the coloured balls and the drawn
 * order; edits to players clear the draw, while ball changes leave it alone. start_game makes a
 * draw if there is none, checks names, prices and colours, and returns either a record or a
 * message. The shuffle and the clock are passed in, so the tests can fix both and compare whole
 * records.
 */
#include "core/setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

using namespace zirk;

namespace {
// Fixed so that created_at, which takes the third text, can be compared exactly.
const Now kNow{1700000000.0, "12:34:56", "2023-11-14T12:34:56"};
// Leaves the drawn order equal to the row order.
const Shuffle kKeep = [](std::vector<std::string>&) {};
// Gives an order that is predictable yet differs from the rows, so a test can see that the shuffle
// was applied.
const Shuffle kReverse = [](std::vector<std::string>& v) { std::reverse(v.begin(), v.end()); };

// Assigns the rows directly, so a test can start from lists the row methods would not produce,
// such as a single player.
GameSetup with_names(std::string_view mode, std::vector<std::string> names) {
    GameSetup s = GameSetup::fresh(mode);
    s.players = std::move(names);
    return s;
}
}  // namespace

TEST(Palette, NamesAndColours) {
    // Records store a colour by its name and next_game_setup finds it again by that name, so a
    // renamed entry would no longer be recognised in finished games.
    ASSERT_EQ(KOLHOZ_COLORS.size(), 10u);
    EXPECT_STREQ(KOLHOZ_COLORS[0].name, "ЖЁЛТЫЙ");
    EXPECT_STREQ(KOLHOZ_COLORS[1].name, "ЗЕЛЁНЫЙ");
    EXPECT_STREQ(KOLHOZ_COLORS[9].name, "КОРИЧНЕВЫЙ");
    EXPECT_STREQ(KOLHOZ_COLORS[9].hex, "#805a3c");
    for (const auto& c : KOLHOZ_COLORS) {
        const std::string hex = c.hex;
        EXPECT_EQ(hex.size(), 7u);
        EXPECT_EQ(hex.find_first_of("ABCDEF"), std::string::npos) << c.name << " must have a lower-case colour";
    }
}

TEST(SetupLists, PlayerRows) {
    GameSetup s = GameSetup::fresh("zirk");
    EXPECT_EQ(s.players, (std::vector<std::string>{"", ""}));
    EXPECT_TRUE(s.color_balls.empty());
    EXPECT_FALSE(s.remove_player(0)) << "two rows are the minimum";
    s.players = {"А", "Б"};
    // A draw is made first so that the next steps can show which changes keep it and which clear
    // it.
    ASSERT_EQ(s.random_draw(kKeep), "");
    // Two rows plus three make five, the maximum.
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(s.add_player());
    EXPECT_FALSE(s.add_player()) << "a sixth row must not appear";
    EXPECT_EQ(s.players.size(), 5u);
    EXPECT_EQ(s.draw_order.size(), 2u) << "adding a row keeps the draw";
    // The removed row was added after the draw and is not part of it, yet the draw is cleared all
    // the same.
    EXPECT_TRUE(s.remove_player(4));
    EXPECT_TRUE(s.draw_order.empty()) << "removing a row clears the draw";
    // The comma operator resets the rows and draws in one expression; the outer parentheses keep
    // the macro from splitting it at the commas.
    ASSERT_EQ((s.players = {"А", "Б"}, s.random_draw(kKeep)), "");
    s.set_player_name(1, "Борис");
    EXPECT_EQ(s.players[1], "Борис");
    EXPECT_TRUE(s.draw_order.empty()) << "editing a name clears the draw";
    // A row index out of range is ignored by the setter and refused by the removal.
    s.set_player_name(9, "x");
    EXPECT_FALSE(s.remove_player(9));
}

TEST(RandomDraw, MessagesInRowOrder) {
    // The number of rows is checked first, then the rows from the top, and the first problem met
    // decides the message. In the second case the empty row 0 comes before the repeated name in
    // row 2; in the third the repeat in row 1 comes before the empty row 2.
    struct Case {
        std::vector<std::string> names;
        const char* message;
    } cases[] = {
        {{"Аня"}, "Введите минимум двух игроков"},
        {{"", "Аня", "Аня"}, "Заполните имена всех добавленных игроков"},
        {{"Аня", "аня", ""}, "Имена игроков должны различаться"},
        {{"  Ivan ", "IVAN"}, "Имена игроков должны различаться"},
        {{"Ёж", "ёж"}, "Имена игроков должны различаться"},
        {{"Аня", " \t "}, "Заполните имена всех добавленных игроков"},
    };
    for (const auto& c : cases) {
        GameSetup s = with_names("zirk", c.names);
        // An earlier draw is planted so that a refusal which cleared or replaced it would show.
        s.draw_order = {"X", "Y"};
        EXPECT_EQ(s.random_draw(kKeep), c.message);
        EXPECT_EQ(s.draw_order, (std::vector<std::string>{"X", "Y"})) << "a refused draw keeps the earlier one";
    }
    GameSetup s = with_names("zirk", {" Аня ", "Борис\t", "Вика"});
    EXPECT_EQ(s.random_draw(kReverse), "");
    EXPECT_EQ(s.draw_order, (std::vector<std::string>{"Вика", "Борис", "Аня"})) << "trimmed names, shuffled";
}

TEST(ColorChoices, AddRemoveAndChoose) {
    GameSetup s = GameSetup::fresh("kolhoz");
    // A fresh KOLHOZ setup begins with one ball, the first palette colour at 200, and never goes
    // below one.
    ASSERT_EQ(s.color_balls.size(), 1u);
    EXPECT_EQ(s.color_balls[0].color_index, 0);
    EXPECT_EQ(s.color_balls[0].cost, 200);
    EXPECT_FALSE(s.remove_color_ball(0)) << "the last ball stays";
    // Each new ball takes the lowest palette index not yet used, here 1, 2 and 3. An empty string
    // means success; any other text is the message for the user.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(s.add_color_ball(), "");
    EXPECT_EQ(s.color_balls[1].color_index, 1);
    EXPECT_EQ(s.color_balls[2].color_index, 2);
    EXPECT_EQ(s.color_balls[3].color_index, 3);
    EXPECT_EQ(s.color_balls[3].cost, 200);
    EXPECT_EQ(s.add_color_ball(), "Можно выбрать до 4 разных цветов");
    EXPECT_EQ(s.color_balls.size(), 4u);

    EXPECT_EQ(s.choose_color(1, 0), "Этот цвет уже добавлен. Выберите другой цвет.");
    EXPECT_EQ(s.color_balls[1].color_index, 1) << "a refused colour keeps the row's colour";
    EXPECT_EQ(s.choose_color(1, 1), "") << "the row's own colour may be chosen again";
    // Row 0 moves from colour 0 to 7, so the rows hold 7, 1, 2 and 3, and 0 becomes the lowest
    // free index again.
    EXPECT_EQ(s.choose_color(0, 7), "");
    EXPECT_EQ(s.next_unused_color_index(), 0);

    s.set_color_cost(2, "1 500 ₽");
    EXPECT_EQ(s.color_balls[2].cost, 1500);
    s.draw_order = {"A", "B"};
    EXPECT_TRUE(s.remove_color_ball(0));
    EXPECT_EQ(s.draw_order.size(), 2u) << "ball changes never touch the draw";

    // The list is filled directly because add_color_ball stops at four, and only ten balls can use
    // up the palette.
    s.color_balls.clear();
    for (Money k = 0; k < 10; ++k) s.color_balls.push_back({k, 200});
    EXPECT_EQ(s.next_unused_color_index(), -1);
}

TEST(StartGame, ZirkRecord) {
    GameSetup s = with_names("zirk", {"Аня", " Борис "});
    // No draw was made beforehand, so start_game makes one itself: the names are trimmed, then
    // reversed by the shuffle.
    const StartResult r = start_game(s, "150", kNow, kReverse);
    ASSERT_TRUE(r.record) << r.message;
    EXPECT_EQ(r.message, "");
    // The whole record is compared, so an extra key fails as surely as a missing one. zirk_cost is
    // twice the ball price, 2 * 150 = 300.
    const json want = {
        {"version", 4}, {"app_data_id", "ZIRK_DEDORA_LOCAL_V1"}, {"mode", "zirk"}, {"players", {{{"name", "Борис"}, {"balance", 0}}, {{"name", "Аня"}, {"balance", 0}}}},
        // clang-format off
        {"ball_cost", 150}, {"zirk_cost", 300}, {"bank", 0}, {"current_index", 0}, {"direction", 1},
        {"history", json::array()}, {"created_at", "2023-11-14T12:34:56"}, {"status", "running"},
        // clang-format on
    };
    EXPECT_EQ(*r.record, want) << "the drawn order is the turn order; ZIRK has no colour balls";
}

TEST(StartGame, KolhozRecordHasBallsInRowOrder) {
    GameSetup s = with_names("kolhoz", {"Аня", "Борис"});
    s.add_color_ball();
    // Row 0 gets a colour that stands later in the palette than that of row 1, which tells row
    // order from palette order in the record.
    s.choose_color(0, 4);
    s.set_color_cost(1, "350");
    const StartResult r = start_game(s, "100", kNow, kKeep);
    ASSERT_TRUE(r.record) << r.message;
    EXPECT_EQ((*r.record)["color_balls"],
              json::parse(R"([{"name":"ФИОЛЕТОВЫЙ","hex":"#8c5ac7","cost":200},
                              {"name":"ЗЕЛЁНЫЙ","hex":"#2bb56d","cost":350}])"));
    EXPECT_EQ((*r.record)["zirk_cost"], 200);
}

TEST(StartGame, StopsInTheirOrder) {
    // Where a case breaks two rules, the message shows which check runs first: a colour outside
    // the palette and a repeated colour are both reported before the zero price beside them. The
    // price 4611686018427387904 is 2^62, which fits Money, but its double is one past the maximum.
    // The clashing draw has valid rows, so the drawn names must be checked on their own.
    struct Case {
        const char* what;
        GameSetup setup;
        const char* price;
        const char* message;
    } cases[] = {
        {"draw refuses", with_names("zirk", {"Аня", ""}), "100", "Заполните имена всех добавленных игроков"},
        {"price zero", with_names("zirk", {"Аня", "Борис"}), "0", "Стоимость шара должна быть больше нуля"},
        {"price empty", with_names("zirk", {"Аня", "Борис"}), "", "Стоимость шара должна быть больше нуля"},
        {"price negative", with_names("zirk", {"Аня", "Борис"}), "-5", "Стоимость шара должна быть больше нуля"},
        {"price doubles past the range", with_names("zirk", {"Аня", "Борис"}), "4611686018427387904",
         "Сумма слишком велика"},
        {"drawn names clash", [] { GameSetup s = with_names("zirk", {"a", "b"}); s.draw_order = {"Аня", "АНЯ "}; return s; }(),
         "100", "Имена игроков должны различаться"},
        {"no coloured ball", [] { GameSetup s = with_names("kolhoz", {"Аня", "Борис"}); s.color_balls.clear(); return s; }(),
         "100", "Добавьте минимум один цветной шар"},
        {"colour out of the palette", [] { GameSetup s = with_names("kolhoz", {"Аня", "Борис"}); s.color_balls = {{0, 200}, {10, 0}}; return s; }(),
         "100", "Некорректный цвет шара. Выберите цвет заново."},
        {"colour twice", [] { GameSetup s = with_names("kolhoz", {"Аня", "Борис"}); s.color_balls = {{3, 200}, {3, 0}}; return s; }(),
         "100", "Каждый выбранный цвет должен быть уникальным"},
        {"colour price zero", [] { GameSetup s = with_names("kolhoz", {"Аня", "Борис"}); s.color_balls = {{0, 200}, {1, 0}}; return s; }(),
         "100", "Стоимость каждого цветного шара должна быть больше нуля"},
        {"price typed beyond the range", with_names("zirk", {"Аня", "Борис"}), "99999999999999999999", "Сумма слишком велика"},
        {"colour price typed beyond the range",
         [] { GameSetup s = with_names("kolhoz", {"Аня", "Борис"}); s.set_color_cost(0, "99999999999999999999"); return s; }(),
         "100", "Сумма слишком велика"},
    };
    // The setup is not const because start_game may write a draw into it.
    for (auto& c : cases) {
        const StartResult r = start_game(c.setup, c.price, kNow, kKeep);
        EXPECT_FALSE(r.record) << c.what;
        EXPECT_EQ(r.message, c.message) << c.what;
    }
}

TEST(StartGame, DrawMadeFirstStaysAndEarlierDrawIsUsed) {
    GameSetup s = with_names("zirk", {"Аня", "Борис"});
    // The draw is made before the price is checked, so it remains even though the start fails.
    EXPECT_EQ(start_game(s, "0", kNow, kReverse).message, "Стоимость шара должна быть больше нуля");
    EXPECT_EQ(s.draw_order, (std::vector<std::string>{"Борис", "Аня"})) << "the draw of the start stays on screen";

    s.add_player();  // an empty row after the draw takes no part
    // kKeep would put Аня first in a new draw, so Борис in front proves that the earlier one was
    // used.
    const StartResult r = start_game(s, "100", kNow, kKeep);
    ASSERT_TRUE(r.record) << r.message;
    EXPECT_EQ((*r.record)["players"].size(), 2u);
    EXPECT_EQ((*r.record)["players"][0]["name"], "Борис");
    // The empty row does not stop the start, which relies on the existing draw, but it does stop a
    // new draw.
    EXPECT_EQ(s.random_draw(kKeep), "Заполните имена всех добавленных игроков");

    GameSetup short_draw = with_names("zirk", {"Аня", "Борис"});
    short_draw.draw_order = {"Аня"};
    const StartResult silent = start_game(short_draw, "100", kNow, kKeep);
    EXPECT_FALSE(silent.record);
    EXPECT_EQ(silent.message, "") << "fewer than two drawn names stop without a message";
}

TEST(NextGame, TakesThePlayersPriceAndColoursOfTheFinishedGame) {
    auto players = [](std::initializer_list<const char*> names) {
        json out = json::array();
        for (const char* n : names) out.push_back({{"name", n}, {"balance", 0}});
        return out;
    };
    // The hex value matches no expected palette entry, so a colour can be found only by its name.
    // A null cost leaves the key out, which tests the default price.
    auto ball = [](const char* name, json cost) {
        json b = {{"name", name}, {"hex", "#000000"}};
        if (!cost.is_null()) b["cost"] = cost;
        return b;
    };
    struct Case {
        const char* what;
        json record;
        std::string mode;
        std::vector<std::string> names;
        std::string price;
        std::vector<std::pair<Money, Money>> colours;  // palette index, cost
    };
    // In the case with surplus colours, СИНИЙ is taken at 300, while ЧЁРНЫЙ, the second СИНИЙ and
    // the number 3 are skipped without using up a place. РОЗОВЫЙ, ЗЕЛЁНЫЙ and КРАСНЫЙ then fill
    // the four places and БИРЮЗОВЫЙ is left out. A mode other than zirk becomes kolhoz, and too
    // few players are padded with empty rows up to two.
    const std::vector<Case> cases = {
        {"a ZIRK game", {{"mode", "zirk"}, {"players", players({"Вика", "Аня", "Боря"})}, {"ball_cost", 50}},
         "zirk", {"Вика", "Аня", "Боря"}, "50", {}},
        {"no mode, no price, one player among entries that are no objects",
         {{"players", json::array({7, {{"name", "Аня"}}, "Боря"})}}, "zirk", {"Аня", ""}, "100", {}},
        {"no players list", {{"mode", "zirk"}, {"players", "Аня"}}, "zirk", {"", ""}, "100", {}},
        {"six players keep the first five",
         {{"mode", "zirk"}, {"players", players({"1", "2", "3", "4", "5", "6"})}}, "zirk", {"1", "2", "3", "4", "5"}, "100", {}},
        {"a ZIRK game never takes coloured balls",
         {{"mode", "zirk"}, {"players", players({"А", "Б"})}, {"color_balls", json::array({ball("СИНИЙ", 300)})}},
         "zirk", {"А", "Б"}, "100", {}},
        {"KOLHOZ colours in their order with their prices",
         {{"mode", "kolhoz"}, {"players", players({"А", "Б"})}, {"ball_cost", 70},
          {"color_balls", json::array({ball("СИНИЙ", 300), ball("ЖЁЛТЫЙ", 150)})}},
         "kolhoz", {"А", "Б"}, "70", {{3, 300}, {0, 150}}},
        {"unknown, repeated and surplus colours are left out; a missing price is 200",
         {{"mode", "kolhoz"}, {"players", players({"А", "Б"})},
          {"color_balls", json::array({ball("СИНИЙ", 300), ball("ЧЁРНЫЙ", 10), ball("СИНИЙ", 5), 3, ball("РОЗОВЫЙ", nullptr),
                                       ball("ЗЕЛЁНЫЙ", 1), ball("КРАСНЫЙ", 2), ball("БИРЮЗОВЫЙ", 4)})}},
         "kolhoz", {"А", "Б"}, "100", {{3, 300}, {8, 200}, {1, 1}, {2, 2}}},
        {"no palette colour left: one ЖЁЛТЫЙ at 200",
         {{"mode", "other"}, {"players", players({"А", "Б"})}, {"color_balls", json::array({ball("ЧЁРНЫЙ", 10)})}},
         "kolhoz", {"А", "Б"}, "100", {{0, 200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SetupStart next = next_game_setup(c.record);
        EXPECT_EQ(next.setup.current_mode, c.mode);
        EXPECT_EQ(next.setup.players, c.names);
        EXPECT_TRUE(next.setup.draw_order.empty()) << "no draw is made yet";
        EXPECT_EQ(next.ball_price, c.price);
        // The choices are copied into pairs so that index and cost compare, and print on failure,
        // in a single assertion.
        std::vector<std::pair<Money, Money>> colours;
        for (const ColorBallChoice& b : next.setup.color_balls) colours.emplace_back(b.color_index, b.cost);
        EXPECT_EQ(colours, c.colours);
    }
}
