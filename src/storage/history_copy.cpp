#include "storage/history_copy.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>
#include <ctime>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <system_error>

#include "core/record.h"
#include "storage/archive_reader.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "storage/kept_file.h"

namespace zirk {

namespace fs = std::filesystem;

namespace {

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

    // Appends the bytes [begin, end) of `file`: a small piece through the buffer, a large one
    // straight from the file a chunk at a time (its holes kept), never whole in memory.
    bool copy(const ArchiveFile& file, std::uint64_t begin, std::uint64_t end) {
        if (end - begin <= SMALL_PIECE) {
            piece_.clear();
            return file.read_into(piece_, begin, end) && put(piece_);
        }
        if (!flush_buffer() || !file.copy_to(out_, begin, end)) return false;
        out_.start_flush();
        unflushed_ = 0;
        return true;
    }

private:
    static constexpr std::size_t CHUNK = std::size_t{1} << 20;
    static constexpr std::size_t FLUSH_EVERY = std::size_t{16} << 20;
    static constexpr std::uint64_t SMALL_PIECE = std::uint64_t{64} << 10;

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
    std::string piece_;
    std::size_t unflushed_ = 0;
};

// One entry of the archive to be written: its bytes in one of the two files, or a text
// made here, and the time it was completed, when it holds one as a text (kept in one text
// for all the entries, so that an archive of a million entries stays small in memory).
struct Piece {
    const ArchiveFile* file = nullptr;  // null: made[begin] holds its text
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t date_at = 0;  // its "completed_at" in the text of the dates, when dated
    std::uint32_t date_size = 0;
    bool dated = false;
};

// The "completed_at" texts of the pieces, one after another.
class Dates {
public:
    void note(Piece& p, const std::optional<std::string>& completed_at) {
        p.dated = completed_at.has_value();
        if (!p.dated) return;
        p.date_at = text_.size();
        p.date_size = static_cast<std::uint32_t>(completed_at->size());
        text_ += *completed_at;
    }
    std::string_view of(const Piece& p) const { return std::string_view(text_).substr(p.date_at, p.date_size); }

private:
    std::string text_;
};

// The text of one game stamped with the data tag, from its "{", as it stands inside an
// archive; empty when it cannot be read back.
std::string stamped_game_text(std::string_view raw) {
    std::optional<json> game = parse_archive_entry(raw);
    if (!game) return {};
    (*game)["app_data_id"] = APP_DATA_ID;
    const std::string alone = to_file_text(json::array({std::move(*game)}));  // "[\n  {...}\n]"
    if (alone.size() < 6) return {};
    return alone.substr(4, alone.size() - 6);
}

// Writes the archive "[\n  {...},\n  {...}\n]" as the app writes every archive, then the
// bytes [tail_begin, tail_end) of `tail_file` (what followed the old archive's "]").
bool write_archive(PendingFile& out, const std::vector<Piece>& pieces, const std::vector<std::string>& made,
                   const ArchiveFile& tail_file, std::uint64_t tail_begin, std::uint64_t tail_end) {
    StreamingWrite w(out);
    bool ok = w.put(pieces.empty() ? "[" : "[\n");
    for (std::size_t i = 0; ok && i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        ok = w.put(i == 0 ? "  " : ",\n  ") &&
             (p.file == nullptr ? w.put(made[static_cast<std::size_t>(p.begin)]) : w.copy(*p.file, p.begin, p.end));
    }
    ok = ok && w.put(pieces.empty() ? "]" : "\n]");
    return ok && (tail_begin >= tail_end || w.copy(tail_file, tail_begin, tail_end)) && w.finish();
}

HistoryRestored restored(HistoryRestored::Outcome outcome) {
    HistoryRestored r;
    r.outcome = outcome;
    return r;
}

bool readable_list(ArchiveCondition c) { return c == ArchiveCondition::list || c == ArchiveCondition::cut_off; }

}  // namespace

bool count_archived_games(std::string_view text, std::size_t& games) {
    std::size_t counted = 0;
    const ArchiveWalk walk = walk_archive_text(text, [&counted](const ArchiveSlot& slot) {
        if (slot.entry != nullptr && slot.entry->completed) ++counted;
        return true;
    });
    if (walk.condition != ArchiveCondition::list) return false;
    games = counted;
    return true;
}

