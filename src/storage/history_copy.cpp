#include "storage/history_copy.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cctype>
#include <cstring>
#include <ctime>
#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>

#include "core/record.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "storage/kept_file.h"

namespace zirk {

namespace fs = std::filesystem;

namespace {

// ---- The entries of an archive text ----

// One top-level entry of an array text: where its text lies and, of an object, the value
// texts of the keys a copy is judged by (empty when the key is absent; a repeated key
// gives its last value, as when the text is read whole).
struct Entry {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool object = false;
    std::string_view status, created_at, completed_at, players, app_data_id, name;
};

// Lists the top-level entries of an array text without building any value (of a game
// record, or of its list of players); an archive of
// ten thousand games and their logs is walked at about the speed of reading it. Safe on
// any bytes (it never reads past the text and always ends); on a text that
// scan_json_array accepts it finds exactly the entries the JSON reader would, but it does
// not itself check the grammar, so a text it walks may still be refused by the scan.
class EntryWalker {
public:
    explicit EntryWalker(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

    bool walk(std::vector<Entry>& out) {
        if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
        space();
        if (p_ == end_ || *p_ != '[') return false;
        ++p_;
        space();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            space();
            return p_ == end_;
        }
        for (;;) {
            Entry entry;
            entry.begin = offset();
            if (p_ != end_ && *p_ == '{') {
                entry.object = true;
                if (!object(entry)) return false;
            } else if (!skip_value()) {
                return false;
            }
            entry.end = offset();
            out.push_back(entry);
            space();
            if (p_ == end_) return false;
            if (*p_ == ']') break;
            if (*p_ != ',') return false;
            ++p_;
            space();
        }
        ++p_;
        space();
        return p_ == end_;
    }

private:
    std::size_t offset() const { return static_cast<std::size_t>(p_ - begin_); }

    static bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

    void space() {
        while (p_ != end_ && is_space(*p_)) ++p_;
    }

    // From the opening quote to just past the closing one.
    bool skip_text() {
        const char* from = p_ + 1;
        for (;;) {
            const void* hit = std::memchr(from, '"', static_cast<std::size_t>(end_ - from));
            if (hit == nullptr) return false;
            const char* quote = static_cast<const char*>(hit);
            const char* run = quote;
            while (run > from && run[-1] == '\\') --run;
            from = quote + 1;
            if (((quote - run) & 1) == 0) break;  // this quote is not escaped
        }
        p_ = from;
        return true;
    }

    // The bytes that matter while stepping over a container: quotes and brackets.
    static constexpr std::array<bool, 256> STRUCTURE = [] {
        std::array<bool, 256> t{};
        for (const unsigned char c : {'"', '[', ']', '{', '}'}) t[c] = true;
        return t;
    }();

    bool skip_value() {
        if (p_ == end_) return false;
        const char c = *p_;
        if (c == '"') return skip_text();
        if (c == '[' || c == '{') {
            long depth = 0;
            for (;;) {
                while (p_ != end_ && !STRUCTURE[static_cast<unsigned char>(*p_)]) ++p_;
                if (p_ == end_) return false;
                const char d = *p_;
                if (d == '"') {
                    if (!skip_text()) return false;
                    continue;
                }
                ++p_;
                if (d == '[' || d == '{') {
                    ++depth;
                } else if (--depth == 0) {
                    return true;
                }
            }
        }
        // A number or a literal runs up to the next separator.
        const char* from = p_;
        while (p_ != end_ && !is_space(*p_) && *p_ != ',' && *p_ != ']' && *p_ != '}') ++p_;
        return p_ != from;
    }

    bool object(Entry& entry) {
        ++p_;  // "{"
        space();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            if (p_ == end_ || *p_ != '"') return false;
            const char* key_from = p_;
            if (!skip_text()) return false;
            std::string_view key(key_from + 1, static_cast<std::size_t>(p_ - key_from - 2));
            std::string decoded;
            if (key.find('\\') != std::string_view::npos) {
                const json k = json::parse(key_from, p_, nullptr, /*allow_exceptions=*/false);
                if (!k.is_string()) return false;
                decoded = k.get<std::string>();
                key = decoded;
            }
            space();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            space();
            const char* value_from = p_;
            if (!skip_value()) return false;
            const std::string_view value(value_from, static_cast<std::size_t>(p_ - value_from));
            if (key == "status") {
                entry.status = value;
            } else if (key == "created_at") {
                entry.created_at = value;
            } else if (key == "completed_at") {
                entry.completed_at = value;
            } else if (key == "players") {
                entry.players = value;
            } else if (key == "app_data_id") {
                entry.app_data_id = value;
            } else if (key == "name") {
                entry.name = value;
            }
            space();
            if (p_ == end_) return false;
            if (*p_ == '}') {
                ++p_;
                return true;
            }
            if (*p_ != ',') return false;
            ++p_;
            space();
        }
    }

