// Players' statistics over archived games, and the share texts of a result and of the
// statistics.
#include "core/statistics.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <sstream>
#include <initializer_list>
#include <utility>

#include "storage/archive_reader.h"

using namespace zirk;

namespace {

// The limits of Money serve to show that totals are kept in a wider type: adding even two of them
// would overflow a Money.
constexpr Money MAX = std::numeric_limits<Money>::max();
constexpr Money MIN = std::numeric_limits<Money>::min();

// An archived game: mode ("" for none), completion time, then name/balance pairs.
json game(const char* mode, const char* completed_at, std::vector<std::pair<const char*, Money>> players) {
    // The creation time differs from the completion times used in the tests, so a date taken from
    // the wrong field would show.
    json g = {{"status", "completed"}, {"completed_at", completed_at}, {"created_at", "2020-01-01T00:00:00"}};
    // With "" the key is left out altogether, which is how a record without a mode looks.
    if (*mode) g["mode"] = mode;
    json list = json::array();
    for (const auto& [name, balance] : players) list.push_back({{"name", name}, {"balance", balance}});
    g["players"] = list;
    return g;
}

// What one panel shows.
struct Panel {
    std::string name;
    std::size_t games, in_plus;
    // The amounts are texts because some expected totals do not fit a 64-bit literal.
    std::string total, average, best, worst, last_date;
};

// Must produce the same wording and field order as the overload for Panel, since tests compare the
// two strings. One string per player also makes a failure print the whole panel. The amounts go
// through wide_decimal because standard streams cannot print a 128-bit integer.
std::string describe(const PlayerStats& p) {
    std::ostringstream s;
    s << p.name << " games " << p.games << " plus " << p.games_in_plus << " total " << wide_decimal(p.total)
      << " avg " << wide_decimal(p.average) << " best " << wide_decimal(p.best) << " worst "
      << wide_decimal(p.worst) << " last " << p.last_date;
    return s.str();
}

std::string describe(const Panel& p) {
    std::ostringstream s;
    s << p.name << " games " << p.games << " plus " << p.in_plus << " total " << p.total << " avg " << p.average
      << " best " << p.best << " worst " << p.worst << " last " << p.last_date;
    return s.str();
}

// An archived entry's summary, read by the archive's reader; nothing for an entry that is
// not an object, which every view passes over.
std::optional<GameSummary> summarize_game(const json& entry) {
    // Must come before the reader is called, so that an entry such as 7 or null is left out and
    // not counted as a game without players.
    if (!entry.is_object()) return std::nullopt;
    return game_summary(archive_entry_of(entry));
}

// Takes the same steps for each case: entries become summaries, those that are no objects drop
// out, and the rest go to player_statistics in archive order. That order matters, because the
// first game a player appears in supplies the spelling of the name and the last date.
Statistics of_archive(const json& archive, StatsMode mode) {
    std::vector<GameSummary> games;
    for (const json& entry : archive) {
        if (auto s = summarize_game(entry)) games.push_back(std::move(*s));
    }
    return player_statistics(games, mode);
}

struct ArchiveCase {
    const char* what;
    json archive;  // newest first
    // A missing mode counts as ЗИРК, and a mode other than zirk, such as "pool", counts as КОЛХОЗ.
    StatsMode mode;
    // Counts the games of the chosen mode, including one whose players cannot be read: the record
    // with "nobody" as its players still makes the count 2.
    std::size_t games;
    // Ordered by total from high to low, then by more games played, then by name without regard to
    // case. Вера and Анна both have 100, but Вера comes first with two games against one.
    std::vector<Panel> panels;
};

TEST(PlayerStatistics, TableOfArchives) {
    // Lines that name one player twice in a game are added up before best, worst and the count of
    // games in plus are taken. In the two-game case Иван has -5 + 7 = 2 and 1 + 2 = 3, so his best
    // is 3, his worst 2, and his total 5 over two games. Dates are cut by characters, not bytes:
    // "вчера вече" is ten characters but nineteen bytes in UTF-8.
    const ArchiveCase cases[] = {
        {"one game",
         json::array({game("zirk", "2026-12-02T23:10:00", {{"Иван", 350}, {"Пётр", -350}})}),
         StatsMode::All,
         1,
         {{"Иван", 1, 1, "350", "350", "350", "350", "2026-12-02"},
          {"Пётр", 1, 0, "-350", "-350", "-350", "-350", "2026-12-02"}}},
        {"a player in only some games; the newest game gives the date",
         json::array({game("zirk", "2026-03-03T20:00:00", {{"Иван", 100}, {"Анна", -100}}),
                      game("zirk", "2026-02-02T20:00:00", {{"Иван", -300}, {"Пётр", 300}}),
                      game("zirk", "2026-01-01T20:00:00", {{"Иван", 0}, {"Пётр", 50}, {"Анна", -50}})}),
         StatsMode::All,
         3,
         {{"Пётр", 2, 2, "350", "175", "300", "50", "2026-02-02"},
          {"Анна", 2, 0, "-150", "-75", "-50", "-100", "2026-03-03"},
          {"Иван", 3, 1, "-200", "-67", "100", "-300", "2026-03-03"}}},
        {"ties: equal totals go by games, then by name",
         json::array({game("zirk", "2026-01-03T20:00:00", {{"Вера", 100}, {"Борис", -100}}),
                      game("zirk", "2026-01-02T20:00:00", {{"Вера", 0}, {"Анна", 100}, {"Глеб", -100}}),
                      game("zirk", "2026-01-01T20:00:00", {{"Борис", 100}, {"Глеб", -100}})}),
         StatsMode::All,
         3,
         {{"Вера", 2, 1, "100", "50", "100", "0", "2026-01-03"},
          {"Анна", 1, 1, "100", "100", "100", "100", "2026-01-02"},
          {"Борис", 2, 1, "0", "0", "100", "-100", "2026-01-03"},
          {"Глеб", 2, 0, "-200", "-100", "-100", "-100", "2026-01-02"}}},
        {"equal totals and games go by name, whatever its case",
         json::array({game("zirk", "d", {{"Вера", 0}, {"борис", 0}, {"Анна", 0}})}),
         StatsMode::All,
         1,
         {{"Анна", 1, 0, "0", "0", "0", "0", "d"},
          {"борис", 1, 0, "0", "0", "0", "0", "d"},
          {"Вера", 1, 0, "0", "0", "0", "0", "d"}}},
        {"names compared trimmed and case-folded, shown as the newest game spells them",
         json::array({game("zirk", "2026-05-05T20:00:00", {{" иван ", 200}, {"ПЁТР", -200}}),
                      game("kolhoz", "2026-04-04T20:00:00", {{"Иван", 100}, {"пётр", -100}}),
                      game("zirk", "2026-03-03T20:00:00", {{"ИВАН\t", -50}, {"Пётр", 50}})}),
         StatsMode::All,
         3,
         {{"иван", 3, 2, "250", "83", "200", "-50", "2026-05-05"},
          {"ПЁТР", 3, 1, "-250", "-83", "50", "-200", "2026-05-05"}}},
        {"ЗИРК alone: a game without a mode is ЗИРК",
         json::array({game("kolhoz", "2026-03-03T20:00:00", {{"Иван", 500}, {"Пётр", -500}}),
                      game("", "2026-02-02T20:00:00", {{"Иван", -20}, {"Пётр", 20}}),
                      game("zirk", "2026-01-01T20:00:00", {{"Иван", -10}, {"Пётр", 10}})}),
         StatsMode::Zirk,
         2,
         {{"Пётр", 2, 2, "30", "15", "20", "10", "2026-02-02"},
          {"Иван", 2, 0, "-30", "-15", "-10", "-20", "2026-02-02"}}},
        {"КОЛХОЗ alone: any mode other than zirk is КОЛХОЗ",
         json::array({game("kolhoz", "2026-03-03T20:00:00", {{"Иван", 500}, {"Пётр", -500}}),
                      game("pool", "2026-02-02T20:00:00", {{"Иван", -20}, {"Анна", 20}}),
                      game("zirk", "2026-01-01T20:00:00", {{"Иван", -10}, {"Пётр", 10}})}),
         StatsMode::Kolhoz,
         2,
         {{"Иван", 2, 1, "480", "240", "500", "-20", "2026-03-03"},
          {"Анна", 1, 1, "20", "20", "20", "20", "2026-02-02"},
          {"Пётр", 1, 0, "-500", "-500", "-500", "-500", "2026-03-03"}}},
        {"no game of the mode", json::array({game("zirk", "2026-01-01T20:00:00", {{"Иван", 1}, {"Пётр", -1}})}), StatsMode::Kolhoz, 0, {}},
        {"entries that are not objects are passed over, and so are players that are not objects",
         json::array({7, "game", nullptr, json::array({1, 2}),
                      json{{"mode", "zirk"},
                           {"completed_at", "2026-01-01T20:00:00"},
                           {"players", json::array({"Иван", 5, {{"name", "Пётр"}, {"balance", 70}}})}}}),
         StatsMode::All,
         1,
         {{"Пётр", 1, 1, "70", "70", "70", "70", "2026-01-01"}}},
        {"missing keys take their defaults; a stored real balance is truncated",
         json::array({json{{"created_at", "2026-07-07T10:00:00"},
                           {"players", json::array({{{"name", "Иван"}, {"balance", 350.9}},
                                                    {{"name", "Пётр"}, {"balance", "-350"}},
                                                    {{"balance", -350}}})}},
                      json{{"players", "nobody"}}}),
         StatsMode::All,
         2,
         {{"Иван", 1, 1, "350", "350", "350", "350", "2026-07-07"},
          {"Пётр", 1, 0, "0", "0", "0", "0", "2026-07-07"},
          {"", 1, 0, "-350", "-350", "-350", "-350", "2026-07-07"}}},
        {"averages round half away from zero",
         json::array({game("zirk", "d", {{"А", 3}, {"Б", -3}, {"В", 1}, {"Г", -1}}),
                      game("zirk", "d", {{"А", 2}, {"Б", -2}, {"В", 0}, {"Г", 0}}),
                      game("zirk", "d", {{"В", 0}, {"Г", 0}})}),
         StatsMode::All,
         3,
         {{"А", 2, 2, "5", "3", "3", "2", "d"},
          {"В", 3, 1, "1", "0", "1", "0", "d"},
          {"Г", 3, 0, "-1", "0", "0", "-1", "d"},
          {"Б", 2, 0, "-5", "-3", "-2", "-3", "d"}}},
        {"sums of huge balances do not wrap around",
         json::array({game("zirk", "d", {{"Крез", MAX}, {"Нищий", MIN}}),
                      game("zirk", "d", {{"Крез", MAX}, {"Нищий", MIN}}),
                      game("zirk", "d", {{"Крез", MAX}, {"Нищий", MIN}})}),
         StatsMode::All,
         3,
         {{"Крез", 3, 3, "27670116110564327421", "9223372036854775807", "9223372036854775807",
           "9223372036854775807", "d"},
          {"Нищий", 3, 0, "-27670116110564327424", "-9223372036854775808", "-9223372036854775808",
           "-9223372036854775808", "d"}}},
        {"a player named twice in one game plays it once, with both results",
         json::array({game("zirk", "d", {{"Иван", MAX}, {"иван", MAX}, {"Пётр", -100}})}),
         StatsMode::All,
         1,
         {{"Иван", 1, 1, "18446744073709551614", "18446744073709551614", "18446744073709551614",
           "18446744073709551614", "d"},
          {"Пётр", 1, 0, "-100", "-100", "-100", "-100", "d"}}},
        {"named twice in each of two games in a row, the player plays each of them once",
         json::array({game("zirk", "e", {{"Пётр", 5}, {"Иван", -5}, {"ИВАН", 7}}),
                      game("zirk", "d", {{"Иван", 1}, {"Пётр", -3}, {"иван", 2}})}),
         StatsMode::All,
         2,
         {{"Иван", 2, 2, "5", "3", "3", "2", "e"}, {"Пётр", 2, 1, "2", "1", "5", "-3", "e"}}},
        {"the date is the first ten characters, never half a character",
         json::array({game("zirk", "2026-12-02T21:07:00", {{"Иван", 1}}), game("zirk", "", {{"Пётр", 1}}),
                      game("zirk", "вчера вечером", {{"Анна", 1}})}),
         StatsMode::All,
         3,
         {{"Анна", 1, 1, "1", "1", "1", "1", "вчера вече"},
          {"Иван", 1, 1, "1", "1", "1", "1", "2026-12-02"},
          {"Пётр", 1, 1, "1", "1", "1", "1", ""}}},
    };
    for (const ArchiveCase& c : cases) {
        // Names the case in each failure below, since the assertions themselves print only values.
        SCOPED_TRACE(c.what);
        const Statistics s = of_archive(c.archive, c.mode);
        EXPECT_EQ(s.mode, c.mode);
        EXPECT_EQ(s.games, c.games);
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // panel count.
        ASSERT_EQ(s.players.size(), c.panels.size());
        for (std::size_t i = 0; i < c.panels.size(); ++i) EXPECT_EQ(describe(s.players[i]), describe(c.panels[i])) << i;
    }
}

// A damaged archive's game of 100 000 players: each plays it once, the one named at both
// ends with the sum of the two lines (met again, a name is found at once, not by a search
// of the game's players so far, which took seconds).
TEST(PlayerStatistics, AGameOfAHundredThousandPlayers) {
    json players = json::array();
    for (int i = 0; i < 100000; ++i) players.push_back({{"name", "P" + std::to_string(i)}, {"balance", i}});
    // The lower-case spelling must fold onto P0, whose balance is 0, and bring it to 0 - 7 = -7.
    // The panel keeps the spelling met first.
    players.push_back({{"name", "p0"}, {"balance", -7}});
    const json archive = json::array({json{{"completed_at", "d"}, {"players", players}}});
    const Statistics s = of_archive(archive, StatsMode::All);
    EXPECT_EQ(s.games, 1U);
    // There are 100001 lines but one fewer player, because the last line joins the first.
    ASSERT_EQ(s.players.size(), 100000U);
    EXPECT_EQ(describe(s.players.front()), describe(Panel{"P99999", 1, 1, "99999", "99999", "99999", "99999", "d"}));
    // P0 comes last because it has the only negative total; P1 is next above it with 1.
    EXPECT_EQ(describe(s.players.back()), describe(Panel{"P0", 1, 0, "-7", "-7", "-7", "-7", "d"}));
}

TEST(PlayerStatistics, CompletionTimeFallsBackToCreationTime) {
    // The first record has no completed_at and falls back to created_at. The second has one that
    // is a number, and it is used as text instead of falling back to 2025-01-01. Both balances are
    // missing and count as 0, so the order of the two players comes from their names.
    const json archive = json::array({json{{"created_at", "2026-02-02T20:00:00"}, {"players", json::array({{{"name", "Иван"}}})}},
                                      json{{"completed_at", 20260101}, {"created_at", "2025-01-01T00:00:00"}, {"players", json::array({{{"name", "Пётр"}}})}}});
    const Statistics s = of_archive(archive, StatsMode::All);
    ASSERT_EQ(s.players.size(), 2U);
    EXPECT_EQ(s.players[0].name, "Иван");
    EXPECT_EQ(s.players[0].last_date, "2026-02-02");
    EXPECT_EQ(s.players[1].last_date, "20260101");  // the stored value as text, as the archive screen shows it
}

TEST(PlayerStatistics, FeedingGameByGameGivesTheSameAsTheWholeList) {
    std::vector<GameSummary> games;
    // Each third game, starting with the first, is KOLHOZ, which gives 17 of them against 33 ZIRK
    // games, so each mode has something to filter. The spelling of Иван alternates, and his
    // balance runs from -200 through 0 at i = 20 to 290, which covers losses, a draw and wins.
    for (int i = 0; i < 50; ++i) {
        games.push_back(*summarize_game(game(i % 3 ? "zirk" : "kolhoz", "2026-01-01T00:00:00",
                                             {{i % 2 ? "Иван" : "ИВАН", 10 * i - 200}, {"Пётр", 200 - 10 * i}})));
    }
    for (StatsMode mode : {StatsMode::All, StatsMode::Zirk, StatsMode::Kolhoz}) {
        // The mode is fixed when the builder is made and applied to each game added, so each mode
        // needs a builder of its own. Games are fed in the same order as the list, because the
        // order decides spelling and date.
        StatisticsBuilder b(mode);
        for (const GameSummary& g : games) b.add(g);
        const Statistics one = b.result();
        const Statistics all = player_statistics(games, mode);
        ASSERT_EQ(one.players.size(), all.players.size());
        for (std::size_t i = 0; i < one.players.size(); ++i) EXPECT_EQ(describe(one.players[i]), describe(all.players[i]));
        EXPECT_EQ(one.games, all.games);
    }
}

TEST(WideMoney, Texts) {
    // The cast has to come before the multiplication; otherwise the product would be computed in
    // Money and overflow.
    const WideMoney huge = static_cast<WideMoney>(MAX) * 3;
    // The value -huge - 3 equals three times MIN, since MIN is -MAX - 1. The last value is the
    // lowest a 128-bit integer can hold; it has no positive counterpart, so its digits cannot be
    // obtained by negating it first.
    struct Case {
        WideMoney value;
        const char* decimal;
        const char* money;
    } cases[] = {
        {0, "0", "0 ₽"},
        {150, "150", "+150 ₽"},
        {-50, "-50", "-50 ₽"},
        {huge, "27670116110564327421", "+27670116110564327421 ₽"},
        {-huge - 3, "-27670116110564327424", "-27670116110564327424 ₽"},
        {static_cast<WideMoney>(1) << 127, "-170141183460469231731687303715884105728",
         "-170141183460469231731687303715884105728 ₽"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(wide_decimal(c.value), c.decimal);
        // The money text puts a plus before a positive amount, while zero and the plain decimal
        // have none.
        EXPECT_EQ(wide_money_text(c.value), c.money);
    }
}

// ---- Share texts ----

TEST(StatisticsShareText, HeaderAndOneLinePerPanel) {
    // Иван plays in both modes, so his line changes with the filter: 1000 + 200 = 1200 over two
    // games in all, 1000 in ЗИРК and 200 in КОЛХОЗ. Пётр and Анна each appear in one mode only and
    // must be absent from the other.
    const json archive = json::array({game("zirk", "d", {{"Иван", 1000}, {"Пётр", -1000}}),
                                      game("kolhoz", "d", {{"Иван", 200}, {"Анна", -200}})});
    const std::vector<GameSummary> games = {*summarize_game(archive[0]), *summarize_game(archive[1])};
    struct Case {
        StatsMode mode;
        const char* text;
    } cases[] = {
        {StatsMode::All,
         "ZIRK Dedora · статистика · ВСЕ ИГРЫ · игр: 2\n"
         "1. \u2068Иван\u2069: +1200 ₽ за 2 игры\n"
         "2. \u2068Анна\u2069: -200 ₽ за 1 игру\n"
         "3. \u2068Пётр\u2069: -1000 ₽ за 1 игру"},
        {StatsMode::Zirk,
         "ZIRK Dedora · статистика · ЗИРК · игр: 1\n"
         "1. \u2068Иван\u2069: +1000 ₽ за 1 игру\n"
         "2. \u2068Пётр\u2069: -1000 ₽ за 1 игру"},
        {StatsMode::Kolhoz,
         "ZIRK Dedora · статистика · КОЛХОЗ · игр: 1\n"
         "1. \u2068Иван\u2069: +200 ₽ за 1 игру\n"
         "2. \u2068Анна\u2069: -200 ₽ за 1 игру"},
    };
    for (const Case& c : cases) EXPECT_EQ(statistics_share_text(player_statistics(games, c.mode)), c.text);

    // Without games only the header remains, with no line break after it.
    EXPECT_EQ(statistics_share_text(player_statistics({}, StatsMode::Kolhoz)),
              "ZIRK Dedora · статистика · КОЛХОЗ · игр: 0");
}

TEST(StatisticsShareText, GamesCountedInRussian) {
    // The noun follows the last digit: 1 takes "игру", 2 to 4 take "игры", and the rest take
    // "игр". Numbers ending in 11 to 14 are exceptions and take "игр", which is why 111 differs
    // from 101 and 12 from 22.
    struct Case {
        int games;
        const char* tail;
        // clang-format off
    } cases[] = {{1, "за 1 игру"},   {2, "за 2 игры"},   {4, "за 4 игры"},   {5, "за 5 игр"},
                 {11, "за 11 игр"},  {12, "за 12 игр"},  {14, "за 14 игр"},  {21, "за 21 игру"},
                 {22, "за 22 игры"}, {25, "за 25 игр"},  {111, "за 111 игр"}, {101, "за 101 игру"}};
    // clang-format on
    for (const Case& c : cases) {
        // The same summary is repeated as often as needed, since only the number of games matters
        // here. The balance of 0 keeps the amount constant and shows zero without a sign.
        std::vector<GameSummary> games(static_cast<std::size_t>(c.games), *summarize_game(game("zirk", "d", {{"Иван", 0}})));
        const std::string text = statistics_share_text(player_statistics(games, StatsMode::All));
        // Everything up to the first line break is the header, which also holds a game count, so
        // it is cut off before the comparison.
        EXPECT_EQ(text.substr(text.find('\n') + 1), std::string("1. \u2068Иван\u2069: 0 ₽ ") + c.tail);
    }
}

TEST(GameResultShareText, AsTheGameWasSettled) {
    // The creation time carries seconds to show that the header stops at the minutes.
    const json zirk = {{"mode", "zirk"},
                       {"created_at", "2026-12-02T21:07:33"},
                       {"players", json::array({{{"name", "Иван"}, {"balance", 350}}, {{"name", "Пётр"}, {"balance", -350}}})}};
    // The transfers are printed just as they are passed in, not worked out again from the
    // balances. Balances carry a sign, while the table cost and the transfer amounts do not.
    EXPECT_EQ(game_result_share_text(zirk, 900, json::array({{{"from", "Иван"}, {"to", "Пётр"}, {"amount", 350}}})),
              "ZIRK Dedora · ЗИРК · 2026-12-02 21:07\n"
              "\u2068Иван\u2069: +350 ₽\n"
              "\u2068Пётр\u2069: -350 ₽\n"
              "Стол: 900 ₽\n"
              "Переводы:\n"
              "\u2068Иван\u2069 → \u2068Пётр\u2069: 350 ₽");

    const json kolhoz = {{"mode", "kolhoz"},
                         {"created_at", "2026-01-05T09:00:00"},
                         {"players", json::array({{{"name", "Аня"}, {"balance", 0}},
                                                  {{"name", "Боря"}, {"balance", 0}},
                                                  {{"name", "Вика"}, {"balance", 0}}})}};
    // An empty list of transfers still gets its heading, followed by a sentence that nobody owes
    // anything.
    EXPECT_EQ(game_result_share_text(kolhoz, 0, json::array()),
              "ZIRK Dedora · КОЛХОЗ · 2026-01-05 09:00\n"
              "\u2068Аня\u2069: 0 ₽\n"
              "\u2068Боря\u2069: 0 ₽\n"
              "\u2068Вика\u2069: 0 ₽\n"
              "Стол: 0 ₽\n"
              "Переводы:\n"
              "Никто никому не должен");

    // Without a mode the header says ЗИРК, the same default the statistics use.
    const json three = {{"created_at", "2026-03-01T20:00:00"},
                        {"players", json::array({{{"name", "Иван"}, {"balance", 600}},
                                                 {{"name", "Пётр"}, {"balance", -100}},
                                                 {{"name", "Анна"}, {"balance", -500}}})}};
    // Balances are results of play alone, while transfers also settle the table. With shares of
    // 600, Пётр owes 100 + 600 = 700; Анна's 500 fits if she paid her own share, and Иван then
    // receives 1200 in all.
    EXPECT_EQ(game_result_share_text(three, 1800, json::array({{{"from", "Пётр"}, {"to", "Иван"}, {"amount", 700}}, {{"from", "Анна"}, {"to", "Иван"}, {"amount", 500}}})),
              "ZIRK Dedora · ЗИРК · 2026-03-01 20:00\n"
              "\u2068Иван\u2069: +600 ₽\n"
              "\u2068Пётр\u2069: -100 ₽\n"
              "\u2068Анна\u2069: -500 ₽\n"
              "Стол: 1800 ₽\n"
              "Переводы:\n"
              "\u2068Пётр\u2069 → \u2068Иван\u2069: 700 ₽\n"
              "\u2068Анна\u2069 → \u2068Иван\u2069: 500 ₽");
}

TEST(GameResultShareText, DamagedRecordsStillGiveAnHonestText) {
    // Without a creation time the header ends after the mode, with no separator left hanging. The
    // player that is only the number 5 is skipped, and a missing balance reads as 0.
    const json no_date = {{"mode", "kolhoz"}, {"players", json::array({{{"name", "Иван"}}, 5})}};
    // Transfers that are not a list are treated as if there were none.
    EXPECT_EQ(game_result_share_text(no_date, 100, json{{"not", "a list"}}),
              "ZIRK Dedora · КОЛХОЗ\n"
              "\u2068Иван\u2069: 0 ₽\n"
              "Стол: 100 ₽\n"
              "Переводы:\n"
              "Никто никому не должен");
}

// Whatever a name from a file holds, it keeps to its own place: a line break cannot split
// the player's line, and no direction control can turn the amount or arrow after it.
TEST(ShareTexts, ANameCannotMoveTheRestOfItsLine) {
    // The local variable hides the helper function of the same name. The names mix what is
    // dropped, such as line breaks, with what is changed, such as the tab that becomes a space, so
    // "Пётр\r\t" keeps a trailing space in the text.
    const json game = {{"mode", "zirk"},
                       {"created_at", "2026-12-02T21:07:00"},
                       {"players", json::array({{{"name", "Иван\nГрозный"}, {"balance", 350}},
                                                {{"name", "Пётр\r\t"}, {"balance", -350}},
                                                {{"name", "\u202eнави"}, {"balance", 0}},
                                                {{"name", "А\u2069\u202eнна"}, {"balance", 0}}})}};
    // In the first name one closing isolate matches the opening one and stays, while the second
    // has nothing to close and is removed; left in, it would end the outer isolate before the x.
    const json transfers = json::array({{{"from", "Пётр\r\t"}, {"to", "Иван\nГрозный"}, {"amount", 350}},
                                        {{"from", "\u2067\u2069\u2069x"}, {"to", "\u202d\u2066y"}, {"amount", 1}}});
    EXPECT_EQ(game_result_share_text(game, 900, transfers),
              "ZIRK Dedora · ЗИРК · 2026-12-02 21:07\n"
              "\u2068ИванГрозный\u2069: +350 ₽\n"
              "\u2068Пётр \u2069: -350 ₽\n"
              "\u2068\u202eнави\u2069: 0 ₽\n"
              "\u2068А\u202eнна\u2069: 0 ₽\n"
              "Стол: 900 ₽\n"
              "Переводы:\n"
              "\u2068Пётр \u2069 → \u2068ИванГрозный\u2069: 350 ₽\n"
              "\u2068\u2067\u2069x\u2069 → \u2068\u202d\u2066y\u2069: 1 ₽");
    // The summary is built by hand, so these names have not passed through the archive reader and
    // the raw characters reach the statistics.
    GameSummary summary;
    summary.players = {{"Иван\nГрозный", 350}, {"\u2069\u202eПётр", -350}};
    // The line break and the stray closing isolate are gone from the expected lines, while the
    // direction override stays inside the name's isolate.
    EXPECT_EQ(statistics_share_text(player_statistics({summary}, StatsMode::All)),
              "ZIRK Dedora · статистика · ВСЕ ИГРЫ · игр: 1\n"
              "1. \u2068ИванГрозный\u2069: +350 ₽ за 1 игру\n"
              "2. \u2068\u202eПётр\u2069: -350 ₽ за 1 игру");
}

}  // namespace
