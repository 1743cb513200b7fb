#pragma once
// The archive of completed games as one table for a spreadsheet: UTF-8 with a byte-order
// mark, ";" between the fields (what a spreadsheet set to Russian expects), every line ended
// by CR LF, a field quoted where it holds ";", a quote or a line break (RFC 4180), and a text
// from the file that a spreadsheet would take for a formula written after a "'", so that
// opening the table never runs anything.
//
//   Дата;Режим;Игрок;Итог игры;Доля стола;Оплатил;Итог с учётом стола
//   2024-05-03 23:41;ЗИРК;Иван;350;200;600;750
//
// One line per player per game, the games in the order given (the archive's: newest first),
// the players in their seat order; amounts are plain signed whole numbers, and the three
// amounts of the settlement are empty where the game kept none.
#include <cstddef>
#include <string>
#include <string_view>

#include "core/record.h"

namespace zirk {

inline constexpr std::string_view GAMES_TABLE_HEADER =
    "Дата;Режим;Игрок;Итог игры;Доля стола;Оплатил;Итог с учётом стола";

// A text as one field: after a "'" when it begins with "=", "+", "-", "@", a tab or a CR;
// then in quotes, each quote doubled, when it holds ";", a quote, a CR or a LF.
std::string table_field(std::string_view text);

class GamesTable {
public:
    GamesTable();  // the byte-order mark and the header line

    // The lines of one archived game; an entry that is not a JSON object is passed over, as
    // the completed-games screen passes it over. Read with the views' defaults: "mode"
    // "zirk" when missing, the date from "completed_at" (else "created_at"), the players'
    // "name" "" and "balance" 0, the players that are not objects left out. The game kept a
    // settlement when it holds "table_cost" and a "payments" array with one amount per
    // player: the share of the table is then the settlement's own (the table cost split
    // evenly, the extra roubles to the first seats), and the last column is the balance plus
    // what the player paid minus the share.
    void add(const json& game);

    std::size_t games() const { return games_; }  // the games added
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::size_t games_ = 0;
};

}  // namespace zirk
