// Any bytes in the archive: the fast reader of the completed-games screen must give exactly
// what the full loader gives, reduced to what a panel shows: the same games in the same
// order, the same fields, and nothing where the loader refuses the file.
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

    fuzz::check(fast.entries == archive.size(), "the reader counts the entries the loader returns");
    std::size_t k = 0;
    for (const json& entry : archive) {
        if (!entry.is_object()) continue;
        fuzz::check(k < fast.games.size(), "the reader keeps every game");
        fuzz::check(fast.games[k] == archived_game(entry), "the reader gives the fields of the loaded game");
        ++k;
    }
    fuzz::check(k == fast.games.size(), "the reader makes no game of what is not one");
    fuzz::check(from_text.entries == fast.entries && from_text.games == fast.games, "the file and its text agree");
    return 0;
}
