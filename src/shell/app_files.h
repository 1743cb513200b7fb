#pragma once
// The three data files of the app's data folder, as the screens use them: every call goes
// to the storage functions of that folder (storage/data_files.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "core/record.h"
#include "storage/archive_games.h"
#include "storage/games_table_file.h"
#include "storage/history_copy.h"
#include "shell/services.h"

namespace zirk {

class BackgroundAppend;
class StateWriter;

// What the user is told when a write of the game fails, and when a start is refused because
// a damaged game file could not be set aside.
inline constexpr const char* GAME_NOT_SAVED_MESSAGE = "Не удалось сохранить игру. Последние изменения не сохранены.";
inline constexpr const char* SETTINGS_NOT_SAVED_MESSAGE = "Не удалось сохранить настройки.";
// What the user is told when the game file is there but cannot be read (at start-up, and
// when a new game would be written over it), and when the settings file cannot be.
inline constexpr const char* GAME_UNREADABLE_MESSAGE =
    "Не удалось прочитать сохранённую игру. Файл оставлен без изменений; новая игра не начнётся, пока его не "
    "удастся прочитать.";
inline constexpr const char* SETTINGS_UNREADABLE_MESSAGE =
    "Не удалось прочитать настройки. До закрытия приложения действуют настройки по умолчанию, файл настроек "
    "оставлен без изменений.";
inline constexpr const char* SETTINGS_KEPT_FOR_RUN_MESSAGE =
    "Файл настроек не удалось прочитать, поэтому изменение не записано в него: оно действует до закрытия "
    "приложения.";

// The files also remember what the active game file held when it was last read, so that a
// damaged one is set aside before anything replaces or deletes it without being read again
// at every write, and how the writes of the game went, so that a failure is told once.
//
// The game file is written on a thread of its own (storage/state_writer.h), one record after
// another. Everything else that reads, replaces or removes it, and every question about how
// its writes went, first waits for the records handed over before.
class AppFiles {
public:
    explicit AppFiles(const Services& services);
    // Waits for the writes of the game handed over.
    ~AppFiles();
    AppFiles(const AppFiles&) = delete;
    AppFiles& operator=(const AppFiles&) = delete;

    // Writes `state` after the records handed over before it and returns once it is on disk
    // (or has failed). A damaged game file found by the last read is set aside first; when
    // that fails nothing is written and the result is false. Nothing is written either while
    // the last read could not read the file (game_file_unreadable()).
    bool save_state(json& state) const;
    // Takes `state` as it is now and hands it to the writer once the frame that shows it has
    // been painted, so that the caller never waits for the disk; when several wait, only the
    // newest is written. A failure reaches the listener given to when_a_game_write_fails().
    void save_state_soon(json& state) const;
    // Waits until every record of the game handed over has been written (or given way to a
    // newer one); whether the newest reached the disk.
    bool wait_for_game_writes() const;
    // Called on this thread each time a write of the game handed over by save_state_soon
    // has failed, once that write has ended (take_write_failure_news says whether to tell).
    void when_a_game_write_fails(std::function<void()> listener) { failure_listener_ = std::move(listener); }
    json load_state() const;
    // Whether the last read found a game file that it could not open or read: it is left
    // where it is, and nothing replaces, deletes or sets it aside until a read succeeds.
    bool game_file_unreadable() const { return unreadable_state_; }
    // A damaged game file is set aside instead of deleted; one that could not be read stays
    // (false).
    bool delete_state() const;
    // Removes the game file on the writer's thread after the records handed over before;
    // where it cannot go, `instead` is written in its place. A damaged or unreadable file is
    // dealt with here and now, as delete_state() does.
    void delete_state_soon(json& instead) const;
    // Sets a damaged game file (as the last read found it) aside; true when there is none,
    // false when it could not be moved or could not be read.
    bool set_aside_damaged_state() const;
    // Removes the leftovers of writes cut off before their rename (storage/data_files.h).
    void sweep_stray_temporaries() const;

    // Whether the last write of the game failed, once the writes handed over have ended.
    bool last_game_write_failed() const;
    // True once for each run of failed writes of the game: at the first failure after a
    // good write, or after new_write_run() (a game or settlement view opened).
    bool take_write_failure_news() const;
    void new_write_run() const { failure_told_ = false; }
    // Puts the game at the front of the archive, stamped with the clock's time
    // (add_to_history, storage/data_files.h), and notes what it set aside.
    bool append_history(json& state) const;
    // Whether the archive holds the game of `state` already, as the start-up check tells it
    // without walking the archive (archive_holds_identity, storage/archive_summary.h).
    bool history_holds_game(const json& state) const;
    // The name a damaged archive was set aside under by the last write of the archive
    // (completion or restore); "" when that write set nothing aside.
    const std::string& history_set_aside() const { return history_set_aside_; }
    // Notes what the last write of the archive set aside ("" for nothing).
    void note_history_written(const std::string& set_aside) const { history_set_aside_ = set_aside; }
    // append_history on a thread of its own (BackgroundAppend, storage/data_files.h): `state`
    // is stamped and taken at once, `finished` gets the result on that thread. When no append
    // can be made, `finished` gets false at once, on this thread, and the result is none.
    std::unique_ptr<BackgroundAppend> append_history_in_background(json& state,
                                                                   std::function<void(bool)> finished) const;
    json load_completed_history() const;
    bool clear_history() const;
    // A copy of the archive outside the data folder (storage/history_copy.h); a damaged
    // archive is set aside with the clock's time in its name.
    HistoryCopySaved save_history_copy(const QString& copy) const;
    HistoryRestored restore_history_copy(const QString& copy) const;

