// Any bytes in the archive: the fast reader of the completed-games screen must give exactly
// what the full loader gives, reduced to what a panel shows: the same games in the same
// order, the same fields, and nothing where the loader refuses the file. The reader of the
// players' statistics must give the summary of each of those games, as the engine sums up
// the loaded entry, and the table for a spreadsheet must hold the lines of those games.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/record.h"
#include "fuzz_support.h"
#include "storage/archive_games.h"
#include "storage/data_files.h"

using namespace zirk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::fresh_folder();
    fuzz::put_file(dir / HISTORY_PATH, data, size);

    const json archive = load_completed_history(dir);
    const ArchivedGames fast = load_archived_games(dir);
    const ArchivedGames from_text = read_archived_games(std::string_view(reinterpret_cast<const char*>(data), size));
    const ArchivedSummaries summaries = load_archived_summaries(dir);
    const GamesTable table = load_archived_table(dir);
    GamesTable loaded_table;

    fuzz::check(fast.entries == archive.size(), "the reader counts the entries the loader returns");
    std::size_t k = 0;
    for (const json& entry : archive) {
        if (!entry.is_object()) continue;
        fuzz::check(k < fast.games.size(), "the reader keeps every game");
        fuzz::check(fast.games[k] == archived_game(entry), "the reader gives the fields of the loaded game");
        const std::optional<GameSummary> full = summarize_game(entry);
        fuzz::check(full.has_value() && k < summaries.games.size(), "the statistics take every game");
        const GameSummary& s = summaries.games[k];
        bool same = s.zirk == full->zirk && s.completed_at == full->completed_at &&
                    s.players.size() == full->players.size();
        for (std::size_t i = 0; same && i < s.players.size(); ++i) {
            same = s.players[i].name == full->players[i].name && s.players[i].balance == full->players[i].balance;
        }
        fuzz::check(same, "the statistics sum up the loaded game");
        loaded_table.add(entry);
        ++k;
    }
    fuzz::check(k == fast.games.size(), "the reader makes no game of what is not one");
    fuzz::check(k == summaries.games.size() && summaries.entries == fast.entries,
                "the statistics make no game of what is not one");
    fuzz::check(table.text() == loaded_table.text() && table.games() == k, "the table holds the loaded games");
    fuzz::check(from_text.entries == fast.entries && from_text.games == fast.games, "the file and its text agree");
    return 0;
}
