#pragma once
// The three data files of the app, inside a data folder chosen by the caller: the active
// game, the archive of completed games and the settings. Every write is atomic (see
// atomic_file.h), stamps the data tag into the record written, and reports whether it
// reached the disk. Every read takes any file, however damaged, and never throws.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "core/record.h"
#include "storage/archive_reader.h"
#include "storage/atomic_file.h"

namespace zirk {

inline constexpr const char* SAVE_PATH = "zirk_dedora_state.json";
inline constexpr const char* HISTORY_PATH = "zirk_dedora_history.json";
inline constexpr const char* SETTINGS_PATH = "zirk_dedora_settings.json";

// The prefixes of the names under which a file that cannot be read is set aside; the local
// date and time follow as "YYYYMMDD-HHMMSS" (and "-2", "-3"... when that name is taken).
inline constexpr const char* UNREADABLE_HISTORY_PREFIX = "zirk_dedora_history.json.unreadable-";
inline constexpr const char* UNREADABLE_STATE_PREFIX = "zirk_dedora_state.json.unreadable-";

// What every view and command says when the archive cannot be opened or read.
inline constexpr const char* HISTORY_UNREADABLE_MESSAGE = "Не удалось прочитать историю игр.";

// What the user is told once a damaged archive has been set aside under `file` (its name).
std::string set_aside_message(std::string_view file);

// No file the app writes comes near these sizes. A larger active game file is damaged; a
// larger settings file gives the defaults. Neither is read any further than its size.
inline constexpr std::size_t MAX_STATE_BYTES = std::size_t{4} << 20;
inline constexpr std::size_t MAX_SETTINGS_BYTES = std::size_t{64} << 10;

// ---- The active game ----

// Stamps "app_data_id" into `state` itself, then replaces the file with it. False, with
// the file left as it was, when the write fails or `state` is not a JSON object.
bool save_state(const std::filesystem::path& dir, json& state);

// What the active game file held when it was read.
enum class StoredState {
    none,        // there is no file
    game,        // a record of this app that can be played or settled
    unreadable,  // anything else: set it aside (set_aside_state) before replacing or deleting it
    // It is there but could not be opened or read (no permission, an input error, a folder or
    // a device in its place, no memory for it): it is no damaged file, and nothing may set it
    // aside, replace or delete it while it stays so.
    cannot_read
};

struct LoadedState {
    json record = json::object();  // the record as load_state gives it
    StoredState condition = StoredState::none;
};

// The stored game, exactly as parsed, when the file exists, can be read, is at most
// MAX_STATE_BYTES, holds one JSON object and that object's "app_data_id", taken as text,
// is APP_DATA_ID; otherwise an empty object. A refused file is left on disk. A log of more
// than twenty actions comes with its newest twenty only (the next action would cut it so),
// a record of more than five players with its first six only (see read_state).
json load_state(const std::filesystem::path& dir);

// load_state with what the file held: `cannot_read` for a file that could not be opened or
// read, `unreadable` for any other file that load_state refuses and
// for an accepted record that is damaged (record_damaged: fewer than two or more than five
// players; of more, the record holds only the first six, the file keeps them all). The caller keeps the condition, so that the file need not be read again before
// each write; only a file in condition `unreadable` needs setting aside. With no memory to
// read it, the file is `cannot_read` and the record a null.
LoadedState read_state(const std::filesystem::path& dir);

// Renames the active game file to UNREADABLE_STATE_PREFIX + "YYYYMMDD-HHMMSS" (with a
// "-2", "-3"... suffix when that name is taken) in the same folder, so that nothing that
// replaces or deletes it destroys what it holds. `local_now` as for append_history. True
// when no active game file is there afterwards (also when there was none); false when the
// rename failed, and the file is then left where it was.
bool set_aside_state(const std::filesystem::path& dir, std::string_view local_now = {});

// Deletes the file when it exists. True when no such file is there afterwards.
bool delete_state(const std::filesystem::path& dir);

// ---- The archive of completed games ----

// What came of putting a completed game at the front of the archive.
struct HistoryAppend {
    bool ok = false;          // the game is in the archive (put there now, or before)
    bool already = false;     // the archive held the game before: nothing was written
    bool unreadable = false;  // the archive could not be opened or read: nothing was touched
    std::string set_aside;    // the file name a damaged archive was set aside under; "" if none
    std::size_t unread = 0;   // entries of the archive that could not be read (kept unchanged)
    std::optional<ArchiveStamp> replaced;  // the stamp of the archive file it found, if any
};

// Stamps "app_data_id" into `state` itself and puts a copy at the front of the archive,
// unless the archive already holds the game (the same "created_at" and players' names in
// order), which then stays as it is. The archive is read entry by entry and never whole:
// every entry it holds stays byte for byte in its place, read or not. An archive that does
// not begin as a list is renamed aside to UNREADABLE_HISTORY_PREFIX + "YYYYMMDD-HHMMSS" (a
// "-2", "-3"... suffix when that name is taken) and a new archive starts with this game; of
// an archive cut off before its end, the new archive keeps, after this game, every entry
// that ends before the cut, and the whole file is set aside the same way. `local_now` is
// the local date and time as the clock writes it ("YYYY-MM-DDTHH:MM:SS"); when it holds no
// such time the system's local time is used. Not ok when the game did not reach the
// archive: `state` is not an object, the archive could not be read (it is then left
// untouched and never set aside), the aside rename failed or the write failed (the old
// archive stays as it was). The caller keeps the active game file in that case.
// With a `summary` file (storage/archive_summary.h), the summary is brought up to date after
// a write that put the game in.
HistoryAppend add_to_history(const std::filesystem::path& dir, json& state, std::string_view local_now = {},
                             const std::filesystem::path& summary = {});

// add_to_history, telling only whether the game is in the archive.
bool append_history(const std::filesystem::path& dir, json& state, std::string_view local_now = {});

// Whether the archive holds the game of `state` (as add_to_history tells it).
bool history_holds_game(const std::filesystem::path& dir, const json& state);

// The lock that every rewrite of the archive by this process holds from its first read of
// the archive to its last write (a completion, a restore, the clearing), so that two of them
// on threads of their own never build on the same old archive and one loses the other. A
// copy of the archive saved meanwhile holds it too, and so copies what the rewrite wrote.
std::mutex& archive_rewrite_lock();

// Renames the archive aside exactly as add_to_history does with one that cannot be read
// (same name, same "-2", "-3"... suffixes) and gives the name it took. Nothing, with the
// file left in place, when the rename fails.
std::optional<std::string> set_aside_history(const std::filesystem::path& dir, std::string_view local_now = {});

// append_history carried out on a thread of its own, so that the caller's thread (the
// interface) never waits for the archive, which is read, checked and written whole. `state`
// is stamped and turned into text at once, on the caller's thread, so the caller may change
// it afterwards. done() says without waiting whether the append has finished; wait() gives
// what append_history would have returned and result() what add_to_history would have; the
// destructor waits as well, so the archive is written when the object goes. `finished`,
// when given, is called on the append's thread with that result once the archive is
// written (on the caller's, before the constructor returns, when no thread can be had);
// whatever it throws is taken as its end. A `summary` file is brought up to date as
// add_to_history does, after `finished` is called (storage/completion_summary.h); wait()
// waits for that too, and `finished` itself must not wait for another rewrite of the archive.
class BackgroundAppend {
public:
    BackgroundAppend(const std::filesystem::path& dir, json& state, std::string_view local_now = {},
                     std::function<void(bool)> finished = {}, std::filesystem::path summary = {});
    ~BackgroundAppend();
    BackgroundAppend(const BackgroundAppend&) = delete;
    BackgroundAppend& operator=(const BackgroundAppend&) = delete;