    const char* const begin_;
    const char* p_;
    const char* const end_;
};

// The text a JSON text value holds; nothing for any other value (or none).
std::optional<std::string> text_value(std::string_view raw) {
    if (raw.size() < 2 || raw.front() != '"') return std::nullopt;
    if (raw.find('\\') == std::string_view::npos) return std::string(raw.substr(1, raw.size() - 2));
    const json value = json::parse(raw.begin(), raw.end(), nullptr, /*allow_exceptions=*/false);
    if (!value.is_string()) return std::nullopt;
    return value.get<std::string>();
}

bool is_game(const Entry& entry) {
    if (!entry.object) return false;
    const std::optional<std::string> status = text_value(entry.status);
    return status && *status == "completed";
}

bool carries_tag(const Entry& entry) {
    const std::optional<std::string> tag = text_value(entry.app_data_id);
    return tag && *tag == APP_DATA_ID;
}

// Appends one value in a form where equal values read alike: a plain text as it stands,
// anything else written anew; nothing when absent.
void append_canonical(std::string& out, std::string_view raw) {
    if (raw.empty()) return;
    if (raw.front() == '"' && raw.find('\\') == std::string_view::npos) {
        out += raw;
        return;
    }
    const json value = json::parse(raw.begin(), raw.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
        out += raw;
    } else {
        out += value.dump(-1, ' ', false, json::error_handler_t::replace);
    }
}

// What makes two archived games the same game: "created_at", "completed_at" and the
// players' names in order. Control characters separate the parts: JSON texts hold none.
std::string identity(const Entry& entry) {
    std::string id;
    id.reserve(64 + entry.players.size() / 2);
    append_canonical(id, entry.created_at);
    id += '\x1f';
    append_canonical(id, entry.completed_at);
    id += '\x1f';
    if (entry.players.empty()) return id;
    std::vector<Entry> players;
    if (EntryWalker(entry.players).walk(players)) {
        id += '[';
        for (const Entry& player : players) {
            id += '\x1e';
            if (player.object && !player.name.empty()) {
                append_canonical(id, player.name);
            } else {
                id += '\x1d';
            }
        }
    } else {
        id += '!';
        append_canonical(id, entry.players);
    }
    return id;
}

// ---- Putting the archive together ----

// One entry of the archive to be written: its text from "{" (or the value's first byte)
// to its end, and the time it was completed, when it holds one as a text.
struct Piece {
    std::string_view text;
    std::optional<std::string> completed_at;
};

struct Merge {
    std::vector<Piece> pieces;  // newest first
    std::size_t added = 0;
    std::size_t skipped = 0;
    std::vector<std::string> stamped;  // the texts of the joining games that had to be tagged
};

// The text of one game stamped with the data tag, from its "{", as it stands inside an
// archive; empty when it cannot be read back.
std::string stamped_game_text(std::string_view raw) {
    std::optional<json> game = parse_file_text(raw);
    if (!game || !game->is_object()) return {};
    (*game)["app_data_id"] = APP_DATA_ID;
    const std::string alone = to_file_text(json::array({std::move(*game)}));  // "[\n  {...}\n]"
    if (alone.size() < 6) return {};
    return alone.substr(4, alone.size() - 6);
}

// The archive's own entries, then the copy's games that are not in it, ordered newest
// first. False when a game that needed the tag could not be read back.
bool merge(std::string_view own_text, const std::vector<Entry>& own, std::string_view copy_text,
           const std::vector<Entry>& copy, Merge& out) {
    std::unordered_set<std::string> known;
    known.reserve(own.size() + copy.size());
    out.pieces.reserve(own.size() + copy.size());
    for (const Entry& e : own) {
        if (is_game(e)) known.insert(identity(e));
        out.pieces.push_back({own_text.substr(e.begin, e.end - e.begin),
                              e.object ? text_value(e.completed_at) : std::nullopt});
    }
    // Stamped texts are kept in a list of their own that does not move while it grows.
    std::size_t to_stamp = 0;
    for (const Entry& e : copy) to_stamp += is_game(e) && !carries_tag(e) ? 1 : 0;
    out.stamped.reserve(to_stamp);
    for (const Entry& e : copy) {
        if (!is_game(e)) continue;
        if (!known.insert(identity(e)).second) {
            ++out.skipped;
            continue;
        }
        std::string_view text = copy_text.substr(e.begin, e.end - e.begin);
        if (!carries_tag(e)) {
            out.stamped.push_back(stamped_game_text(text));
            if (out.stamped.back().empty()) return false;
            text = out.stamped.back();
        }
        out.pieces.push_back({text, text_value(e.completed_at)});
        ++out.added;
    }
    // Newest first by completion time; entries without one after them, in their order.
    const auto undated = std::stable_partition(out.pieces.begin(), out.pieces.end(),
                                               [](const Piece& p) { return p.completed_at.has_value(); });
    std::stable_sort(out.pieces.begin(), undated,
                     [](const Piece& a, const Piece& b) { return *a.completed_at > *b.completed_at; });
    return true;
}

// Large writes let the disk start on what has been written so far every so many bytes, so
// that little is left to wait for when the file is committed.
class StreamingWrite {
public:
    explicit StreamingWrite(PendingFile& out) : out_(out) { buffer_.reserve(CHUNK); }

