#include "storage/data_files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "core/actions.h"
#include "core/game.h"
#include "storage/atomic_file.h"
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

// The first position at or after `from` that is not JSON white space.
std::size_t skip_json_space(std::string_view text, std::size_t from) {
    while (from < text.size() &&
           (text[from] == ' ' || text[from] == '\n' || text[from] == '\r' || text[from] == '\t')) {
        ++from;
    }
    return from;
}

bool path_taken(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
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
// name no other file holds. True when the file is gone from its place (or was not there).
bool set_aside_unreadable(const fs::path& dir, const fs::path& file, const char* prefix,
                          std::string_view local_now) {
    const std::string base = std::string(prefix) + stamp_for_name(local_now);
    for (int n = 1; n <= 1000; ++n) {
        const fs::path aside = dir / (n == 1 ? base : base + "-" + std::to_string(n));
        if (path_taken(aside)) continue;
        if (std::rename(file.c_str(), aside.c_str()) == 0) return true;
        return errno == ENOENT && !path_taken(file);
    }
    return false;
}

}  // namespace

// ---- The active game ----

bool save_state(const fs::path& dir, json& state) {
    if (!state.is_object()) return false;
    state["app_data_id"] = APP_DATA_ID;
    return write_json_file(dir / SAVE_PATH, state);
}

BackgroundSave::BackgroundSave(const fs::path& dir, json& state) {
    if (!state.is_object()) return;
    state["app_data_id"] = APP_DATA_ID;
    try {
        file_ = dir / SAVE_PATH;
        text_ = to_file_text(state);
        if (text_.empty()) return;
        thread_ = std::thread([this] { ok_ = write_file_atomically(file_, text_); });
    } catch (...) {
        // No thread to be had (or no memory for the text): save here and now.
        ok_ = save_state(dir, state);
    }
}

BackgroundSave::~BackgroundSave() { wait(); }

bool BackgroundSave::wait() {
    if (thread_.joinable()) thread_.join();
    return ok_;
}

json load_state(const fs::path& dir) { return read_state(dir).record; }

LoadedState read_state(const fs::path& dir) {
    LoadedState out;
    const fs::path file = dir / SAVE_PATH;
    if (!path_taken(file)) return out;
    out.condition = StoredState::unreadable;
    std::optional<json> value = read_json_file(file, MAX_STATE_BYTES);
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
}

bool set_aside_state(const fs::path& dir, std::string_view local_now) {
    return set_aside_unreadable(dir, dir / SAVE_PATH, UNREADABLE_STATE_PREFIX, local_now);
}

