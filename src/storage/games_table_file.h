#pragma once
// The archive of completed games written as a table for a spreadsheet (core/games_table.h),
// with the same crash-safe write as every data file.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zirk {

// The name of a table kept in the user's folder: the stem, the local time of saving and the
// extension, "zirk-dedora-games-2024-05-01-213005.csv".
inline constexpr std::string_view GAMES_TABLE_STEM = "zirk-dedora-games";
inline constexpr std::string_view GAMES_TABLE_EXTENSION = ".csv";

// What came of writing the table.
struct GamesTableSaved {
    enum class Outcome {
        Written,  // the table holds every game of the archive
        Empty,    // no archive, or none that reads as an array with a game in it: nothing written
        Failed,   // the table could not be written; whatever was at that path is as it was
    };
    Outcome outcome = Outcome::Failed;
    std::size_t games = 0;       // the games in the table, when written
    std::filesystem::path file;  // where it was written
};

// Writes the table of the archive of `dir` to `file`, replacing what is there. An archive
// that is missing, unreadable, not an array or holds no game counts as empty, and then
// nothing is written.
GamesTableSaved save_games_table(const std::filesystem::path& dir, const std::filesystem::path& file);

// The same, with the table's text handed to `write`, which gives where it went or nothing
// when it could not be written.
GamesTableSaved save_games_table_by(
    const std::filesystem::path& dir,
    const std::function<std::optional<std::filesystem::path>(std::string_view text)>& write);

// "Таблица сохранена. Игр: N.", "История игр пуста — сохранять нечего.", or the failure.
std::string games_table_message(const GamesTableSaved& result);

}  // namespace zirk