    // Gathers small pieces into large writes.
    bool put(std::string_view bytes) {
        if (buffer_.size() + bytes.size() > CHUNK) {
            if (!flush_buffer()) return false;
            if (bytes.size() > CHUNK) return write(bytes);
        }
        buffer_.append(bytes);
        return true;
    }

    bool finish() { return flush_buffer(); }

private:
    static constexpr std::size_t CHUNK = std::size_t{1} << 20;
    static constexpr std::size_t FLUSH_EVERY = std::size_t{16} << 20;

    bool flush_buffer() {
        const bool ok = buffer_.empty() || write(buffer_);
        buffer_.clear();
        return ok;
    }

    bool write(std::string_view bytes) {
        while (!bytes.empty()) {
            const std::string_view part = bytes.substr(0, FLUSH_EVERY - unflushed_);
            if (!out_.write(part)) return false;
            bytes.remove_prefix(part.size());
            unflushed_ += part.size();
            if (unflushed_ == FLUSH_EVERY) {
                out_.start_flush();
                unflushed_ = 0;
            }
        }
        return true;
    }

    PendingFile& out_;
    std::string buffer_;
    std::size_t unflushed_ = 0;
};

// Writes the archive "[\n  {...},\n  {...}\n]" as the app writes every archive.
bool write_archive(PendingFile& out, const std::vector<Piece>& pieces) {
    if (pieces.empty()) return out.write("[]");
    StreamingWrite w(out);
    bool ok = w.put("[\n");
    for (std::size_t i = 0; ok && i < pieces.size(); ++i) {
        ok = w.put(i == 0 ? "  " : ",\n  ") && w.put(pieces[i].text);
    }
    return ok && w.put("\n]") && w.finish();
}

// Runs a piece of work on a thread of its own when one can be had, else at once; the work
// is finished when wait() returns or the object goes.
class Beside {
public:
    template <class Work>
    explicit Beside(Work work) {
        try {
            thread_ = std::thread(work);
        } catch (...) {
            work();
        }
    }
    ~Beside() { wait(); }
    Beside(const Beside&) = delete;
    Beside& operator=(const Beside&) = delete;
    void wait() {
        if (thread_.joinable()) thread_.join();
    }

private:
    std::thread thread_;
};

bool walk_entries(std::string_view text, std::vector<Entry>& out) {
    try {
        return EntryWalker(text).walk(out);
    } catch (...) {
        out.clear();
        return false;  // out of memory
    }
}

bool path_present(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

HistoryRestored restored(HistoryRestored::Outcome outcome, const Merge* merge = nullptr, bool set_aside = false) {
    HistoryRestored r;
    r.outcome = outcome;
    if (merge != nullptr) {
        r.added = merge->added;
        r.skipped = merge->skipped;
    }
    r.set_aside = set_aside;
    return r;
}

}  // namespace

bool count_archived_games(std::string_view text, std::size_t& games) {
    try {
        std::vector<Entry> entries;
        if (!EntryWalker(text).walk(entries) || !scan_json_array(text).is_array) return false;
        games = static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), is_game));
        return true;
    } catch (...) {
        return false;  // out of memory
    }
}

