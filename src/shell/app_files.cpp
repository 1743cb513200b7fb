/*
 * Keeps the game's record, the archive, the settings and the user's kept copies under one data
 * folder. A save that may wait is held as text until an event delivered after the frame passes it
 * to the writer, whose outcome comes back as a queued call and is noted by serial. Calls that need
 * the file itself hand over the held record and wait for the writer first. The noted outcomes and
 * flags are shared without a lock, so they belong to the interface thread. Functions ending in
 * _work return closures that own copies of what they need and can run elsewhere.
 */
#include "shell/app_files.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/archive_games.h"
#include "storage/archive_reader.h"
#include "storage/archive_summary.h"
#include "storage/data_files.h"
#include "storage/kept_file.h"
#include "storage/state_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMetaObject>
#include <QObject>

namespace zirk {

namespace {

std::filesystem::path local_path(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// The folder of the user's documents that the kept files go into.
const QString KEPT_FOLDER_NAME = QStringLiteral("ZIRK Dedora");

// The event that hands a held record to the writer. The repaint of the widgets is posted at
// Qt::LowEventPriority; this one, lower still, is delivered after the frame it asked for.
const QEvent::Type HAND_OVER = static_cast<QEvent::Type>(QEvent::registerEventType());
constexpr int AFTER_THE_FRAME = Qt::LowEventPriority - 1;

}  // namespace

// Lives on the interface thread: hands the held record over after the frame, and receives
// the writer's news as queued calls (dropped if the files go first).
class AppFiles::Courier : public QObject {
public:
    // Only the reference is stored here, because the courier is made while its AppFiles is still
    // being constructed.
    explicit Courier(const AppFiles& files) : files_(files) {}
    bool event(QEvent* event) override {
        if (event->type() != HAND_OVER) return QObject::event(event);
        files_.hand_over_held();
        return true;
    }

private:
    const AppFiles& files_;
};

AppFiles::AppFiles(const Services& services)
    : folder_(std::filesystem::path(services.data_dir.toStdString())),
      summary_(services.cache_dir.isEmpty() ? std::filesystem::path()
                                            : local_path(services.cache_dir) / ARCHIVE_SUMMARY_NAME),
      clock_(services.clock),
      user_folders_(services.folders),
      courier_(std::make_unique<Courier>(*this)) {
    // The writer's callback uses this bare pointer, so the courier has to outlive the writer; the
    // destructor ends the writer before any member goes.
    Courier* courier = courier_.get();
    writer_ = std::make_unique<StateWriter>(folder_, services.game_file_put, [this, courier](std::uint64_t serial, bool ok) {
        // Queued, so the noting runs on the courier's thread whichever thread the writer reports
        // from.
        QMetaObject::invokeMethod(
            courier,
            [this, serial, ok] {
                note_game_write(serial, ok);
                // The flag may still be set from an earlier failure, so the listener can be called
                // more than once for it; take_write_failure_news() is what tells a failure once.
                if (game_write_failed_ && failure_listener_) failure_listener_();
            },
            Qt::QueuedConnection);
    });
}

AppFiles::~AppFiles() {
    // This has to come before the reset: without a writer hand_over_held() returns early and the
    // held record would be lost.
    hand_over_held();
    writer_.reset();  // every record handed over is written
}

// An outcome can arrive twice, from a wait and from the queued news. If a wait has noted serial 5,
// the news of 4 and 5 delivered later changes nothing. Serial 0 is never noted.
void AppFiles::note_game_write(std::uint64_t serial, bool ok) const {
    if (serial <= noted_serial_) return;  // a newer write is noted already
    noted_serial_ = serial;
    noted(ok);
}

// Also called ahead of the posted event by whatever needs the record written now. The event still
// arrives then and finds nothing held, or hands over a newer record a little early.
void AppFiles::hand_over_held() const {
    hand_over_posted_ = false;
    if (!held_ || !writer_) return;
    std::string text = std::move(*held_);
    // Moving the text out leaves the optional engaged, so without this the next call would submit
    // a moved-from string.
    held_.reset();
    writer_->submit(std::move(text));
}

// Blocks until the writer is done. An outcome with serial 0 counts as success.
bool AppFiles::wait_for_game_writes() const {
    hand_over_held();
    const StateWriter::Outcome outcome = writer_->wait();
    note_game_write(outcome.serial, outcome.ok);
    return outcome.serial == 0 || outcome.ok;
}

// Answers from the flag and not from the wait's result, since a save refused before it reached the
// writer sets the flag too.
bool AppFiles::last_game_write_failed() const {
    wait_for_game_writes();
    return game_write_failed_;
}

Now AppFiles::time_now() const noexcept {
    try {
        if (clock_ != nullptr) return clock_->now();
    } catch (...) {
        // The storage takes the system's local time for a name instead.
    }
    return Now{};
}

bool AppFiles::noted(bool ok) const {
    game_write_failed_ = !ok;
    if (ok) failure_told_ = false;
    return ok;
}

// True once per run of failures: after two failed writes in a row the second call gives false, and
// only a successful write lets the next failure be told.
bool AppFiles::take_write_failure_news() const {
    if (!game_write_failed_ || failure_told_) return false;
    failure_told_ = true;
    return true;
}

// True means that the record's place may be written. A damaged file is moved away first, while one
// that could not be read at all stays untouched and blocks saving until load_state() finds
// otherwise.
bool AppFiles::set_aside_damaged_state() const {
    if (unreadable_state_) return false;
    if (!damaged_state_) return true;
    wait_for_game_writes();
    const Now now = time_now();
    if (!zirk::set_aside_state(folder_, now.local_iso)) return false;
    damaged_state_ = false;
    return true;
}

bool AppFiles::save_state(json& state) const {
    if (!set_aside_damaged_state()) return noted(false);
    // The older held record goes first; left held, it would be written after this one and replace
    // it.
    hand_over_held();
    const std::uint64_t serial = writer_->submit(StateWriter::text_of(state));
    const StateWriter::Outcome outcome = writer_->wait();
    note_game_write(outcome.serial, outcome.ok);
    // The outcome is this write's, the last handed over.
    return outcome.serial == serial && outcome.ok;
}

void AppFiles::save_state_soon(json& state) const {
    if (!set_aside_damaged_state()) {
        noted(false);
        return;
    }
    // Turned into text at once, so later changes to the state do not reach this save. Three calls
    // before the event is delivered post it once and write only the third text.
    held_ = StateWriter::text_of(state);
    if (hand_over_posted_) return;  // the record held before gives way to this one
    hand_over_posted_ = true;
    QCoreApplication::postEvent(courier_.get(), new QEvent(HAND_OVER), AFTER_THE_FRAME);
}

// Sets the two flags that decide whether later saves and deletions may touch the file, after
// waiting so that the newest record is the one read.
json AppFiles::load_state() const {
    wait_for_game_writes();
    LoadedState loaded = zirk::read_state(folder_);
    damaged_state_ = loaded.condition == StoredState::unreadable;
    unreadable_state_ = loaded.condition == StoredState::cannot_read;
    return std::move(loaded.record);
}

bool AppFiles::delete_state() const {
    // A write still under way could otherwise put the file back after its removal.
    wait_for_game_writes();
    if (unreadable_state_) return false;
    if (damaged_state_) return set_aside_damaged_state();
    return zirk::delete_state(folder_);
}

void AppFiles::delete_state_soon(json& instead) const {
    if (damaged_state_ || unreadable_state_) {
        // With a file that could not be read both calls refuse: it stays as it is and the failure
        // is noted.
        if (!delete_state()) save_state(instead);
        return;
    }
    // Keeps the order: the held record is submitted before the removal, so it cannot bring the
    // game back afterwards.
    hand_over_held();
    writer_->submit_removal(StateWriter::text_of(instead));
}

void AppFiles::sweep_stray_temporaries() const { zirk::sweep_stray_temporaries(folder_); }

bool AppFiles::append_history(json& state) const {
    const Now now = time_now();
    const HistoryAppend result = zirk::add_to_history(folder_, state, now.local_iso, summary_);
    // A game the archive already held counts as success but changes nothing there, so no new
    // writing is noted.
    if (result.ok && !result.already) note_history_written(result.set_aside);
    return result.ok;
}

// False covers a state that is no object and a check that failed, so it does not prove that the
// game is absent.
bool AppFiles::history_holds_game(const json& state) const {
    if (!state.is_object()) return false;
    try {
        return archive_holds_identity(folder_, summary_, completion_identity(archive_entry_of(state)));
    } catch (...) {
        return false;  // out of memory
    }
}

std::unique_ptr<BackgroundAppend> AppFiles::append_history_in_background(json& state,
                                                                         std::function<void(bool)> finished) const {
    const Now now = time_now();
    try {
        // The callback is not moved from, because it is still needed below if the construction
        // throws.
        return std::make_unique<BackgroundAppend>(folder_, state, now.local_iso, finished, summary_);
    } catch (...) {
        // No memory for the append: the game did not reach the archive, and is told so.
    }
    // Here the callback runs before this function returns, so it must not rely on the caller
    // having stored the result.
    try {
        if (finished) finished(false);
    } catch (...) {
        // Not even that could be told: the caller sees no append under way.
    }
    return nullptr;
}

json AppFiles::load_completed_history() const { return zirk::load_completed_history(folder_); }

bool AppFiles::clear_history() const { return zirk::clear_history(folder_); }

HistoryCopySaved AppFiles::save_history_copy(const QString& copy) const {
    return zirk::save_history_copy(folder_, local_path(copy));
}

HistoryRestored AppFiles::restore_history_copy(const QString& copy) const {
    HistoryRestored result = restore_history_copy_work(copy)();
    // The closure leaves this object alone; whoever runs it elsewhere has to pass its result to
    // note_restored() on return.
    note_restored(result);
    return result;
}

std::function<HistoryRestored()> AppFiles::restore_history_copy_work(const QString& copy) const {
    const Now now = time_now();
    return [dir = folder_, file = local_path(copy), local_now = now.local_iso, summary = summary_] {
        HistoryRestored result = zirk::restore_history_copy(dir, file, local_now);
        // The summary path is empty when there is no cache folder, and then no summary is made.
        if (result.outcome == HistoryRestored::Outcome::Restored && !summary.empty()) summarise_archive(dir, summary);
        return result;
    };
}

void AppFiles::note_restored(const HistoryRestored& result) const {
    if (result.outcome == HistoryRestored::Outcome::Restored) note_history_written(result.set_aside_name);
}

// An empty result means that there is nowhere to keep files; with documents in /home/u/Documents
// the result is /home/u/Documents/ZIRK Dedora.
QString AppFiles::kept_folder() const {
    QString documents;
    try {
        if (user_folders_ != nullptr) documents = user_folders_->documents();
    } catch (...) {
        return {};  // the system could not name the folder: there is none to keep files in
    }
    if (documents.isEmpty()) return {};
    return QDir::cleanPath(QDir(documents).filePath(KEPT_FOLDER_NAME));
}

QString AppFiles::kept_folder_line() const { return QStringLiteral("Папка: ") + shown_path(kept_folder()); }

QString AppFiles::data_file_line(const char* name) const {
    const QString file = QDir(QFile::decodeName(folder_.c_str())).filePath(QString::fromUtf8(name));
    return QStringLiteral("Файл: ") + shown_path(QDir::cleanPath(file));
}

QString AppFiles::shown_path(const QString& path) const {
    QString shown = QDir::toNativeSeparators(path);
    QString home;
    try {
        if (user_folders_ != nullptr) home = QDir::cleanPath(user_folders_->home());
    } catch (...) {
        home.clear();  // the path is shown whole
    }
    // With a home of "/", the root itself would be shown as "~".
    if (!home.isEmpty() && home != QLatin1String("/")) {
        const QString native_home = QDir::toNativeSeparators(home);
        if (shown == native_home) {
            shown = QStringLiteral("~");
        } else if (shown.startsWith(native_home + QDir::separator())) {
            // The separator is part of the comparison: with the home /home/u, /home/u/a becomes
            // ~/a, while /home/u2/a stays whole.
            shown = QStringLiteral("~") + shown.mid(native_home.size());
        }
    }
    return shown;
}

// Returns the path of the file written, or an empty string when there is no folder or the write
// failed.
QString AppFiles::keep_file(std::string_view stem, std::string_view extension, std::string_view bytes) const {
    const QString folder = kept_folder();
    if (folder.isEmpty()) return {};
    const Now now = time_now();
    const std::optional<std::filesystem::path> kept =
        write_timestamped_file(local_path(folder), stem, now.local_iso, extension, bytes);
    return kept ? QFile::decodeName(kept->c_str()) : QString();
}

HistoryCopySaved AppFiles::keep_history_copy() const { return keep_history_copy_work()(); }

std::function<HistoryCopySaved()> AppFiles::keep_history_copy_work() const {
    // The folder and the time are asked for now, so the closure needs neither this object nor its
    // services.
    const QString folder = kept_folder();
    const Now now = time_now();
    return [dir = folder_, kept = folder.isEmpty() ? std::filesystem::path() : local_path(folder), local_now = now.local_iso] {
        // Nothing to save (or an archive that cannot be read): nothing is made in the user's folders.
        if (const std::optional<HistoryCopySaved> refused = zirk::history_copy_refusal(dir)) return *refused;
        // Checked after the refusal, so an archive with nothing to copy is reported as such even
        // when there is no folder.
        if (kept.empty()) {
            HistoryCopySaved none;
            none.outcome = HistoryCopySaved::Outcome::Failed;
            return none;
        }
        return zirk::save_history_copy_into(dir, kept, local_now);
    };
}

GamesTableSaved AppFiles::keep_games_table() const { return keep_games_table_work()(); }

std::function<GamesTableSaved()> AppFiles::keep_games_table_work() const {
    const QString folder = kept_folder();
    const Now now = time_now();
    return [dir = folder_, kept = folder.isEmpty() ? std::filesystem::path() : local_path(folder), local_now = now.local_iso] {
        // Captures by reference, so it is valid only while this call runs.
        return save_games_table_by(dir, [&](std::string_view text) -> std::optional<std::filesystem::path> {
            if (kept.empty()) return std::nullopt;
            return write_timestamped_file(kept, GAMES_TABLE_STEM, local_now, GAMES_TABLE_EXTENSION, text);
        });
    };
}

// The empty stop token never asks for a stop, so the search runs to its end.
std::vector<HistoryCopyFound> AppFiles::kept_history_copies() const { return kept_history_copies_work()({}); }

std::function<std::vector<HistoryCopyFound>(std::stop_token)> AppFiles::kept_history_copies_work() const {
    const QString folder = kept_folder();
    return [kept = folder.isEmpty() ? std::filesystem::path() : local_path(folder)](std::stop_token stop) {
        if (kept.empty()) return std::vector<HistoryCopyFound>();
        return zirk::find_history_copies(kept, std::move(stop));
    };
}

json AppFiles::load_settings() const {
    LoadedSettings loaded = zirk::read_settings(folder_);
    unreadable_settings_ = loaded.cannot_read;
    if (!loaded.cannot_read) {
        run_settings_.reset();  // readable again: the file counts
    } else if (run_settings_) {
        // While the file cannot be read, the choices last passed to save_settings() stand in for
        // it.
        return *run_settings_;
    }
    return std::move(loaded.settings);
}

bool AppFiles::save_settings(json& cfg) const {
    // Read again first: a file that may hold other choices is not written over unseen.
    unreadable_settings_ = zirk::read_settings(folder_).cannot_read;
    if (unreadable_settings_) {
        // The choices hold for this run only, and false tells the caller that they did not reach
        // the file.
        run_settings_ = cfg;
        return false;
    }
    run_settings_.reset();
    return zirk::save_settings(folder_, cfg);
}

}  // namespace zirk
