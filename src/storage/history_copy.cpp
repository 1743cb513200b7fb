#include "storage/history_copy.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <unordered_set>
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

// One entry of the archive to be written: its bytes in one of the two files, or a text
// made here, and the time it was completed, when it holds one as a text.
struct Piece {
    const ArchiveFile* file = nullptr;  // null: `made` holds its text
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::size_t made = 0;
    std::optional<std::string> completed_at;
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

// Writes the archive "[\n  {...},\n  {...}\n]" as the app writes every archive, then
// `tail` (what followed the old archive's "]").
bool write_archive(PendingFile& out, const std::vector<Piece>& pieces, const std::vector<std::string>& made,
                   const std::string& tail) {
    StreamingWrite w(out);
    bool ok = w.put(pieces.empty() ? "[" : "[\n");
    std::string bytes;
    for (std::size_t i = 0; ok && i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        ok = w.put(i == 0 ? "  " : ",\n  ");
        if (!ok) break;
        if (p.file == nullptr) {
            ok = w.put(made[p.made]);
        } else {
            bytes.clear();
            ok = p.file->read_into(bytes, p.begin, p.end) && w.put(bytes);
        }
    }
    return ok && w.put(pieces.empty() ? "]" : "\n]") && w.put(tail) && w.finish();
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

Counted count_games(const ArchiveFile& file) {
    Counted c;
    c.walk = file.walk([&c](const ArchiveSlot& slot) {
        if (slot.entry != nullptr && slot.entry->completed) ++c.games;
        return true;
    });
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
        // The games of the copy, each with its place in the copy's file.
        struct CopyGame {
            std::uint64_t begin, end;
            std::string identity;
            std::optional<std::string> completed_at;
            bool tagged;
        };
        const ArchiveFile copy_file(copy);
        std::vector<CopyGame> games;
        const ArchiveWalk copy_walk = copy_file.walk([&games](const ArchiveSlot& slot) {
            if (slot.entry != nullptr && slot.entry->completed) {
                games.push_back(CopyGame{slot.begin, slot.end, copy_identity(*slot.entry), slot.entry->completed_at,
                                         slot.entry->tagged});
            }
            return true;
        });
        if (!readable_list(copy_walk.condition) || games.empty()) return restored(Outcome::NotACopy);

        // The archive's own entries, read or not, in their order.
        const fs::path archive = dir / HISTORY_PATH;
        const ArchiveFile own_file(archive);
        std::vector<Piece> pieces;
        std::unordered_set<std::string> known;
        const ArchiveWalk own_walk = own_file.walk([&](const ArchiveSlot& slot) {
            Piece p;
            p.file = &own_file;
            p.begin = slot.begin;
            p.end = slot.end;
            if (slot.entry != nullptr) {
                p.completed_at = slot.entry->completed_at;
                if (slot.entry->completed) known.insert(copy_identity(*slot.entry));
            }
            pieces.push_back(std::move(p));
            return true;
        });
        if (own_walk.condition == ArchiveCondition::unreadable) return restored(Outcome::Unreadable);
        const bool damaged = own_walk.condition == ArchiveCondition::not_a_list ||
                             own_walk.condition == ArchiveCondition::cut_off;

        HistoryRestored r;
        r.unread = copy_walk.unread;
        std::vector<std::string> made;
        for (const CopyGame& g : games) {
            if (!known.insert(g.identity).second) {
                ++r.skipped;
                continue;
            }
            Piece p;
            p.completed_at = g.completed_at;
            if (g.tagged) {
                p.file = &copy_file;
                p.begin = g.begin;
                p.end = g.end;
            } else {
                std::string raw;
                if (!copy_file.read_into(raw, g.begin, g.end)) return restored(Outcome::NotACopy);
                made.push_back(stamped_game_text(raw));
                if (made.back().empty()) return restored(Outcome::NotACopy);
                p.made = made.size() - 1;
            }
            pieces.push_back(std::move(p));
            ++r.added;
        }
        if (r.added == 0) {
            r.outcome = Outcome::NothingNew;
            return r;
        }

        // Newest first by completion time; entries without one after them, in their order.
        const auto undated = std::stable_partition(pieces.begin(), pieces.end(),
                                                   [](const Piece& p) { return p.completed_at.has_value(); });
        std::stable_sort(pieces.begin(), undated,
                         [](const Piece& a, const Piece& b) { return *a.completed_at > *b.completed_at; });

        std::string tail;
        if (own_walk.condition == ArchiveCondition::list && !own_walk.tail_blank &&
            !own_file.read_into(tail, own_walk.after_close, own_walk.size)) {
            return restored(Outcome::Failed);
        }
        PendingFile out(archive);
        if (!write_archive(out, pieces, made, tail) || !out.sync()) return restored(Outcome::Failed);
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