    // ---- Files kept for the user, in the folder "ZIRK Dedora" of their documents ----
    // The folder; empty when the system names no documents folder.
    QString kept_folder() const;
    // "Папка: PATH" of that folder, the home folder written "~": the line under the message
    // that tells the user a file has been kept.
    QString kept_folder_line() const;
    // Writes `bytes` as a new file of the folder (made when missing), named "<stem>-YYYY-MM-
    // DD-HHMMSS<extension>" for the clock's time and never over a file there
    // (storage/kept_file.h). Its path, or an empty text when it could not be written.
    QString keep_file(std::string_view stem, std::string_view extension, std::string_view bytes) const;
    // A copy of the archive kept there, named HISTORY_COPY_STEM and the clock's time.
    HistoryCopySaved keep_history_copy() const;
    // The copies of the archive in the folder, newest first.
    std::vector<HistoryCopyFound> kept_history_copies() const;
    // The archive as a table for a spreadsheet kept there, named GAMES_TABLE_STEM and the
    // clock's time; nothing is made when the archive holds no game.
    GamesTableSaved keep_games_table() const;

    // The copies, and the list of those kept, as work for a thread of their own, so that the
    // interface never waits for the archive or a kept copy: what the platform's services
    // tell (the clock, the user's folders) is taken now, on the caller's thread, and the work
    // touches nothing but files. A restore's result goes to note_restored() back on the
    // caller's thread. The list's work asked to stop ends within an entry of a copy, with none.
    std::function<HistoryCopySaved()> keep_history_copy_work() const;
    std::function<GamesTableSaved()> keep_games_table_work() const;
    std::function<HistoryRestored()> restore_history_copy_work(const QString& copy) const;
    std::function<std::vector<HistoryCopyFound>(std::stop_token)> kept_history_copies_work() const;
    void note_restored(const HistoryRestored& result) const;

    // The settings file as read now; while it is there but cannot be read, the defaults, or
    // what the settings screen set in this run.
    json load_settings() const;
    // Whether the last read or write of the settings found a file it could not read.
    bool settings_file_unreadable() const { return unreadable_settings_; }
    // Writes the settings, unless the file is there but cannot be read: it is then left as
    // it is, `cfg` holds for the rest of the run, and the result is false.
    bool save_settings(json& cfg) const;
    // "Файл: PATH" of a data file of the folder, the home folder written "~".
    QString data_file_line(const char* name) const;

    const std::filesystem::path& folder() const { return folder_; }
    // The archive as the views read it: the data folder and the archive's summary in the
    // cache folder (none without a cache folder), kept up to date by every completion and
    // restore made here.
    ArchiveSource archive_source() const { return ArchiveSource(folder_, summary_); }

private:
    class Courier;
    bool noted(bool ok) const;
    // The clock's time; none when there is no clock or it fails (the storage then names
    // what it keeps by the system's local time).
    Now time_now() const noexcept;
    // `path` with the home folder written "~".
    QString shown_path(const QString& path) const;
    // Notes the outcome of the write numbered `serial` unless a newer one has been noted.
    void note_game_write(std::uint64_t serial, bool ok) const;
    // The record save_state_soon holds until the frame is painted goes to the writer.
    void hand_over_held() const;

    std::filesystem::path folder_;
    std::filesystem::path summary_;
    platform::Clock* clock_;
    platform::UserFolders* user_folders_;
    mutable bool damaged_state_ = false;
    mutable bool unreadable_state_ = false;
    mutable bool unreadable_settings_ = false;
    mutable std::optional<json> run_settings_;  // the settings of this run, unwritten
    mutable bool game_write_failed_ = false;
    mutable bool failure_told_ = false;
    mutable std::string history_set_aside_;
    mutable std::optional<std::string> held_;  // the text save_state_soon holds for the writer
    mutable bool hand_over_posted_ = false;
    mutable std::uint64_t noted_serial_ = 0;     // the newest write whose outcome is noted
    std::function<void()> failure_listener_;
    std::unique_ptr<Courier> courier_;  // takes the writer's news to this thread
    std::unique_ptr<StateWriter> writer_;  // last: goes first, its writes done
};

}  // namespace zirk
