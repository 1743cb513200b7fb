#include "storage/archive_reader.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <initializer_list>

#include "storage/atomic_file.h"
#include "storage/json_text.h"

namespace zirk {

namespace {

// ---- One entry ----

// The keys of a game that any reader of the archive takes.
bool kept_key(std::string_view k) {
    return k == "mode" || k == "completed_at" || k == "created_at" || k == "players" || k == "settlement" ||
           k == "status" || k == "app_data_id" || k == "table_cost" || k == "payments";
}

// Builds, of an object text that scan_json_value accepted (so every bracket, text and
// number is known to be well formed), only the kept keys; the log and the rest of a game
// are stepped over without being built.
class KeptMembers {
public:
    explicit KeptMembers(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    json read() {
        json out = json::object();
        space();
        ++p_;  // "{"
        space();
        if (*p_ == '}') return out;
        for (;;) {
            const char* key_from = p_;
            skip_text();
            std::string_view key(key_from + 1, static_cast<std::size_t>(p_ - key_from - 2));
            std::string decoded;
            if (key.find('\\') != std::string_view::npos) {
                decoded = json::parse(key_from, p_).get<std::string>();
                key = decoded;
            }
            space();
            ++p_;  // ":"
            space();
            const char* value_from = p_;
            skip_value();
            // A repeated key: the last value wins, as when the entry is read whole.
            if (kept_key(key)) out[std::string(key)] = json::parse(value_from, p_);
            space();
            if (*p_ != ',') break;  // "}"
            ++p_;
            space();
        }
        return out;
    }

private:
    void space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    // From the opening quote to just past the closing one.
    void skip_text() {
        const char* from = ++p_;
        for (;;) {
            const char* quote = static_cast<const char*>(std::memchr(from, '"', static_cast<std::size_t>(end_ - from)));
            const char* run = quote;
            while (run > from && run[-1] == '\\') --run;
            from = quote + 1;
            if (((quote - run) & 1) == 0) break;  // not escaped
        }
        p_ = from;
    }

    void skip_value() {
        if (*p_ == '"') {
            skip_text();
        } else if (*p_ == '{' || *p_ == '[') {
            long depth = 0;
            do {
                while (*p_ != '"' && *p_ != '{' && *p_ != '[' && *p_ != '}' && *p_ != ']') ++p_;
                const char c = *p_;
                if (c == '"') {
                    skip_text();
                    continue;
                }
                depth += c == '{' || c == '[' ? 1 : -1;
                ++p_;
            } while (depth > 0);
        } else {
            while (p_ != end_ && *p_ != ',' && *p_ != '}' && *p_ != ' ' && *p_ != '\n' && *p_ != '\r' && *p_ != '\t') {
                ++p_;
            }
        }
    }

    const char* p_;
    const char* end_;
};

bool in(unsigned char c, unsigned char lo, unsigned char hi) { return c >= lo && c <= hi; }

// The code unit of a "\uXXXX" escape at `p` (at its backslash), or -1.
int escaped_unit(const unsigned char* p, const unsigned char* end) {
    if (end - p < 6 || p[0] != '\\' || p[1] != 'u') return -1;
    int v = 0;
    for (int i = 2; i < 6; ++i) {
        const unsigned char c = p[i];
        int d;
        if (in(c, '0', '9')) {
            d = c - '0';
        } else if (in(c, 'a', 'f')) {
            d = c - 'a' + 10;
        } else if (in(c, 'A', 'F')) {
            d = c - 'A' + 10;
        } else {
            return -1;
        }
        v = v * 16 + d;
    }
    return v;
}

// The text with every byte inside a JSON text that is not part of a UTF-8 sequence, and
// every escape of half a surrogate pair that has no other half, turned into U+FFFD.
// Nothing outside the texts changes.
std::string with_replacements(std::string_view text) {
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size() + 16);
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    bool in_text = false;
    while (p != end) {
        const unsigned char c = *p;
        if (!in_text) {
            in_text = c == '"';
            out += static_cast<char>(c);
            ++p;
            continue;
        }
        if (c == '"') {
            in_text = false;
            out += '"';
            ++p;
        } else if (c == '\\') {
            const int unit = escaped_unit(p, end);
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int low = escaped_unit(p + 6, end);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    out.append(reinterpret_cast<const char*>(p), 12);
                    p += 12;
                } else {
                    out += "\\ufffd";
                    p += 6;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                out += "\\ufffd";
                p += 6;
            } else {
                // Any other escape: its backslash and the byte after it stand as they are.
                out += '\\';
                ++p;
                if (p != end && *p < 0x80) {
                    out += static_cast<char>(*p);
                    ++p;
                }
            }
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++p;
        } else if (const std::size_t n = utf8_length(p, end); n > 0) {
            out.append(reinterpret_cast<const char*>(p), n);
            p += n;
        } else {
            out += REPLACEMENT;
            ++p;
        }
    }
    return out;
}

std::string compact(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

void append_names(std::string& id, const ArchiveEntry& entry) {
    for (const PlayerResult& player : entry.players) {
        id += '\x1e';
        id += player.name;
    }
}

}  // namespace

ArchiveEntry archive_entry_of(const json& object) {
    ArchiveEntry out;
    out.mode = game_mode(object);
    if (object.contains("completed_at")) {
        out.ended_at = read_text(object, "completed_at", "");
        const json& value = object["completed_at"];
        out.completed_at_json = compact(value);
        if (value.is_string()) out.completed_at = value.get<std::string>();
    } else if (object.contains("created_at")) {
        out.ended_at = read_text(object, "created_at", "");
    }
    if (object.contains("created_at")) out.created_at_json = compact(object["created_at"]);
    const json& players = read_array(object, "players");
    out.players.reserve(players.size());
    for (const json& player : players) {
        if (player.is_object()) out.players.push_back(PlayerResult{read_text(player, "name", ""), read_int(player, "balance", 0)});
    }
    const json& settlement = read_array(object, "settlement");
    out.settlement_empty = settlement.empty();
    for (const json& transfer : settlement) {
        if (!transfer.is_object()) continue;
        ArchivedTransfer t;
        t.from = read_text(transfer, "from", "");
        t.to = read_text(transfer, "to", "");
        if (transfer.contains("amount")) {
            const json& value = transfer["amount"];
            t.amount = value.is_string() ? parse_whole_number(value.get_ref<const std::string&>()) : to_whole(value, 0);
        }
        out.transfers.push_back(std::move(t));
    }
    const auto status = object.find("status");
    out.completed = status != object.end() && status->is_string() && status->get_ref<const std::string&>() == "completed";
    const auto tag = object.find("app_data_id");
    out.tagged = tag != object.end() && tag->is_string() && tag->get_ref<const std::string&>() == APP_DATA_ID;
    out.shares = table_shares(object);
    return out;
}

std::optional<ArchiveEntry> read_archive_entry(std::string_view text) {
    if (text.size() > MAX_ENTRY_BYTES) return std::nullopt;
    try {
        std::string replaced;
        if (!scan_json_value(text)) {
            replaced = with_replacements(text);
            if (!scan_json_value(replaced)) return std::nullopt;
            text = replaced;
        }
        const std::size_t first = text.find_first_not_of(" \n\r\t");
        if (first == std::string_view::npos || text[first] != '{') return std::nullopt;
        return archive_entry_of(KeptMembers(text).read());
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

std::optional<json> parse_archive_entry(std::string_view text) {
    if (text.size() > MAX_ENTRY_BYTES) return std::nullopt;
    try {
        std::optional<json> value = parse_file_text(text);
        if (!value) value = parse_file_text(with_replacements(text));
        if (!value || !value->is_object()) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

GameSummary game_summary(const ArchiveEntry& entry) {
    return GameSummary{entry.mode == GameMode::Zirk, entry.ended_at, entry.players};
}

std::string copy_identity(const ArchiveEntry& entry) {
    // Control characters separate the parts: JSON texts as this writes them hold none raw.
    std::string id = entry.created_at_json;
    id += '\x1f';
    id += entry.completed_at_json;
    id += '\x1f';
    append_names(id, entry);
    return id;
}

std::string completion_identity(const ArchiveEntry& entry) {
    std::string id = entry.created_at_json;
    id += '\x1f';
    append_names(id, entry);
    return id;
}

// ---- The file ----

ArchiveFile::ArchiveFile(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) {
        // No file, or no folder to hold one.
        opened_ = errno == ENOENT || errno == ENOTDIR ? ArchiveCondition::missing : ArchiveCondition::unreadable;
        return;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Something else in the file's place (a folder, a device) holds no list.
        opened_ = ::fstat(fd_, &st) == 0 ? ArchiveCondition::not_a_list : ArchiveCondition::unreadable;
        ::close(fd_);
        fd_ = -1;
        return;
    }
    opened_ = ArchiveCondition::list;
#ifdef POSIX_FADV_SEQUENTIAL
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

ArchiveFile::~ArchiveFile() {
    if (fd_ >= 0) ::close(fd_);
}

namespace {

ssize_t read_at(int fd, char* into, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// The bytes that matter between the texts of an entry.
constexpr std::array<bool, 256> STRUCTURE = [] {
    std::array<bool, 256> t{};
    for (const unsigned char c : {'"', '[', ']', '{', '}', ','}) t[c] = true;
    return t;
}();

}  // namespace

namespace {

// Reads up to `size` bytes at `offset` into `into`: how many (0 at the end), or -1 on an
// input error.
using ReadAt = std::function<ssize_t(char* into, std::size_t size, std::uint64_t offset)>;

// The bytes a walk reads: `read`, and where the next byte that may not be zero lies at or
// after an offset (`offset` itself where that is not known; the size at the end), so that
// a hole of a sparse file is walked at once instead of read.
struct WalkSource {
    ReadAt read;
    std::function<std::uint64_t(std::uint64_t offset)> next_data;
    std::function<std::uint64_t()> size;  // of the whole; 0 when not known
};

// Where the bytes from `offset` on that are held (not a hole) begin, and the file's size;
// `offset` when the system cannot tell.
std::uint64_t next_data_of(int fd, std::uint64_t offset) {
#ifdef SEEK_DATA
    const off_t data = ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
    if (data >= 0) return std::max(offset, static_cast<std::uint64_t>(data));
    if (errno == ENXIO) {
        // Nothing but a hole up to the end (or `offset` is at or past the end).
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size >= 0) return std::max(offset, static_cast<std::uint64_t>(st.st_size));
    }
#else
    (void)fd;
#endif
    return offset;
}

ArchiveWalk walk_bytes(const WalkSource& source, const std::function<bool(const ArchiveSlot&)>& each,
                       const std::stop_token& stop) {
    ArchiveWalk w;
    w.condition = ArchiveCondition::list;
    try {
        constexpr std::size_t CHUNK = std::size_t{1} << 20;
        const std::unique_ptr<char[]> chunk(new char[CHUNK]);

        enum class Phase { before, between, in_entry, after } phase = Phase::before;
        std::string text;           // the entry being read, while it is no larger than the limit
        bool too_large = false;
        std::uint64_t begin = 0;    // the entry's first byte
        std::uint64_t last = 0;     // just past its last byte that is not a space
        long depth = 0;             // of its brackets
        bool in_text = false;
        bool escaped = false;

        // Hands the entry read so far over; false when the walk is to stop.
        const auto finish_entry = [&]() -> bool {
            ++w.entries;
            std::optional<ArchiveEntry> entry;
            if (!too_large) entry = read_archive_entry(std::string_view(text).substr(0, last - begin));
            if (!entry) ++w.unread;
            ArchiveSlot slot;
            slot.begin = begin;
            slot.end = last;
            slot.entry = entry ? &*entry : nullptr;
            w.last_end = last;
            text.clear();
            return each(slot);
        };

        std::uint64_t at = 0;  // the file offset of chunk[0]
        for (;;) {
            if (stop.stop_requested()) {
                w.stopped = true;
                return w;
            }
            // A hole reads as zero bytes: none of them is a space, a quote or a bracket.
            if (phase != Phase::before) {
                const std::uint64_t data = source.next_data(at);
                if (data > at) {
                    const std::uint64_t hole = data - at;
                    if (phase == Phase::after) {
                        w.tail_blank = false;
                    } else {
                        if (phase == Phase::between) {
                            phase = Phase::in_entry;
                            text.clear();
                            too_large = false;
                            begin = at;
                            depth = 0;
                            in_text = escaped = false;
                        }
                        if (in_text) {
                            escaped = false;  // the first zero byte is what was escaped
                        } else {
                            last = data;
                        }
                        if (!too_large && text.size() + hole > MAX_ENTRY_BYTES + 1) {
                            too_large = true;
                            std::string().swap(text);
                        } else if (!too_large) {
                            text.append(static_cast<std::size_t>(hole), '\0');
                        }
                    }
                    at = data;
                    continue;
                }
            }
            const ssize_t got = source.read(chunk.get(), CHUNK, at);
            if (got < 0) {
                w.condition = ArchiveCondition::unreadable;
                return w;
            }
            if (got == 0) break;
            const char* const b = chunk.get();
            const auto n = static_cast<std::size_t>(got);
            std::size_t i = 0;
            if (at == 0 && n >= 3 && std::memcmp(b, "\xEF\xBB\xBF", 3) == 0) i = 3;  // a byte order mark
            while (i < n) {
                switch (phase) {
                    case Phase::before:
                        if (is_space(b[i])) {
                            ++i;
                        } else if (b[i] == '[') {
                            phase = Phase::between;
                            w.after_open = at + i + 1;
                            ++i;
                        } else {
                            w.condition = ArchiveCondition::not_a_list;
                            w.size = at + i;
                            return w;
                        }
                        break;
                    case Phase::between:
                        if (is_space(b[i]) || b[i] == ',') {
                            ++i;  // an empty place between two commas holds no entry
                        } else if (b[i] == ']') {
                            phase = Phase::after;
                            w.after_close = at + i + 1;
                            ++i;
                        } else {
                            phase = Phase::in_entry;
                            text.clear();
                            too_large = false;
                            begin = at + i;
                            depth = 0;
                            in_text = escaped = false;
                        }
                        break;
                    case Phase::in_entry: {
                        const std::size_t from = i;
                        bool ended = false;
                        while (i < n) {
                            if (in_text) {
                                if (escaped) {
                                    escaped = false;
                                    ++i;
                                    continue;
                                }
                                // On to the next quote or backslash, a run at a time.
                                const auto* quote = static_cast<const char*>(std::memchr(b + i, '"', n - i));
                                const char* run_end = quote != nullptr ? quote : b + n;
                                const auto* slash = static_cast<const char*>(
                                    std::memchr(b + i, '\\', static_cast<std::size_t>(run_end - (b + i))));
                                i = static_cast<std::size_t>((slash != nullptr ? slash : run_end) - b);
                                if (i == n) break;
                                if (b[i] == '\\') {
                                    escaped = true;
                                } else {
                                    in_text = false;
                                    last = at + i + 1;
                                }
                                ++i;
                                continue;
                            }
                            const char c = b[i];
                            if (!STRUCTURE[static_cast<unsigned char>(c)]) {
                                if (!is_space(c)) last = at + i + 1;
                                ++i;
                                continue;
                            }
                            if (depth == 0 && (c == ',' || c == ']')) {
                                ended = true;
                                break;
                            }
                            last = at + i + 1;
                            if (c == '"') {
                                in_text = true;
                            } else if (c == '[' || c == '{') {
                                ++depth;
                            } else if ((c == ']' || c == '}') && depth > 0) {
                                --depth;
                            }
                            ++i;
                        }
                        if (!too_large) {
                            if (text.size() + (i - from) > MAX_ENTRY_BYTES + 1) {
                                too_large = true;
                                std::string().swap(text);
                            } else {
                                text.append(b + from, i - from);
                            }
                        }
                        if (ended) {
                            phase = Phase::between;
                            if (!finish_entry()) {
                                w.stopped = true;
                                w.size = at + i;
                                return w;
                            }
                        }
                        break;
                    }
                    case Phase::after:
                        for (; i < n && w.tail_blank; ++i) w.tail_blank = is_space(b[i]);
                        i = n;
                        break;
                }
            }
            at += n;
            // Once something that is not a space follows the "]", the rest is only kept,
            // never looked at: its size is all a rewrite needs.
            if (phase == Phase::after && !w.tail_blank) {
                const std::uint64_t total = source.size();
                if (total >= at) {
                    at = total;
                    break;
                }
            }
        }
        w.size = at;
        switch (phase) {
            case Phase::before:
                w.condition = ArchiveCondition::not_a_list;
                break;
            case Phase::between:
                w.condition = ArchiveCondition::cut_off;
                break;
            case Phase::in_entry:
                w.condition = ArchiveCondition::cut_off;
                // An entry whose brackets all closed before the cut is whole.
                if (depth == 0 && !in_text && !finish_entry()) w.stopped = true;
                break;
            case Phase::after:
                w.condition = ArchiveCondition::list;
                break;
        }
        return w;
    } catch (...) {
        w.condition = ArchiveCondition::unreadable;  // out of memory
        return w;
    }
}

}  // namespace

ArchiveWalk ArchiveFile::walk(const std::function<bool(const ArchiveSlot&)>& each, std::stop_token stop) const {
    if (fd_ < 0) {
        ArchiveWalk w;
        w.condition = opened_;
        return w;
    }
    const int fd = fd_;
    const WalkSource source{
        [fd](char* into, std::size_t size, std::uint64_t offset) { return read_at(fd, into, size, offset); },
        [fd](std::uint64_t offset) { return next_data_of(fd, offset); },
        [fd]() -> std::uint64_t {
            struct stat st {};
            return ::fstat(fd, &st) == 0 && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
        }};
    return walk_bytes(source, each, stop);
}

ArchiveWalk walk_archive_text(std::string_view text, const std::function<bool(const ArchiveSlot&)>& each) {
    const WalkSource source{
        [text](char* into, std::size_t size, std::uint64_t offset) -> ssize_t {
            if (offset >= text.size()) return 0;
            const std::size_t n = std::min<std::size_t>(size, text.size() - static_cast<std::size_t>(offset));
            std::memcpy(into, text.data() + offset, n);
            return static_cast<ssize_t>(n);
        },
        [](std::uint64_t offset) { return offset; }, [text]() -> std::uint64_t { return text.size(); }};
    return walk_bytes(source, each, {});
}

bool ArchiveFile::copy_to(PendingFile& out, std::uint64_t begin, std::uint64_t end) const {
    if (fd_ < 0 || end < begin) return false;
    try {
        constexpr std::size_t CHUNK = std::size_t{1} << 20;
        const std::unique_ptr<char[]> chunk(new char[CHUNK]);
        while (begin < end) {
            // A hole of the file stays a hole of the copy: it costs neither a read nor the disk.
            const std::uint64_t data = std::min(next_data_of(fd_, begin), end);
            if (data > begin) {
                if (!out.write_zeros(data - begin)) return false;
                begin = data;
                continue;
            }
            const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, end - begin));
            const ssize_t got = read_at(fd_, chunk.get(), want, begin);
            if (got <= 0) return false;
            if (!out.write(std::string_view(chunk.get(), static_cast<std::size_t>(got)))) return false;
            begin += static_cast<std::uint64_t>(got);
        }
        return true;
    } catch (...) {
        return false;  // out of memory
    }
}

bool ArchiveFile::read_into(std::string& out, std::uint64_t begin, std::uint64_t end) const {
    if (fd_ < 0 || end < begin) return false;
    try {
        const std::size_t from = out.size();
        out.resize(from + static_cast<std::size_t>(end - begin));
        std::size_t done = 0;
        while (begin + done < end) {
            const ssize_t got = read_at(fd_, out.data() + from + done, out.size() - from - done, begin + done);
            if (got <= 0) {
                out.resize(from);
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    } catch (...) {
        return false;  // out of memory
    }
}

}  // namespace zirk
