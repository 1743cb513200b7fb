#pragma once
// A copy of the archive of completed games kept outside the app's data folder: saving the
// archive's bytes to a file the user chose, and restoring games from such a file into the
// archive without ever changing or dropping what the archive already holds.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace zirk {

// What came of saving a copy.
struct HistoryCopySaved {
    enum class Outcome {
        Written,  // the copy holds the archive's bytes
        Empty,    // no archive, or none that reads as a list with a game in it: nothing written
        Unreadable,  // the archive could not be opened or read: nothing written
        Failed,   // the copy could not be written; whatever was at that path is as it was
    };
    Outcome outcome = Outcome::Failed;
    std::size_t games = 0;       // the games in the copy, when written
    std::size_t unread = 0;      // its entries that could not be read as games (copied all the same)
    std::filesystem::path file;  // where the copy was written
};

// What came of restoring from a copy.
struct HistoryRestored {
    enum class Outcome {
        Restored,    // `added` games joined the archive
        NothingNew,  // every game of the copy is in the archive already; nothing written
        NotACopy,    // the file does not read as an archive with games in it; nothing touched
        Unreadable,  // the archive could not be opened or read; nothing touched
        Failed,      // the archive could not be written (or set aside); it is as it was
    };
    Outcome outcome = Outcome::Failed;
    std::size_t added = 0;    // games of the copy that joined
    std::size_t skipped = 0;  // games of the copy that were in the archive already
    std::size_t unread = 0;   // entries of the copy that could not be read as games
    bool set_aside = false;   // the archive was damaged and has been renamed aside first
    std::string set_aside_name;  // the file name it took then
};

// The games of an archive text: its entries read as games (archive_reader.h) whose
// "status" is "completed". False when the text does not read as a list, from "[" to "]".
bool count_archived_games(std::string_view text, std::size_t& games);

// Why no copy of the archive of `dir` can be saved (Empty or Unreadable, as
// save_history_copy would say); nothing when it holds games to save.
std::optional<HistoryCopySaved> history_copy_refusal(const std::filesystem::path& dir);

// Writes the archive's bytes, unchanged, to `copy`, with the same crash-safe write as every
// data file. The archive is read entry by entry: one that is missing, does not begin as a
// list or holds no game counts as empty, and then nothing is written; one cut off before
// its end is copied whole, its games before the cut counted.
HistoryCopySaved save_history_copy(const std::filesystem::path& dir, const std::filesystem::path& copy);

// The name of a copy saved into a folder: HISTORY_COPY_STEM, the local time of saving and
// the extension, "zirk-dedora-history-2024-05-01-213005.json" (storage/kept_file.h).
inline constexpr std::string_view HISTORY_COPY_STEM = "zirk-dedora-history";
inline constexpr std::string_view HISTORY_COPY_EXTENSION = ".json";

// save_history_copy into a new file of `folder` (made when missing) named for the local time
// `local_now`, never over a file there: a name already taken gets "-2", "-3", ...
HistoryCopySaved save_history_copy_into(const std::filesystem::path& dir, const std::filesystem::path& folder,
                                        std::string_view local_now);

// A copy of the history found in a folder: its file, when it was saved (local time,
// "YYYY-MM-DDTHH:MM:SS") and how many games it holds.
struct HistoryCopyFound {
    std::filesystem::path file;
    std::string saved_at;
    std::size_t games = 0;
};

// The copies among the ".json" files of `folder`, newest first: the files that read as an
// archive holding at least one game (what a restore accepts); any other file is left out.
// The time of saving comes from a copy's name when the app named it, else from the time the
// file was last written. None when the folder is missing or cannot be read, and when `stop`
// is requested before the end, which it notices before each file and each entry of one.
std::vector<HistoryCopyFound> find_history_copies(const std::filesystem::path& folder, std::stop_token stop = {});

// Restores the games of `copy` into the archive of `dir`. The copy must read as an archive
// (a list, or one cut off before its end such as completion sets aside), whose entries read
// as games with "status" "completed" are its games (other entries, read or not, are passed
// over); it must hold at least one game. A game the archive already holds (copy_identity:
// the same "created_at", "completed_at" and players' names in order; the same game twice in
// the copy counts once) is skipped; the others join. The whole archive is then ordered
// newest first by "completed_at" (a stable sort; entries without it as a text, and those
// that cannot be read, keep their order after all those with it) and written crash-safely.
// The archive's own entries keep their exact bytes, read or not, and so does what follows
// its "]"; a game that joins keeps its bytes when it carries the data tag and is stamped
// with it otherwise. An archive that could not be read is left alone. One that does not read
// as a list is set aside exactly as completion sets it aside (`local_now` as for
// add_to_history), and the new archive holds the entries before its cut and the games of
// the copy.
HistoryRestored restore_history_copy(const std::filesystem::path& dir, const std::filesystem::path& copy,
                                     std::string_view local_now = {});

// The one-line message the settings screen and the command line show for each outcome.
std::string history_copy_message(const HistoryCopySaved& result);
std::string history_copy_message(const HistoryRestored& result);

}  // namespace zirk
