#include "storage/games_table_file.h"

#include "storage/archive_games.h"
#include "storage/atomic_file.h"

namespace zirk {

GamesTableSaved save_games_table(const std::filesystem::path& dir, const std::filesystem::path& file) {
    GamesTableSaved result;
    try {
        const GamesTable table = load_archived_table(dir);
        if (table.games() == 0) {
            result.outcome = GamesTableSaved::Outcome::Empty;
            return result;
        }
        if (!write_file_atomically(file, table.text())) return result;
        result.outcome = GamesTableSaved::Outcome::Written;
        result.games = table.games();
        result.file = file;
    } catch (...) {
        result = GamesTableSaved{};  // out of memory: nothing claimed
    }
    return result;
}

std::string games_table_message(const GamesTableSaved& result) {
    switch (result.outcome) {
        case GamesTableSaved::Outcome::Written: return "Таблица сохранена. Игр: " + std::to_string(result.games) + ".";
        case GamesTableSaved::Outcome::Empty: return "История игр пуста — сохранять нечего.";
        case GamesTableSaved::Outcome::Failed: break;
    }
    return "Не удалось сохранить таблицу.";
}

}  // namespace zirk
