#include "storage/data_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <initializer_list>
#include <utility>

#include "core/actions.h"
#include "core/game.h"
#include "storage/archive_reader.h"
#include "storage/archive_summary.h"
#include "storage/atomic_file.h"
#include "storage/completion_summary.h"
#include "storage/json_text.h"

namespace zirk {

namespace fs = std::filesystem;

namespace {

// The value a data file holds, or nothing when it is missing, larger than `max_bytes` or
// cannot be read as JSON.
std::optional<json> read_json_file(const fs::path& file, std::size_t max_bytes = static_cast<std::size_t>(-1)) {
    const std::optional<std::string> text = read_whole_file(file, max_bytes);
    if (!text) return std::nullopt;
    return parse_file_text(*text);
}

bool write_json_file(const fs::path& file, const json& value) {
    const std::string text = to_file_text(value);
    if (text.empty()) return false;
    return write_file_atomically(file, text);
}

bool path_taken(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// Whether a text that parse_file_text refused is JSON all the same, which it refuses only
// when memory runs short: the file is then not damaged, only not read.
bool read_failed_for_memory(std::string_view text) { return scan_json_value(text); }

// What a read of a whole data file came to.
struct DataFileText {
    enum class Outcome {
        missing,      // nothing at the path, not even a link, or no folder to hold it
        cannot_read,  // something is there that could not be opened or read
        too_large,    // a regular file over the limit: no file of the app's
        text
    };
    Outcome outcome = Outcome::missing;
    std::string text;
};

// The whole of a data file of at most `max_bytes`, and when there is none, why: a file that
// is there and may hold anything is told apart from one that is not there (a link to
// nothing counts as there: what it named may come back) and from one too large to be the
// app's.
DataFileText read_data_file(const fs::path& file, std::size_t max_bytes) {
    DataFileText out;
    if (std::optional<std::string> text = read_whole_file(file, max_bytes)) {
        out.outcome = DataFileText::Outcome::text;
        out.text = std::move(*text);
        return out;
    }
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)) return out;
    out.outcome = ::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
                          static_cast<std::uintmax_t>(st.st_size) > max_bytes
                      ? DataFileText::Outcome::too_large
                      : DataFileText::Outcome::cannot_read;
    return out;
}

// "YYYYMMDD-HHMMSS" from the clock's "YYYY-MM-DDTHH:MM:SS", or from the system's local
// time when the text does not hold exactly those fourteen digits.
std::string stamp_for_name(std::string_view local_now) {
    std::string digits;
    for (const char c : local_now) {
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.size() != 14) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        char buffer[32] = {};
        if (localtime_r(&now, &local) != nullptr &&
            std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &local) == 14) {
            digits = buffer;
        } else {
            digits = "00000000000000";
        }
    }
    return digits.substr(0, 8) + "-" + digits.substr(8);
}