    bool done() const { return done_.load(std::memory_order_acquire); }
    bool wait();
    // What came of it; only once done() (or wait() has returned).
    const HistoryAppend& result() const { return result_; }

private:
    void run() noexcept;
    void tell() noexcept;
    std::filesystem::path dir_;
    std::filesystem::path summary_;
    std::string alone_;  // the archive of this game alone, as text
    std::string identity_;
    std::string local_now_;
    std::function<void(bool)> finished_;
    HistoryAppend result_;
    std::atomic<bool> done_{false};
    std::jthread thread_;  // last: it goes first, joined before the rest
};

// The archive's entries, newest first, exactly as parsed; an empty array when the file is
// missing, cannot be read or does not hold a JSON array (a null, which iterates as empty
// too, when there is no memory even for that). Entries are not checked.
json load_completed_history(const std::filesystem::path& dir);

// Deletes the archive file when it exists (archives set aside as unreadable are kept).
// True when no archive file is there afterwards.
bool clear_history(const std::filesystem::path& dir);

// ---- The settings ----

// "ui_sounds", "game_sounds", "haptics" and "confirm_finish" all true, and "app_data_id"
// APP_DATA_ID.
json default_settings();

// The defaults, with each of the four switches that the file holds as true or false taken
// from the file (a file of an older version without "haptics" reads it as on). Any other stored value of a switch counts as the default; the file's tag
// and other keys are ignored; a file over MAX_SETTINGS_BYTES gives the defaults. Never fails.
json load_settings(const std::filesystem::path& dir);

// What load_settings gives, and whether the file is there but could not be opened or read
// (as StoredState::cannot_read): the defaults then stand for a file that may hold other
// choices, and it is not to be written over unseen.
struct LoadedSettings {
    json settings;
    bool cannot_read = false;
};
LoadedSettings read_settings(const std::filesystem::path& dir);

// Stamps "app_data_id" into `cfg` itself, then replaces the file with it. False, with the
// file left as it was, when the write fails or `cfg` is not a JSON object.
bool save_settings(const std::filesystem::path& dir, json& cfg);

// ---- Stray temporary files ----

// Removes the temporary files that a write of one of the three data files left behind when
// it was cut off before its rename (sweep_temporaries_of, atomic_file.h), once they are
// older than `min_age_seconds` by their modification time, so that a write under way is
// never touched. Nothing else in `dir` is touched: no other name, no folder, no link, no
// file of another name's pattern.
SweepResult sweep_stray_temporaries(const std::filesystem::path& dir, double min_age_seconds = 60.0);

}  // namespace zirk
