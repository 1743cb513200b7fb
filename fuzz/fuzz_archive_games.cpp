// Any bytes in the archive: the entry-by-entry reader of the views must give, of a file that
// is a JSON array, exactly what the full loader gives reduced to what the views take (the
// same games in the same order, the same fields, every other entry counted as unread), and
// of any other bytes a reading that counts every entry once. The statistics' summaries are
// those of the same games.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/record.h"
#include "fuzz_support.h"
#include "storage/archive_games.h"
#include "storage/archive_reader.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

using namespace zirk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto& dir = fuzz::fresh_folder();
    fuzz::put_file(dir / HISTORY_PATH, data, size);
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const ArchivedGames fast = load_archived_games(dir);
    const ArchivedSummaries summaries = load_archived_summaries(dir);
    fuzz::check(fast.entries == fast.games.size() + fast.unread, "every entry is a game or counted as unread");
    fuzz::check(summaries.games.size() == fast.games.size() && summaries.unread == fast.unread,
                "the statistics take the games the screen shows");
    for (std::size_t k = 0; k < fast.games.size(); ++k) {
        const GameSummary s = game_summary(fast.games[k]);
        fuzz::check(s.zirk == summaries.games[k].zirk && s.completed_at == summaries.games[k].completed_at &&
                        s.players == summaries.games[k].players,
                    "the statistics sum up the game the screen shows");
    }
    fuzz::check(load_archived_table(dir).games() == fast.games.size(), "the table takes the games the screen shows");
    const ArchiveWalk text_walk = walk_archive_text(bytes, [](const ArchiveSlot&) { return true; });
    fuzz::check(text_walk.condition == fast.condition || fast.entries == 0, "the file and its text agree");

    const std::optional<json> parsed = parse_file_text(bytes);
    if (!parsed || !parsed->is_array()) return 0;
    fuzz::check(fast.condition == ArchiveCondition::list, "a JSON array reads as a list");
    fuzz::check(fast.entries == parsed->size(), "the reader counts the entries the loader returns");
    std::size_t k = 0;
    for (const json& entry : *parsed) {
        if (!entry.is_object()) continue;
        fuzz::check(k < fast.games.size(), "the reader keeps every game");
        fuzz::check(fast.games[k] == archive_entry_of(entry), "the reader gives the fields of the loaded game");
        ++k;
    }
    fuzz::check(k == fast.games.size(), "the reader makes no game of what is not one");
    return 0;
}
