/*
 * Loads the archive of a folder as a table, hands its text to a writer callback and reports the
 * outcome, which a separate function turns into one line for the user.
 */
#include "storage/games_table_file.h"

#include <string>
#include <utility>

#include "storage/archive_games.h"
#include "storage/atomic_file.h"

namespace zirk {

GamesTableSaved save_games_table(const std::filesystem::path& dir, const std::filesystem::path& file) {
    // Capturing `file` by reference is enough, as the callback runs before this call returns.
    return save_games_table_by(dir, [&file](std::string_view text) -> std::optional<std::filesystem::path> {
        if (!write_file_atomically(file, text)) return std::nullopt;
        return file;
    });
}

GamesTableSaved save_games_table_by(
    const std::filesystem::path& dir,
    const std::function<std::optional<std::filesystem::path>(std::string_view text)>& write) {
    GamesTableSaved result;
    try {
        const GamesTable table = load_archived_table(dir);
        // Checked before `write` is called, so an empty archive replaces no existing file.
        if (table.games() == 0) {
            result.outcome = GamesTableSaved::Outcome::Empty;
            return result;
        }
        std::optional<std::filesystem::path> written = write(table.text());
        // `result` still holds its defaults here: Failed, zero games, no path.
        if (!written) return result;
        result.outcome = GamesTableSaved::Outcome::Written;
        result.games = table.games();
        result.file = std::move(*written);
    } catch (...) {
        // Also reached when `write` throws, so the caller gets Failed instead of the exception.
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