// Moves a data file that cannot be read out of the way, to `prefix` and the time, under a
// name no other file holds, and gives that name ("" when the file was not there). Nothing
// when the file is still in its place.
std::optional<std::string> set_aside_unreadable(const fs::path& dir, const fs::path& file, const char* prefix,
                                                std::string_view local_now) {
    const std::string base = std::string(prefix) + stamp_for_name(local_now);
    for (int n = 1; n <= 1000; ++n) {
        const std::string leaf = n == 1 ? base : base + "-" + std::to_string(n);
        const fs::path aside = dir / leaf;
        if (path_taken(aside)) continue;
        if (std::rename(file.c_str(), aside.c_str()) == 0) return leaf;
        if (errno == ENOENT && !path_taken(file)) return std::string();
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::string set_aside_message(std::string_view file) {
    return "История игр была повреждена и сохранена отдельно: " + std::string(file) +
           ". Новые игры записываются в новую историю.";
}

// ---- The active game ----

namespace {

// Writes `record`, stamped with the app's data id, as `file`; false when it is no JSON
// object or cannot be written.
bool write_stamped(const fs::path& file, json& record) {
    try {
        if (!record.is_object()) return false;
        record["app_data_id"] = APP_DATA_ID;
        return write_json_file(file, record);
    } catch (...) {
        return false;  // out of memory: the file stays as it was
    }
}

}  // namespace

bool save_state(const fs::path& dir, json& state) { return write_stamped(dir / SAVE_PATH, state); }

json load_state(const fs::path& dir) { return read_state(dir).record; }

LoadedState read_state(const fs::path& dir) {
    try {
        LoadedState out;
        DataFileText file = read_data_file(dir / SAVE_PATH, MAX_STATE_BYTES);
        if (file.outcome == DataFileText::Outcome::missing) return out;
        if (file.outcome == DataFileText::Outcome::cannot_read) {
            out.condition = StoredState::cannot_read;
            return out;
        }
        out.condition = StoredState::unreadable;
        if (file.outcome == DataFileText::Outcome::too_large) return out;
        std::optional<json> value = parse_file_text(file.text);
        if (!value && read_failed_for_memory(file.text)) {
            out.condition = StoredState::cannot_read;
            return out;
        }
        if (!value || !value->is_object()) return out;
        const auto tag = value->find("app_data_id");
        if (tag == value->end() || text_of(*tag) != APP_DATA_ID) return out;
        if (!record_damaged(*value)) {
            out.condition = StoredState::game;
        } else if (player_count(*value) > static_cast<Money>(MAX_PLAYERS)) {
            // One player more than a game can have keeps it damaged; the rest of a list of
            // thousands would only be copied from view to view.
            json& players = (*value)["players"];
            players.erase(players.begin() + static_cast<std::ptrdiff_t>(MAX_PLAYERS) + 1, players.end());
        }
        // The log holds the newest LOG_LIMIT actions; a longer one (the app never writes one) is
        // cut to them here, as the next action would cut it, instead of being carried along.
        const auto log = value->find("history");
        if (log != value->end() && log->is_array() && log->size() > LOG_LIMIT) {
            log->erase(log->begin() + static_cast<std::ptrdiff_t>(LOG_LIMIT), log->end());
        }
        out.record = std::move(*value);
        return out;
    } catch (...) {
        // No memory to hold what the file says: it was not read, which is no damage. The
        // record is a null, which takes no memory.
        return LoadedState{json(), StoredState::cannot_read};
    }
}

bool set_aside_state(const fs::path& dir, std::string_view local_now) {
    try {
        return set_aside_unreadable(dir, dir / SAVE_PATH, UNREADABLE_STATE_PREFIX, local_now).has_value();
    } catch (...) {
        return false;  // out of memory: the file stays where it was
    }
}

bool delete_state(const fs::path& dir) {
    try {
        return remove_file(dir / SAVE_PATH);
    } catch (...) {
        return false;
    }
}

// ---- The archive ----

namespace {

// The text of an archive that holds `state` alone, "[\n  {...}\n]", once the data tag is
// stamped into it; empty when `state` is no object or the text cannot be made.
std::string archive_of_one(json& state) {
    if (!state.is_object()) return {};
    state["app_data_id"] = APP_DATA_ID;
    std::string alone = to_file_text(json::array({state}));
    if (alone.size() < 4) return {};
    return alone;
}

// The archive that a new one replaced, held open so that the file system frees its blocks
// only when this goes (which takes a while for a large archive), not while the new archive
// is put in place.
class ReplacedArchive {
public:
    ReplacedArchive() = default;
    ~ReplacedArchive() { release(); }
    ReplacedArchive(const ReplacedArchive&) = delete;
    ReplacedArchive& operator=(const ReplacedArchive&) = delete;
    void hold(const fs::path& file) {
        release();
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    }
    void release() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The game put at the front of an archive whose summary (at `summary`) is that very file's
// and tells a list of at least one entry, without the walk: the summary says whether the
// game is there already (looked up while the archive is copied, so that it adds nothing to
// the completion's time), the first entry where the list opens, and every byte after that
// is copied as it is. Nothing, with nothing written, when the summary cannot tell. `update`
// is set just before the new archive is put in place.
std::optional<HistoryAppend> append_by_summary(const ArchiveFile& file, const fs::path& archive,
                                               const fs::path& summary, std::string_view entry,
                                               const std::string& identity, ReplacedArchive& replaced,
                                               const HistoryAppend& so_far, std::optional<SummaryUpdate>& update) {
    if (summary.empty() || !so_far.replaced || !summary_names_archive(summary, *so_far.replaced)) return std::nullopt;
    const ArchiveWalk head = file.walk([](const ArchiveSlot&) { return false; });
    if (!head.stopped || head.entries != 1) return std::nullopt;
    SummaryLookup lookup(summary, *so_far.replaced, identity);
    PendingFile out(archive);
    const bool written = file.copy_to(out, 0, head.after_open) && out.write("\n") && out.write(entry) &&
                         out.write(",") && file.copy_to(out, head.after_open, so_far.replaced->size);
    const std::optional<SummaryCounts> counts = lookup.counts();
    if (!counts) return std::nullopt;  // what was copied goes
    HistoryAppend result = so_far;
    if (lookup.found()) {
        result.already = true;
        result.ok = true;
        return result;
    }
    if (counts->condition != ArchiveCondition::list || counts->entries == 0) return std::nullopt;
    result.unread = counts->unread;
    if (!written) return result;  // the old archive stays as it was
    replaced.hold(archive);
    update.emplace();
    result.ok = out.commit();
    return result;
}

// add_to_history for a game already turned into the archive of it alone, with its
// identity. The archive it replaces is left in `replaced`; the archive's summary, when one
// is kept at `summary` and is this archive's, spares the walk of the whole file. With a
// summary, `update` marks its update under way from just before the new archive is put in
// place: the caller brings the summary up to date (summarise_completion), then resets it.
HistoryAppend append_archive_of_one(const fs::path& dir, const std::string& alone, const std::string& identity,
                                    std::string_view local_now, ReplacedArchive& replaced, const fs::path& summary,
                                    std::optional<SummaryUpdate>& update) {
    HistoryAppend result;
    try {
        const std::lock_guard<std::mutex> one_at_a_time(archive_rewrite_lock());
        // An earlier completion's summary on its way follows its archive first.
        if (!summary.empty()) wait_for_summary_updates();
        const auto about_to_commit = [&update, &summary] {
            if (!summary.empty()) update.emplace();
        };
        // The middle of the archive of one is the entry's text exactly as it stands inside
        // any archive.
        const std::string_view entry = std::string_view(alone).substr(2, alone.size() - 4);

        const fs::path archive = dir / HISTORY_PATH;
        const ArchiveFile file(archive);
        result.replaced = file.stamp();
        if (file.opened() == ArchiveCondition::missing) {
            if (path_taken(archive)) {
                result.unreadable = true;
                return result;
            }
            about_to_commit();
            result.ok = write_file_atomically(archive, alone);
            return result;
        }
        if (std::optional<HistoryAppend> quick =
                append_by_summary(file, archive, summary, entry, identity, replaced, result, update)) {
            return *quick;
        }
        std::uint64_t first_begin = 0;
        bool any = false;
        const ArchiveWalk walk = file.walk([&](const ArchiveSlot& slot) {
            if (!any) first_begin = slot.begin;
            any = true;
            if (slot.entry != nullptr && completion_identity(*slot.entry) == identity) {
                result.already = true;
                return false;
            }
            return true;
        });
        if (result.already) {
            result.ok = true;
            return result;
        }
        if (walk.condition == ArchiveCondition::unreadable) {
            result.unreadable = true;
            return result;
        }
        result.unread = walk.unread;

        PendingFile out(archive);
        if (walk.condition == ArchiveCondition::list) {
            // The new entry goes in right after the opening bracket; every byte of the old
            // archive follows as it was. For the archive this app writes, the result is
            // exactly the text of the whole new array.
            bool written;
            if (walk.entries == 0 && walk.tail_blank) {
                written = out.write(alone);
            } else {
                written = file.copy_to(out, 0, walk.after_open) && out.write("\n") && out.write(entry) &&
                          out.write(walk.entries > 0 ? "," : "\n") && file.copy_to(out, walk.after_open, walk.size);
            }
            if (!written) return result;  // the old archive stays as it was
            replaced.hold(archive);
            about_to_commit();
            result.ok = out.commit();
            return result;
        }

        // Not readable as a list: the new archive holds this game and the entries that end
        // before a cut, and the old file is kept under another name. If it cannot be moved,
        // it must not be overwritten either.
        const bool written = out.write("[\n") && out.write(entry) &&
                             (!any || (out.write(",\n  ") && file.copy_to(out, first_begin, walk.last_end))) &&
                             out.write("\n]") && out.sync();
        if (!written) return result;
        const std::optional<std::string> aside = set_aside_unreadable(dir, archive, UNREADABLE_HISTORY_PREFIX, local_now);
        if (!aside) return result;
        result.set_aside = *aside;
        about_to_commit();
        result.ok = out.commit();
        return result;
    } catch (...) {
        return HistoryAppend{};  // out of memory
    }
}

// The archive's summary, when one is kept, brought up to date with the game that `result`
// put in, and its update marked as ended.
void summarise_appended(const fs::path& dir, const fs::path& summary, const std::string& identity,
                        const HistoryAppend& result, std::optional<SummaryUpdate>& update) noexcept {
    if (result.ok && !result.already && !summary.empty()) summarise_completion(dir, summary, result.replaced, identity);
    update.reset();
}

std::string identity_of(const json& state) { return completion_identity(archive_entry_of(state)); }

}  // namespace

HistoryAppend add_to_history(const fs::path& dir, json& state, std::string_view local_now, const fs::path& summary) {
    try {
        const std::string alone = archive_of_one(state);
        if (alone.empty()) return {};
        const std::string identity = identity_of(state);
        ReplacedArchive replaced;
        std::optional<SummaryUpdate> update;
        const HistoryAppend result = append_archive_of_one(dir, alone, identity, local_now, replaced, summary, update);
        summarise_appended(dir, summary, identity, result, update);
        return result;
    } catch (...) {
        return {};  // out of memory
    }
}

bool append_history(const fs::path& dir, json& state, std::string_view local_now) {
    return add_to_history(dir, state, local_now).ok;
}

bool history_holds_game(const fs::path& dir, const json& state) {
    try {
        if (!state.is_object()) return false;
        const std::string identity = identity_of(state);
        bool found = false;
        ArchiveFile(dir / HISTORY_PATH).walk([&](const ArchiveSlot& slot) {
            found = slot.entry != nullptr && completion_identity(*slot.entry) == identity;
            return !found;
        });
        return found;
    } catch (...) {
        return false;  // out of memory
    }
}

std::mutex& archive_rewrite_lock() {
    static std::mutex lock;
    return lock;
}

std::optional<std::string> set_aside_history(const fs::path& dir, std::string_view local_now) {
    try {
        return set_aside_unreadable(dir, dir / HISTORY_PATH, UNREADABLE_HISTORY_PREFIX, local_now);
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

BackgroundAppend::BackgroundAppend(const fs::path& dir, json& state, std::string_view local_now,
                                   std::function<void(bool)> finished, fs::path summary) {
    try {
        finished_ = std::move(finished);
        dir_ = dir;
        summary_ = std::move(summary);
        local_now_ = std::string(local_now);
        alone_ = archive_of_one(state);
        if (alone_.empty()) {
            tell();
            return;
        }
        identity_ = identity_of(state);
    } catch (...) {
        tell();  // out of memory for the text: not archived
        return;
    }
    try {
        thread_ = std::jthread([this] { run(); });
    } catch (...) {
        run();  // no thread to be had: append here and now
    }
}

void BackgroundAppend::run() noexcept {
    ReplacedArchive replaced;
    std::optional<SummaryUpdate> update;
    try {
        result_ = append_archive_of_one(dir_, alone_, identity_, local_now_, replaced, summary_, update);
    } catch (...) {
        result_ = HistoryAppend{};
    }
    tell();
    // Only now, with the result told, is the summary brought up to date (a view that reads it
    // meanwhile waits for it) and does the old archive's space go back to the disk.
    summarise_appended(dir_, summary_, identity_, result_, update);
    replaced.release();
}

void BackgroundAppend::tell() noexcept {
    done_.store(true, std::memory_order_release);
    try {
        if (finished_) finished_(result_.ok);
    } catch (...) {
        // The caller's own failure to take the news: the result stays in result().
    }
}

BackgroundAppend::~BackgroundAppend() { wait(); }

bool BackgroundAppend::wait() {
    if (thread_.joinable()) thread_.join();
    return result_.ok;
}

json load_completed_history(const fs::path& dir) {
    try {
        std::optional<json> value = read_json_file(dir / HISTORY_PATH);
        if (!value || !value->is_array()) return json::array();
        return std::move(*value);
    } catch (...) {
        return json();  // out of memory: a null, which holds no entry either
    }
}

bool clear_history(const fs::path& dir) {
    try {
        const std::lock_guard<std::mutex> one_at_a_time(archive_rewrite_lock());
        return remove_file(dir / HISTORY_PATH);
    } catch (...) {
        return false;
    }
}

// ---- The settings ----

json default_settings() {
    return json{{"ui_sounds", true},
                {"game_sounds", true},
                {"haptics", true},
                {"confirm_finish", true},
                {"app_data_id", APP_DATA_ID}};
}

json load_settings(const fs::path& dir) { return read_settings(dir).settings; }

LoadedSettings read_settings(const fs::path& dir) {
    LoadedSettings out;
    try {
        out.settings = default_settings();
        const DataFileText file = read_data_file(dir / SETTINGS_PATH, MAX_SETTINGS_BYTES);
        out.cannot_read = file.outcome == DataFileText::Outcome::cannot_read;
        if (file.outcome != DataFileText::Outcome::text) return out;
        const std::optional<json> stored = parse_file_text(file.text);
        out.cannot_read = !stored && read_failed_for_memory(file.text);
        if (!stored || !stored->is_object()) return out;
        for (const char* key : {"ui_sounds", "game_sounds", "haptics", "confirm_finish"}) {
            out.settings[key] = read_bool(*stored, key, true);
        }
        return out;
    } catch (...) {
        // No memory even for the defaults' keys: a null record, which reads as the defaults
        // too, and the file is not to be written over.
        LoadedSettings failed;
        failed.cannot_read = true;
        return failed;
    }
}

bool save_settings(const fs::path& dir, json& cfg) { return write_stamped(dir / SETTINGS_PATH, cfg); }

// ---- Stray temporary files ----

SweepResult sweep_stray_temporaries(const fs::path& dir, double min_age_seconds) {
    SweepResult result;
    for (const char* name : {SAVE_PATH, HISTORY_PATH, SETTINGS_PATH}) {
        try {
            const SweepResult one = sweep_temporaries_of(dir / name, min_age_seconds);
            result.removed += one.removed;
            result.failed += one.failed;
        } catch (...) {
            ++result.failed;  // out of memory: what is left is swept next time
        }
    }
    return result;
}

}  // namespace zirk
