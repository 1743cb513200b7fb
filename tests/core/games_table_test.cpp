// The archive as a table for a spreadsheet, byte for byte.
#include "core/games_table.h"

#include <gtest/gtest.h>

#include <limits>

using namespace zirk;

namespace {

// The three bytes are the UTF-8 byte-order mark, by which a spreadsheet can tell the encoding. The
// header ends in CR LF like every row after it.
const std::string BOM_AND_HEADER =
    "\xEF\xBB\xBF"
    "Дата;Режим;Игрок;Итог игры;Доля стола;Оплатил;Итог с учётом стола\r\n";

// Takes a list of pairs rather than a map, because the rows must come out in the order given here.
json players(std::vector<std::pair<std::string, Money>> list) {
    json out = json::array();
    for (const auto& [name, balance] : list) out.push_back({{"name", name}, {"balance", balance}});
    return out;
}

// Works on its own copy, so the games shared by several cases stay without a settlement. The
// number of payments is not checked, which lets a case store too few.
json settled(json game, Money table_cost, std::vector<Money> payments) {
    game["table_cost"] = table_cost;
    game["payments"] = payments;
    return game;
}

// The count is of games, not archive entries: 1 and "два" in the archive add nothing to it.
struct TableCase {
    const char* what;
    json archive;
    std::size_t games;
    std::string lines;  // after the byte-order mark and the header
};

// The last column is the result minus the share plus the payment. A table of 100 among three gives
// shares of 34, 33 and 33, so the first player ends at 200 - 34 + 100 = 266 and the others at -83
// and -183, which again add up to 0.
TEST(GamesTable, TableOfArchivesByteForByte) {
    // Holds both dates to show that completed_at wins over created_at. It appears without seconds
    // and with a space in place of the T.
    const json zirk = {{"mode", "zirk"}, {"completed_at", "2024-05-03T23:41:07"}, {"created_at", "2024-05-03T21:00:00"},
                       {"players", players({{"Иван", 200}, {"Пётр", -50}, {"Сергей", -150}})}};
    const json kolhoz = {{"mode", "kolhoz"}, {"completed_at", "2024-05-02T21:05:44"},
                         {"players", players({{"Аня", 300}, {"Боря", -300}})}};
    // A player who is not an object gets no row but still counts in the split: 5 among three
    // entries is 2, 2 and 1, and only the first and last are written. The guarding ' is added
    // before quoting, so it stands inside the quotes. Negative amounts get no ' because they are
    // numbers, not text. A date in another form keeps its first 16 characters, as many as
    // "2024-05-03 23:41" has. At the 64-bit limit, 9223372036854775807 - 10 + 20 must be written
    // in full, so the sum cannot be done in Money.
    const TableCase cases[] = {
        {"no games: the header alone", json::array(), 0, ""},
        {"a settled ЗИРК game: the shares as the settlement splits the table",
         json::array({settled(zirk, 100, {100, 0, 0})}),
         1,
         "2024-05-03 23:41;ЗИРК;Иван;200;34;100;266\r\n"
         "2024-05-03 23:41;ЗИРК;Пётр;-50;33;0;-83\r\n"
         "2024-05-03 23:41;ЗИРК;Сергей;-150;33;0;-183\r\n"},
        {"a КОЛХОЗ game with no settlement kept: its three amounts empty; the newest game first",
         json::array({kolhoz, settled(zirk, 0, {0, 0, 0})}),
         2,
         "2024-05-02 21:05;КОЛХОЗ;Аня;300;;;\r\n"
         "2024-05-02 21:05;КОЛХОЗ;Боря;-300;;;\r\n"
         "2024-05-03 23:41;ЗИРК;Иван;200;0;0;200\r\n"
         "2024-05-03 23:41;ЗИРК;Пётр;-50;0;0;-50\r\n"
         "2024-05-03 23:41;ЗИРК;Сергей;-150;0;0;-150\r\n"},
        {"payments not one per player: no settlement kept",
         json::array({settled(kolhoz, 600, {600})}),
         1,
         "2024-05-02 21:05;КОЛХОЗ;Аня;300;;;\r\n"
         "2024-05-02 21:05;КОЛХОЗ;Боря;-300;;;\r\n"},
        {"names with the separator, quotes and line breaks are quoted",
         json::array({{{"completed_at", "2024-05-01T20:00:00"},
                       {"players", players({{"Иван; Пётр", 1}, {"\"Лис\" Алиса", 2}, {"Две\nстроки", 3}, {"Ка\r\nретка", -6}})}}}),
         1,
         "2024-05-01 20:00;ЗИРК;\"Иван; Пётр\";1;;;\r\n"
         "2024-05-01 20:00;ЗИРК;\"\"\"Лис\"\" Алиса\";2;;;\r\n"
         "2024-05-01 20:00;ЗИРК;\"Две\nстроки\";3;;;\r\n"
         "2024-05-01 20:00;ЗИРК;\"Ка\r\nретка\";-6;;;\r\n"},
        {"names a spreadsheet would run as formulas get a leading '",
         json::array({{{"mode", "kolhoz"},
                       {"completed_at", "2024-05-01T20:00:00"},
                       {"players", players({{"=1+1", 0}, {"+7", 0}, {"-5", 0}, {"@SUM(A1)", 0}, {"\tТаб", 0},
                                            {"\rКаретка", 0}, {"=A1;\"x\"", 0}, {"Аня=Боря", 0}})}}}),
         1,
         "2024-05-01 20:00;КОЛХОЗ;'=1+1;0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;'+7;0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;'-5;0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;'@SUM(A1);0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;'\tТаб;0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;\"'\rКаретка\";0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;\"'=A1;\"\"x\"\"\";0;;;\r\n"
         "2024-05-01 20:00;КОЛХОЗ;Аня=Боря;0;;;\r\n"},
        {"the views' defaults: no mode is ЗИРК, the date from created_at, entries and players that are not objects left out",
         json::array({1, "два", settled(json{{"created_at", "2024-04-30T18:00:00"},
                                             {"players", json::array({json{{"name", "Миша"}, {"balance", 10}}, 7,
                                                                      json{{"balance", -10}}})}},
                                        5, {5, 0, 0})}),
         1,
         "2024-04-30 18:00;ЗИРК;Миша;10;2;5;13\r\n"
         "2024-04-30 18:00;ЗИРК;;-10;1;0;-11\r\n"},
        {"a date in another form is cut as it comes, and guarded like a name",
         json::array({{{"completed_at", "=HYPERLINK(\"http://x\")"}, {"players", players({{"Аня", 0}})}}}),
         1,
         "\"'=HYPERLINK(\"\"http\";ЗИРК;Аня;0;;;\r\n"},
        {"the last column beyond the 64-bit range is written whole",
         json::array({settled({{"completed_at", "2024-05-01T20:00:00"},
                               {"players", players({{"Аня", std::numeric_limits<Money>::max()},
                                                    {"Боря", std::numeric_limits<Money>::min()}})}},
                              20, {20, 0})}),
         1,
         "2024-05-01 20:00;ЗИРК;Аня;9223372036854775807;10;20;9223372036854775817\r\n"
         "2024-05-01 20:00;ЗИРК;Боря;-9223372036854775808;10;0;-9223372036854775818\r\n"},
    };
    // Each case starts a new table, since add gathers rows. They stay in the order added and are
    // not sorted by date: one case has a game of 2 May ahead of one of 3 May.
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        GamesTable table;
        for (const json& entry : c.archive) table.add(entry);
        EXPECT_EQ(table.text(), BOM_AND_HEADER + c.lines);
        EXPECT_EQ(table.games(), c.games);
    }
}

}  // namespace