bool history_has_games(const fs::path& dir) {
    const std::optional<std::string> text = read_whole_file(dir / HISTORY_PATH);
    std::size_t games = 0;
    return text && count_archived_games(*text, games) && games > 0;
}

namespace {

// Writes the archive's bytes into a pending file made for `pending_path`; `commit` puts it
// in place and says where, or nothing when it could not.
template <class Commit>
HistoryCopySaved save_archive_bytes(const fs::path& dir, const fs::path& pending_path, Commit commit) {
    HistoryCopySaved result;
    try {
        const std::optional<std::string> text = read_whole_file(dir / HISTORY_PATH);
        result.outcome = HistoryCopySaved::Outcome::Empty;
        if (!text) return result;
        // The archive's text is checked and its games counted beside the write; the copy
        // only takes its place once it is known to hold games.
        bool is_array = false;
        std::size_t games = 0;
        Beside check([&] { is_array = scan_json_array(*text).is_array; });
        Beside count([&] {
            std::vector<Entry> entries;
            if (walk_entries(*text, entries)) {
                games = static_cast<std::size_t>(std::count_if(entries.begin(), entries.end(), is_game));
            }
        });

        PendingFile out(pending_path);
        StreamingWrite w(out);
        const bool written = w.put(*text) && w.finish();
        if (written) out.start_flush();
        check.wait();
        count.wait();
        if (!is_array || games == 0) return result;  // `out` is given up
        result.outcome = HistoryCopySaved::Outcome::Failed;
        if (!written) return result;
        std::optional<fs::path> placed = commit(out);
        if (!placed) return result;
        result.outcome = HistoryCopySaved::Outcome::Written;
        result.games = games;
        result.file = std::move(*placed);
        return result;
    } catch (...) {
        result.outcome = HistoryCopySaved::Outcome::Failed;  // out of memory
        return result;
    }
}

}  // namespace

HistoryCopySaved save_history_copy(const fs::path& dir, const fs::path& copy) {
    return save_archive_bytes(dir, copy, [&copy](PendingFile& out) -> std::optional<fs::path> {
        if (!out.commit()) return std::nullopt;
        return copy;
    });
}

HistoryCopySaved save_history_copy_into(const fs::path& dir, const fs::path& folder, std::string_view local_now) {
    const fs::path first = folder / timestamped_name(HISTORY_COPY_STEM, local_now, HISTORY_COPY_EXTENSION);
    return save_archive_bytes(dir, first, [&](PendingFile& out) {
        return commit_timestamped(out, folder, HISTORY_COPY_STEM, local_now, HISTORY_COPY_EXTENSION);
    });
}

HistoryRestored restore_history_copy(const fs::path& dir, const fs::path& copy, std::string_view local_now) {
    using Outcome = HistoryRestored::Outcome;
    try {
        const std::optional<std::string> copy_text = read_whole_file(copy);
        if (!copy_text) return restored(Outcome::NotACopy);
        const fs::path archive = dir / HISTORY_PATH;
        const bool present = path_present(archive);
        const std::optional<std::string> own_text = present ? read_whole_file(archive) : std::nullopt;

        // The two texts are checked against the archive's reading beside the rest of the
        // work (their walks, the merge and the write), which trusts them until the checks
        // say otherwise: nothing takes effect before both have passed.
        bool copy_is_array = false;
        bool own_is_array = false;
        Beside check_copy([&] { copy_is_array = scan_json_array(*copy_text).is_array; });
        Beside check_own([&] { own_is_array = own_text && scan_json_array(*own_text).is_array; });
        std::vector<Entry> own;
        bool own_walked = false;
        Beside walk_own([&] { own_walked = own_text && walk_entries(*own_text, own); });
        std::vector<Entry> copy_entries;
        const bool copy_walked = walk_entries(*copy_text, copy_entries);
        walk_own.wait();
        if (!copy_walked || std::none_of(copy_entries.begin(), copy_entries.end(), is_game)) {
            return restored(Outcome::NotACopy);
        }

        bool damaged = present && !own_walked;
        if (damaged && own_text) {
            // The walk refuses nothing that reads as an array; should it ever, the archive
            // must not be set aside for it.
            check_own.wait();
            if (own_is_array) return restored(Outcome::Failed);
        }

        if (!damaged) {
            Merge plan;
            if (!merge(own_text ? *own_text : std::string_view(), own, *copy_text, copy_entries, plan)) {
                return restored(Outcome::NotACopy);
            }
            if (plan.added == 0) {
                check_copy.wait();
                check_own.wait();
                if (!copy_is_array) return restored(Outcome::NotACopy);
                if (!present || own_is_array) return restored(Outcome::NothingNew, &plan);
                damaged = true;
            } else {
                PendingFile out(archive);
                if (!write_archive(out, plan.pieces)) return restored(Outcome::Failed);
                out.start_flush();
                check_copy.wait();
                check_own.wait();
                if (!copy_is_array) return restored(Outcome::NotACopy);  // `out` is given up
                if (!present || own_is_array) {
                    return restored(out.commit() ? Outcome::Restored : Outcome::Failed, &plan);
                }
                damaged = true;
            }
        }

        // The archive does not read as an array: its own entries are none, and it is set
        // aside once the new archive is ready to take its place.
        Merge plan;
        if (!merge({}, {}, *copy_text, copy_entries, plan)) return restored(Outcome::NotACopy);
        PendingFile out(archive);
        if (!write_archive(out, plan.pieces)) return restored(Outcome::Failed);
        out.start_flush();
        check_copy.wait();
        if (!copy_is_array) return restored(Outcome::NotACopy);
        if (!set_aside_history(dir, local_now)) return restored(Outcome::Failed);
        return restored(out.commit() ? Outcome::Restored : Outcome::Failed, &plan, true);
    } catch (...) {
        return restored(Outcome::Failed);  // out of memory
    }
}

