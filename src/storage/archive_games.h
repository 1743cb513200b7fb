#pragma once
// The archive of completed games as its screen shows it, read fast. An archive has no limit
// and every archived game carries its whole action log, so only what a panel shows is built
// of each game: the log and the rest are checked as JSON but never built. The result is
// what load_completed_history would give, reduced to those fields (the same games, the
// same fields, the same refusals); archived_game makes the same reduction of a parsed entry.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"
#include "core/games_table.h"
#include "core/record.h"
#include "core/statistics.h"

namespace zirk {

// One transfer of a game's "settlement", read with its defaults ("amount" given as text
// is read as a typed amount).
struct ArchivedTransfer {
    std::string from;
    std::string to;
    Money amount = 0;
    bool operator==(const ArchivedTransfer&) const = default;
};

// What the panel of one archived game shows.
struct ArchivedGame {
    GameMode mode = GameMode::Zirk;           // as the views read "mode"
    std::string ended_at;                     // "completed_at", else "created_at", else ""
    std::vector<std::string> player_names;    // of the "players" entries that are objects
    bool settlement_empty = true;             // "settlement" is missing, empty or no array
    std::vector<ArchivedTransfer> transfers;  // of the "settlement" entries that are objects
    bool operator==(const ArchivedGame&) const = default;
};

struct ArchivedGames {
    std::vector<ArchivedGame> games;  // the entries that are JSON objects, in archive order
    std::size_t entries = 0;          // all the entries of the archive
};

// The reduction of one parsed archive entry (a JSON object).
ArchivedGame archived_game(const json& entry);

// The archive text's games; no entries when it is not a readable JSON array.
ArchivedGames read_archived_games(std::string_view text);

// The archive file of the data folder; no entries when it is missing, unreadable or not an
// array (the files that load_completed_history refuses).
ArchivedGames load_archived_games(const std::filesystem::path& dir);

// The archive as the players' statistics take it: the summary of every game that the
// completed-games screen shows (the same games, in the same order, the same refusals of the
// whole file), of each game only its mode, its time and its players built.
struct ArchivedSummaries {
    std::vector<GameSummary> games;  // the entries that are JSON objects, in archive order
    std::size_t entries = 0;         // all the entries of the archive
};

ArchivedSummaries read_archived_summaries(std::string_view text);
ArchivedSummaries load_archived_summaries(const std::filesystem::path& dir);

// The archive as one table for a spreadsheet (core/games_table.h): the lines of every game
// the completed-games screen shows, in its order (the same refusals of the whole file), of
// each game only its mode, its times, its players and its settlement's amounts built.
GamesTable read_archived_table(std::string_view text);
GamesTable load_archived_table(const std::filesystem::path& dir);

}  // namespace zirk