namespace {

// The games and the unread entries of the archive file, walked once.
struct Counted {
    ArchiveWalk walk;
    std::size_t games = 0;
};

Counted count_games(const ArchiveFile& file, std::stop_token stop = {}) {
    Counted c;
    c.walk = file.walk(
        [&c](const ArchiveSlot& slot) {
            if (slot.entry != nullptr && slot.entry->completed) ++c.games;
            return true;
        },
        std::move(stop));
    return c;
}

std::optional<HistoryCopySaved> refusal_of(const Counted& c) {
    HistoryCopySaved r;
    if (c.walk.condition == ArchiveCondition::unreadable) {
        r.outcome = HistoryCopySaved::Outcome::Unreadable;
        return r;
    }
    if (!readable_list(c.walk.condition) || c.games == 0) {
        r.outcome = HistoryCopySaved::Outcome::Empty;
        return r;
    }
    return std::nullopt;
}

}  // namespace

std::optional<HistoryCopySaved> history_copy_refusal(const fs::path& dir) {
    const ArchiveFile file(dir / HISTORY_PATH);
    return refusal_of(count_games(file));
}

namespace {

// Writes the archive's bytes into a pending file made for `pending_path`; `commit` puts it
// in place and says where, or nothing when it could not.
template <class Commit>
HistoryCopySaved save_archive_bytes(const fs::path& dir, const fs::path& pending_path, Commit commit) {
    HistoryCopySaved result;
    try {
        const std::lock_guard<std::mutex> one_at_a_time(archive_rewrite_lock());
        const ArchiveFile file(dir / HISTORY_PATH);
        const Counted counted = count_games(file);
        if (const std::optional<HistoryCopySaved> refused = refusal_of(counted)) return *refused;
        PendingFile out(pending_path);
        if (!file.copy_to(out, 0, counted.walk.size)) return result;  // Failed
        std::optional<fs::path> placed = commit(out);
        if (!placed) return result;
        result.outcome = HistoryCopySaved::Outcome::Written;
        result.games = counted.games;
        result.unread = counted.walk.unread;
        result.file = std::move(*placed);
        return result;
    } catch (...) {
        return result;  // out of memory: Failed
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
        // The games of the copy, each with its place in the copy's file; the same game twice
        // in the copy is one game.
        struct CopyGame {
            std::uint64_t begin, end;
            std::optional<std::string> completed_at;
            bool tagged;
            bool archived = false;  // the archive holds it already
        };
        const ArchiveFile copy_file(copy);
        std::vector<CopyGame> games;
        std::unordered_map<std::string, std::size_t> game_of;  // identity -> index in games
        std::size_t repeated = 0;
        const ArchiveWalk copy_walk = copy_file.walk([&](const ArchiveSlot& slot) {
            if (slot.entry != nullptr && slot.entry->completed) {
                if (game_of.emplace(copy_identity(*slot.entry), games.size()).second) {
                    games.push_back(CopyGame{slot.begin, slot.end, slot.entry->completed_at, slot.entry->tagged});
                } else {
                    ++repeated;
                }
            }
            return true;
        });
        if (!readable_list(copy_walk.condition) || games.empty()) return restored(Outcome::NotACopy);

        // The archive's own entries, read or not, in their order; of its games only those
        // the copy holds too are remembered.
        const std::lock_guard<std::mutex> one_at_a_time(archive_rewrite_lock());
        const fs::path archive = dir / HISTORY_PATH;
        const ArchiveFile own_file(archive);
        std::vector<Piece> pieces;
        Dates dates;
        const ArchiveWalk own_walk = own_file.walk([&](const ArchiveSlot& slot) {
            Piece p;
            p.file = &own_file;
            p.begin = slot.begin;
            p.end = slot.end;
            if (slot.entry != nullptr) {
                dates.note(p, slot.entry->completed_at);
                if (slot.entry->completed) {
                    const auto found = game_of.find(copy_identity(*slot.entry));
                    if (found != game_of.end()) games[found->second].archived = true;
                }
            }
            pieces.push_back(p);
            return true;
        });
        if (own_walk.condition == ArchiveCondition::unreadable) return restored(Outcome::Unreadable);
        const bool damaged = own_walk.condition == ArchiveCondition::not_a_list ||
                             own_walk.condition == ArchiveCondition::cut_off;

        HistoryRestored r;
        r.unread = copy_walk.unread;
        r.skipped = repeated;
        std::vector<std::string> made;
        for (const CopyGame& g : games) {
            if (g.archived) {
                ++r.skipped;
                continue;
            }
            Piece p;
            dates.note(p, g.completed_at);
            if (g.tagged) {
                p.file = &copy_file;
                p.begin = g.begin;
                p.end = g.end;
            } else {
                std::string raw;
                if (!copy_file.read_into(raw, g.begin, g.end)) return restored(Outcome::NotACopy);
                made.push_back(stamped_game_text(raw));
                if (made.back().empty()) return restored(Outcome::NotACopy);
                p.begin = made.size() - 1;
            }
            pieces.push_back(p);
            ++r.added;
        }
        if (r.added == 0) {
            r.outcome = Outcome::NothingNew;
            return r;
        }

        // Newest first by completion time; entries without one after them, in their order.
        const auto undated = std::stable_partition(pieces.begin(), pieces.end(), [](const Piece& p) { return p.dated; });
        std::stable_sort(pieces.begin(), undated,
                         [&dates](const Piece& a, const Piece& b) { return dates.of(a) > dates.of(b); });

        const bool tail = own_walk.condition == ArchiveCondition::list && !own_walk.tail_blank;
        PendingFile out(archive);
        if (!write_archive(out, pieces, made, own_file, tail ? own_walk.after_close : 0, tail ? own_walk.size : 0) ||
            !out.sync()) {
            return restored(Outcome::Failed);
        }
        if (damaged) {
            const std::optional<std::string> aside = set_aside_history(dir, local_now);
            if (!aside) return restored(Outcome::Failed);
            r.set_aside = !aside->empty();
            r.set_aside_name = *aside;
        }
        r.outcome = out.commit() ? Outcome::Restored : Outcome::Failed;
        if (r.outcome == Outcome::Failed) return restored(Outcome::Failed);
        return r;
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

std::string unread_sentence(std::size_t unread) {
    return unread > 0 ? " Не удалось прочитать игр: " + std::to_string(unread) + "." : std::string();
}

}  // namespace

std::vector<HistoryCopyFound> find_history_copies(const fs::path& folder, std::stop_token stop) {
    std::vector<HistoryCopyFound> found;
    try {
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        if (ec) return found;
        for (const fs::directory_entry& entry : it) {
            if (stop.stop_requested()) return {};
            const fs::path& file = entry.path();
            if (!has_json_extension(file) || !entry.is_regular_file(ec)) continue;
            // Walked entry by entry, as a restore reads it: a file of any size costs one entry
            // of memory, and one that does not begin as a list is left at its first byte.
            const ArchiveFile copy(file);
            const Counted counted = count_games(copy, stop);
            if (counted.walk.stopped) return {};
            if (counted.walk.condition != ArchiveCondition::list || counted.games == 0) continue;
            const std::size_t games = counted.games;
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
            return "Копия истории сохранена. Игр: " + std::to_string(result.games) + "." + unread_sentence(result.unread);
        case HistoryCopySaved::Outcome::Empty:
            return "История игр пуста — сохранять нечего.";
        case HistoryCopySaved::Outcome::Unreadable:
            return HISTORY_UNREADABLE_MESSAGE;
        case HistoryCopySaved::Outcome::Failed:
            break;
    }
    return "Не удалось сохранить копию истории.";
}

std::string history_copy_message(const HistoryRestored& result) {
    switch (result.outcome) {
        case HistoryRestored::Outcome::Restored: {
            std::string text = "Восстановлено игр: " + std::to_string(result.added) + "." + unread_sentence(result.unread);
            if (result.set_aside) text += " " + set_aside_message(result.set_aside_name);
            return text;
        }
        case HistoryRestored::Outcome::NothingNew:
            return "Все игры из копии уже есть в истории." + unread_sentence(result.unread);
        case HistoryRestored::Outcome::NotACopy:
            return "Файл не является копией истории ZIRK Dedora.";
        case HistoryRestored::Outcome::Unreadable:
            return HISTORY_UNREADABLE_MESSAGE;
        case HistoryRestored::Outcome::Failed:
            break;
    }
    return "Не удалось восстановить историю из копии.";
}

}  // namespace zirk