bool delete_state(const fs::path& dir) {
    return remove_file(dir / SAVE_PATH);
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

// append_history for a game already turned into the archive of it alone. The archive it
// replaces is left in `replaced`.
bool append_archive_of_one(const fs::path& dir, const std::string& alone, std::string_view local_now,
                           ReplacedArchive& replaced) {
    try {
        // The middle of the archive of one is the entry's text exactly as it stands inside
        // any archive.
        const std::string_view entry = std::string_view(alone).substr(2, alone.size() - 4);

        const fs::path archive = dir / HISTORY_PATH;
        if (!path_taken(archive)) return write_file_atomically(archive, alone);

        // A readable archive is never parsed into memory here: once its text is known to be
        // a JSON array, the new entry goes in right after its opening bracket. For the
        // archive this app writes, the result is exactly the text of the whole new array.
        if (const std::optional<LargeFileBytes> text = read_large_file(archive)) {
            const std::string_view all = text->view();
            const std::size_t open = skip_json_space(all, all.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
            if (open < all.size() && all[open] == '[') {
                // Check the old text on a thread of its own while this one writes the new
                // file and waits for the disk; the new file only replaces the old one once
                // the check has passed.
                bool is_array = false;
                std::thread checker;
                try {
                    checker = std::thread([&is_array, all] { is_array = scan_json_array(all).is_array; });
                } catch (...) {
                    is_array = scan_json_array(all).is_array;  // no thread to be had: check first
                }
                const std::size_t next = skip_json_space(all, open + 1);
                const bool empty = next < all.size() && all[next] == ']';
                PendingFile out(archive);
                const bool written =
                    (empty ? out.write(alone)
                           : out.write(all.substr(0, open + 1)) && out.write("\n") && out.write(entry) &&
                                 out.write(",") && out.write(all.substr(open + 1))) &&
                    out.sync();
                if (checker.joinable()) checker.join();
                if (!written) return false;  // the old archive stays as it was
                if (is_array) {
                    replaced.hold(archive);
                    return out.commit();
                }
                out.abandon();
            }
        }

        // Not readable as an array: keep it under another name, then start anew. If it
        // cannot be moved, it must not be overwritten either.
        if (!set_aside_unreadable(dir, archive, UNREADABLE_HISTORY_PREFIX, local_now)) return false;
        return write_file_atomically(archive, alone);
    } catch (...) {
        return false;  // out of memory
    }
}

}  // namespace

bool append_history(const fs::path& dir, json& state, std::string_view local_now) {
    try {
        const std::string alone = archive_of_one(state);
        ReplacedArchive replaced;
        return !alone.empty() && append_archive_of_one(dir, alone, local_now, replaced);
    } catch (...) {
        return false;  // out of memory
    }
}

bool set_aside_history(const fs::path& dir, std::string_view local_now) {
    try {
        return set_aside_unreadable(dir, dir / HISTORY_PATH, UNREADABLE_HISTORY_PREFIX, local_now);
    } catch (...) {
        return false;  // out of memory
    }
}

BackgroundAppend::BackgroundAppend(const fs::path& dir, json& state, std::string_view local_now,
                                   std::function<void(bool)> finished)
    : finished_(std::move(finished)) {
    try {
        dir_ = dir;
        local_now_ = std::string(local_now);
        alone_ = archive_of_one(state);
        if (!alone_.empty()) {
            thread_ = std::thread([this] { run(); });
            return;
        }
    } catch (...) {
        // No thread to be had (or no memory for the text): append here and now.
        if (!alone_.empty()) {
            run();
            return;
        }
    }
    ok_ = false;
    done_.store(true, std::memory_order_release);
    if (finished_) finished_(false);
}

void BackgroundAppend::run() {
    ReplacedArchive replaced;
    ok_ = append_archive_of_one(dir_, alone_, local_now_, replaced);
    done_.store(true, std::memory_order_release);
    if (finished_) finished_(ok_);
    // Only now, with the result told, does the old archive's space go back to the disk.
    replaced.release();
}

BackgroundAppend::~BackgroundAppend() { wait(); }

bool BackgroundAppend::wait() {
    if (thread_.joinable()) thread_.join();
    return ok_;
}

json load_completed_history(const fs::path& dir) {
    std::optional<json> value = read_json_file(dir / HISTORY_PATH);
    if (!value || !value->is_array()) return json::array();
    return std::move(*value);
}

bool clear_history(const fs::path& dir) {
    return remove_file(dir / HISTORY_PATH);
}

// ---- The settings ----

json default_settings() {
    return json{{"ui_sounds", true},
                {"game_sounds", true},
                {"haptics", true},
                {"confirm_finish", true},
                {"app_data_id", APP_DATA_ID}};
}

json load_settings(const fs::path& dir) {
    json cfg = default_settings();
    const std::optional<json> stored = read_json_file(dir / SETTINGS_PATH, MAX_SETTINGS_BYTES);
    if (!stored || !stored->is_object()) return cfg;
    for (const char* key : {"ui_sounds", "game_sounds", "haptics", "confirm_finish"}) {
        cfg[key] = read_bool(*stored, key, true);
    }
    return cfg;
}

bool save_settings(const fs::path& dir, json& cfg) {
    if (!cfg.is_object()) return false;
    cfg["app_data_id"] = APP_DATA_ID;
    return write_json_file(dir / SETTINGS_PATH, cfg);
}

// ---- Stray temporary files ----

namespace {

// ".<name>.tmp-" and exactly six letters or digits, as mkstemp fills them in.
bool is_temporary_of(const std::string& leaf, const std::string& prefix) {
    if (leaf.size() != prefix.size() + 6 || leaf.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < leaf.size(); ++i) {
        const char c = leaf[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

SweepResult sweep_stray_temporaries(const fs::path& dir, double min_age_seconds) {
    SweepResult result;
    try {
        const std::string prefixes[] = {temporary_prefix(SAVE_PATH), temporary_prefix(HISTORY_PATH),
                                        temporary_prefix(SETTINGS_PATH)};
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        std::error_code ec;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path path = it->path();
            const std::string leaf = path.filename().string();
            bool ours = false;
            for (const std::string& prefix : prefixes) ours = ours || is_temporary_of(leaf, prefix);
            if (!ours) continue;
            struct stat st {};
            if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;  // no link, no folder
            const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                               static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) * 1e-9;
            if (age <= min_age_seconds) continue;
            if (::unlink(path.c_str()) == 0 || errno == ENOENT) {
                ++result.removed;
            } else {
                ++result.failed;
            }
        }
    } catch (...) {
        // Out of memory for a name: what was swept so far stays swept.
    }
    return result;
}

}  // namespace zirk
