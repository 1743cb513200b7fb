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
#include <vector>

#include "core/game.h"
#include "core/record.h"
#include "core/statistics.h"

namespace zirk {

inline constexpr std::string_view GAMES_TABLE_HEADER =
    "Дата;Режим;Игрок;Итог игры;Доля стола;Оплатил;Итог с учётом стола";

// A text as one field: after a "'" when it begins with "=", "+", "-", "@", a tab or a CR;
// then in quotes, each quote doubled, when it holds ";", a quote, a CR or a LF.
std::string table_field(std::string_view text);

// What one player of a game that kept its settlement gives the last three columns: the
// share of the table as the settlement split it (the table cost split evenly, the extra
// roubles to the first seats) and what the player paid.
struct TableShare {
    Money share = 0;
    Money paid = 0;
    bool operator==(const TableShare&) const = default;
};

// The shares of the players of `game` that are objects, in seat order, when the game kept a
// settlement: it holds "table_cost" as a number and a "payments" array with one amount per
// "players" entry. None otherwise.
std::vector<TableShare> table_shares(const json& game);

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

    // The lines of one game from what the archive's reader takes of it: the date as stored
    // ("completed_at", else "created_at", else ""), the mode, the players that are objects
    // and their shares (table_shares: one per player, or none without a settlement).
    void add(std::string_view stored_date, GameMode mode, const std::vector<PlayerResult>& players,
             const std::vector<TableShare>& shares);

    std::size_t games() const { return games_; }  // the games added
    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::size_t games_ = 0;
};

}  // namespace zirk