namespace {

// The local time at which a file was last written, "YYYY-MM-DDTHH:MM:SS"; empty when unknown.
std::string last_written(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) return {};
    const time_t when = st.st_mtime;
    struct tm local {};
    if (::localtime_r(&when, &local) == nullptr) return {};
    char text[32];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0) return {};
    return text;
}

bool has_json_extension(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == HISTORY_COPY_EXTENSION;
}

}  // namespace

std::vector<HistoryCopyFound> find_history_copies(const fs::path& folder) {
    std::vector<HistoryCopyFound> found;
    try {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return found;
        for (const fs::directory_entry& entry : it) {
            const fs::path& file = entry.path();
            if (!has_json_extension(file) || !entry.is_regular_file(ec)) continue;
            const std::optional<std::string> text = read_whole_file(file);
            std::size_t games = 0;
            if (!text || !count_archived_games(*text, games) || games == 0) continue;
            const std::string name = file.filename().string();
            std::optional<std::string> saved = time_in_timestamped_name(name, HISTORY_COPY_STEM, HISTORY_COPY_EXTENSION);
            found.push_back({file, saved ? *saved : last_written(file), games});
        }
        std::sort(found.begin(), found.end(), [](const HistoryCopyFound& a, const HistoryCopyFound& b) {
            if (a.saved_at != b.saved_at) return a.saved_at > b.saved_at;
            // Saved within one second: the later copy has the longer name ("-2", ..., "-10").
            const std::string an = a.file.filename().string(), bn = b.file.filename().string();
            if (an.size() != bn.size()) return an.size() > bn.size();
            return an > bn;
        });
    } catch (...) {
        found.clear();  // out of memory, or the folder went while it was read
    }
    return found;
}

std::string history_copy_message(const HistoryCopySaved& result) {
    switch (result.outcome) {
        case HistoryCopySaved::Outcome::Written:
            return "Копия истории сохранена. Игр: " + std::to_string(result.games) + ".";
        case HistoryCopySaved::Outcome::Empty:
            return "История игр пуста — сохранять нечего.";
        case HistoryCopySaved::Outcome::Failed:
            break;
    }
    return "Не удалось сохранить копию истории.";
}

std::string history_copy_message(const HistoryRestored& result) {
    switch (result.outcome) {
        case HistoryRestored::Outcome::Restored:
            return "Восстановлено игр: " + std::to_string(result.added) + ".";
        case HistoryRestored::Outcome::NothingNew:
            return "Все игры из копии уже есть в истории.";
        case HistoryRestored::Outcome::NotACopy:
            return "Файл не является копией истории ZIRK Dedora.";
        case HistoryRestored::Outcome::Failed:
            break;
    }
    return "Не удалось восстановить историю из копии.";
}

}  // namespace zirk
