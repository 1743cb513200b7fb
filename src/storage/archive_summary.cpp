/*
 * Writes and reads a compact binary summary of the archive: a length-prefixed record for each
 * entry that reads as a game, then a 128-byte trailer with the archive's stamp, the counts and a
 * hash of the records. SummaryWriter fills it from a walk of the archive, or from one new game
 * followed by the records of an older summary; SummaryFile and EntryBytes take it apart again. A
 * summary counts only for the archive whose stamp its trailer carries, so the stamp is compared
 * before any record is used. The trailer goes out last, once the records are counted and hashed,
 * and is the first thing checked on reading.
 */
#include "storage/archive_summary.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/completion_summary.h"

namespace zirk {

namespace {

// ---- The hash of the summary's bytes (and of the archive's head and tail) ----

// A streaming 64-bit hash: words of eight bytes mixed in turn, the same for any split of the
// bytes into pieces. It finds damage; it is no defence against a forger.
class Hash {
public:
    // Fills up a word left unfinished by the previous call first, then takes whole words, then
    // carries the rest. "abc" then "defghijkl" mixes "abcdefgh" and carries "ijkl", just as the
    // twelve bytes in one call would.
    void add(std::string_view bytes) {
        const char* p = bytes.data();
        std::size_t n = bytes.size();
        length_ += n;
        while (n > 0 && carried_ > 0) {
            take_byte(static_cast<unsigned char>(*p++));
            --n;
        }
        while (n >= 8) {
            // Copied rather than read through a cast pointer, since p may have any alignment.
            std::uint64_t word;
            std::memcpy(&word, p, 8);
            mix(word);
            p += 8;
            n -= 8;
        }
        while (n > 0) {
            take_byte(static_cast<unsigned char>(*p++));
            --n;
        }
    }
    // Finishes on a copy, so more bytes can still be added afterwards. At most seven bytes are
    // carried, which leaves the top byte of the word free for their number; with the length mixed
    // in too, "a" and "a" followed by a zero byte end differently although their carry is equal.
    std::uint64_t value() const {
        Hash end = *this;
        end.mix(end.carry_ ^ (std::uint64_t{end.carried_} << 56));
        end.mix(end.length_);
        return end.state_;
    }

private:
    void take_byte(unsigned char byte) {
        // The first byte goes lowest, which is how memcpy in add() loads a word on a little-endian
        // machine; the two must agree for the hash not to depend on the split.
        carry_ |= std::uint64_t{byte} << (8 * carried_);
        if (++carried_ == 8) {
            mix(carry_);
            carry_ = 0;
            carried_ = 0;
        }
    }
    void mix(std::uint64_t word) {
        state_ ^= word;
        state_ *= 0xff51afd7ed558ccdULL;
        state_ ^= state_ >> 29;
        state_ *= 0xc4ceb9fe1a85ec53ULL;
        state_ ^= state_ >> 32;
    }
    std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
    // The bytes waiting for a full word; carried_ is their number, 0 to 7 between calls, and the
    // unused high bytes stay zero.
    std::uint64_t carry_ = 0;
    unsigned carried_ = 0;
    std::uint64_t length_ = 0;
};

// Reads at an absolute offset, retrying when a signal interrupts. pread leaves the descriptor's
// own position alone, so separate reads of one descriptor do not disturb each other. May return
// fewer bytes than asked for.
ssize_t read_at(int fd, char* into, std::size_t size, std::uint64_t offset) {
    for (;;) {
        const ssize_t n = ::pread(fd, into, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

// Reads exactly `size` bytes at `offset`; false when they cannot all be read.
bool read_exactly(int fd, char* into, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t n = read_at(fd, into, size, offset);
        // Zero is the end of the file: the file is shorter than expected, which counts as failure
        // just like an error. A request for zero bytes never gets here and succeeds.
        if (n <= 0) return false;
        into += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// ---- One game in the summary ----

constexpr std::uint32_t SETTLEMENT_EMPTY = 1;
// These bits are stored in the file, so giving one a new meaning would make existing summaries
// read wrongly unless MAGIC changes with it.
constexpr std::uint32_t COMPLETED = 2;
constexpr std::uint32_t TAGGED = 4;
constexpr std::uint32_t HAS_COMPLETED_AT = 8;

// Numbers are stored as they lie in memory, in the machine's own byte order; EntryBytes reads them
// back the same way.
void put_u32(std::string& out, std::uint32_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_i64(std::string& out, std::int64_t v) { out.append(reinterpret_cast<const char*>(&v), sizeof v); }
// A text is its byte count in four bytes, then its bytes with no terminator, so it may hold zero
// bytes.
void put_text(std::string& out, std::string_view text) {
    put_u32(out, static_cast<std::uint32_t>(text.size()));
    out.append(text);
}

// A record: the length of what follows, then the entry's fields.
void put_entry(std::string& out, const ArchiveEntry& e) {
    // An offset, not a pointer: the appends below may move the string's memory.
    const std::size_t at = out.size();
    // Holds the place of the length, which is known only once the fields are written. The order of
    // the fields from here on must match EntryBytes::read.
    put_u32(out, 0);
    std::uint32_t flags = (e.settlement_empty ? SETTLEMENT_EMPTY : 0) | (e.completed ? COMPLETED : 0) |
                          (e.tagged ? TAGGED : 0) | (e.completed_at ? HAS_COMPLETED_AT : 0);
    put_u32(out, e.mode == GameMode::Kolhoz ? 1 : 0);
    put_u32(out, flags);
    put_text(out, e.ended_at);
    // An absent text and an empty one are written alike; the HAS_COMPLETED_AT flag tells them
    // apart on reading.
    put_text(out, e.completed_at ? std::string_view(*e.completed_at) : std::string_view());
    put_text(out, e.created_at_json);
    put_text(out, e.completed_at_json);
    put_u32(out, static_cast<std::uint32_t>(e.players.size()));
    for (const PlayerResult& p : e.players) {
        put_text(out, p.name);
        put_i64(out, p.balance);
    }
    put_u32(out, static_cast<std::uint32_t>(e.transfers.size()));
    for (const ArchivedTransfer& t : e.transfers) {
        put_text(out, t.from);
        put_text(out, t.to);
        put_i64(out, t.amount);
    }
    put_u32(out, static_cast<std::uint32_t>(e.shares.size()));
    for (const TableShare& t : e.shares) {
        put_i64(out, t.share);
        put_i64(out, t.paid);
    }
    // The length leaves out its own four bytes. An entry with empty texts and lists has mode and
    // flags (8), four text lengths (16) and three counts (12): length 36, 40 bytes in all. One
    // player named "Ann" adds 4 + 3 + 8 = 15.
    const auto length = static_cast<std::uint32_t>(out.size() - at - sizeof(std::uint32_t));
    std::memcpy(out.data() + at, &length, sizeof length);
}

// The fields of one record (without its length), every read checked against its end.
class EntryBytes {
public:
    explicit EntryBytes(std::string_view bytes) : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    // Reads the fields in the order put_entry wrote them. The entry may be one used before, as
    // each field is overwritten; after a false it may be half filled and must not be used.
    bool read(ArchiveEntry& e) {
        std::uint32_t mode = 0;
        std::uint32_t flags = 0;
        std::string completed_at;
        if (!u32(mode) || mode > 1 || !u32(flags) || !text(e.ended_at) || !text(completed_at) ||
            !text(e.created_at_json) || !text(e.completed_at_json)) {
            return false;
        }
        e.mode = mode == 1 ? GameMode::Kolhoz : GameMode::Zirk;
        e.settlement_empty = (flags & SETTLEMENT_EMPTY) != 0;
        e.completed = (flags & COMPLETED) != 0;
        e.tagged = (flags & TAGGED) != 0;
        if ((flags & HAS_COMPLETED_AT) != 0) {
            e.completed_at.emplace(std::move(completed_at));
        } else {
            e.completed_at.reset();
        }
        std::uint32_t count = 0;
        // A player takes at least 12 bytes: a text length and a balance. Bounding the count by the
        // bytes left keeps a damaged number from asking resize for gigabytes; with 30 bytes left,
        // at most 2 are accepted.
        if (!u32(count) || count > left() / 12) return false;
        e.players.resize(count);
        for (PlayerResult& p : e.players) {
            if (!text(p.name) || !i64(p.balance)) return false;
        }
        // A transfer takes at least 16 bytes: two text lengths and an amount.
        if (!u32(count) || count > left() / 16) return false;
        e.transfers.resize(count);
        for (ArchivedTransfer& t : e.transfers) {
            if (!text(t.from) || !text(t.to) || !i64(t.amount)) return false;
        }
        // A share is exactly 16 bytes: two 64-bit numbers.
        if (!u32(count) || count > left() / 16) return false;
        e.shares.resize(count);
        for (TableShare& t : e.shares) {
            if (!i64(t.share) || !i64(t.paid)) return false;
        }
        // Bytes left over mean the record was not written in this layout, so it is refused.
        return p_ == end_;
    }

private:
    std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }
    bool u32(std::uint32_t& v) {
        if (left() < sizeof v) return false;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    bool i64(std::int64_t& v) {
        if (left() < sizeof v) return false;
        std::memcpy(&v, p_, sizeof v);
        p_ += sizeof v;
        return true;
    }
    bool text(std::string& s) {
        std::uint32_t n = 0;
        // n is compared with what is left after the length itself, so the assign below cannot run
        // past the record.
        if (!u32(n) || n > left()) return false;
        s.assign(p_, n);
        p_ += n;
        return true;
    }
    const char* p_;
    const char* end_;
};

// No record of an entry the reader accepts comes near this.
constexpr std::uint32_t MAX_RECORD_BYTES = static_cast<std::uint32_t>(2 * MAX_ENTRY_BYTES);

// ---- The trailer: the summary's last bytes ----

constexpr std::uint64_t MAGIC = 0x325952414d4d555aULL;  // "ZUMMARY2" on a little-endian machine
// The trailer has a fixed size, 16 words of 8 bytes, so a reader finds it by counting 128 bytes
// back from the end of the file.
constexpr std::size_t TRAILER_WORDS = 16;
constexpr std::size_t TRAILER_BYTES = TRAILER_WORDS * sizeof(std::uint64_t);

// The trailer's contents in typed form; trailer_bytes and SummaryFile's constructor convert to and
// from the words and must agree on each index.
struct Trailer {
    ArchiveStamp stamp;
    SummaryCounts counts;
    std::uint64_t games = 0;
    std::uint64_t body_bytes = 0;
    std::uint64_t body_hash = 0;
};

// Hashes the first `count` words. Writer and reader both pass 15, leaving out the last word, where
// the result itself is kept.
std::uint64_t hash_of_words(const std::array<std::uint64_t, TRAILER_WORDS>& w, std::size_t count) {
    Hash h;
    h.add(std::string_view(reinterpret_cast<const char*>(w.data()), count * sizeof(std::uint64_t)));
    return h.value();
}

std::string trailer_bytes(const Trailer& t) {
    std::array<std::uint64_t, TRAILER_WORDS> w{};
    w[0] = MAGIC;
    w[1] = t.stamp.device;
    w[2] = t.stamp.inode;
    w[3] = t.stamp.size;
    w[4] = static_cast<std::uint64_t>(t.stamp.modified_ns);
    w[5] = static_cast<std::uint64_t>(t.stamp.changed_ns);
    w[6] = t.stamp.head_hash;
    w[7] = t.stamp.tail_hash;
    // Only a list or a cut-off file is ever summed up, so one bit is enough for the condition.
    w[8] = t.counts.condition == ArchiveCondition::cut_off ? 1 : 0;
    w[9] = t.counts.entries;
    w[10] = t.counts.unread;
    w[11] = t.games;
    w[12] = t.body_bytes;
    w[13] = t.body_hash;
    // Word 14 stays zero from the initialisation, and the reader insists on it. The hash must come
    // last, as it covers the fifteen words before it.
    w[15] = hash_of_words(w, TRAILER_WORDS - 1);
    return std::string(reinterpret_cast<const char*>(w.data()), TRAILER_BYTES);
}

// A summary file held open: its trailer read and checked, its body not yet.
class SummaryFile {
public:
    // Any early return leaves whole_ false, so of() then refuses each stamp. O_NONBLOCK keeps the
    // open from waiting if a pipe lies at the path; anything but a regular file is turned away
    // right after.
    explicit SummaryFile(const std::filesystem::path& file)
        : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
        struct stat st {};
        if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return;
        const auto size = static_cast<std::uint64_t>(st.st_size);
        std::array<std::uint64_t, TRAILER_WORDS> w{};
        if (size < TRAILER_BYTES || !read_exactly(fd_, reinterpret_cast<char*>(w.data()), TRAILER_BYTES, size - TRAILER_BYTES)) {
            return;
        }
        // The body must fill exactly what precedes the trailer, and games plus unread must give
        // the entries, as 3 + 2 = 5. Bounding both by the entries first rules out a sum that
        // matches only by wrapping round.
        if (w[0] != MAGIC || w[8] > 1 || w[14] != 0 || w[15] != hash_of_words(w, TRAILER_WORDS - 1) ||
            w[12] != size - TRAILER_BYTES || w[11] > w[9] || w[10] > w[9] || w[11] + w[10] != w[9]) {
            return;
        }
        // Filled by position: words 1 to 7 follow the order in which ArchiveStamp declares its
        // fields.
        t_.stamp = ArchiveStamp{w[1], w[2], w[3], static_cast<std::int64_t>(w[4]), static_cast<std::int64_t>(w[5]), w[6], w[7]};
        t_.counts.condition = w[8] == 1 ? ArchiveCondition::cut_off : ArchiveCondition::list;
        t_.counts.entries = static_cast<std::size_t>(w[9]);
        t_.counts.unread = static_cast<std::size_t>(w[10]);
        t_.games = w[11];
        t_.body_bytes = w[12];
        t_.body_hash = w[13];
        whole_ = true;
    }
    ~SummaryFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    SummaryFile(const SummaryFile&) = delete;
    SummaryFile& operator=(const SummaryFile&) = delete;

    // Whether its trailer is whole and names the archive of `stamp`.
    bool of(const ArchiveStamp& stamp) const { return whole_ && t_.stamp == stamp; }
    const Trailer& trailer() const { return t_; }

    // Hands the body to `piece` chunk by chunk, in order; false when it cannot all be read,
    // `piece` says to stop or its hash is not the trailer's.
    template <class Piece>
    bool each_chunk(const std::stop_token& stop, Piece piece) const {
        // One mebibyte at a time bounds the memory, and is also how often a stop request is looked
        // at.
        constexpr std::size_t CHUNK = std::size_t{1} << 20;
        const std::unique_ptr<char[]> chunk(new char[CHUNK]);
        Hash hash;
        for (std::uint64_t at = 0; at < t_.body_bytes;) {
            if (stop.stop_requested()) return false;
            const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK, t_.body_bytes - at));
            if (!read_exactly(fd_, chunk.get(), size, at)) return false;
            const std::string_view bytes(chunk.get(), size);
            hash.add(bytes);
            if (!piece(bytes)) return false;
            at += size;
        }
        // The verdict comes after the last chunk, so `piece` has by then seen bytes that may prove
        // damaged. Callers must hold back their result until this returns true.
        return hash.value() == t_.body_hash;
    }

    // Hands each record's fields to `record` in order (the records split from the chunks);
    // false as each_chunk, or when the body is not whole records.
    template <class Record>
    bool each_record(const std::stop_token& stop, Record record) const {
        std::string pending;  // the part of a record that a chunk's end cut
        std::uint64_t records = 0;
        const bool read = each_chunk(stop, [&](std::string_view bytes) {
            if (!pending.empty()) {
                pending.append(bytes);
                // With a cut record waiting, the view moves to `pending`, where its start and the
                // new chunk now lie together.
                bytes = pending;
            }
            std::size_t at = 0;
            while (bytes.size() - at >= sizeof(std::uint32_t)) {
                std::uint32_t length = 0;
                std::memcpy(&length, bytes.data() + at, sizeof length);
                // Refuses a damaged length at once; otherwise `pending` would go on growing while
                // waiting for a record that never ends.
                if (length > MAX_RECORD_BYTES) return false;
                // The record continues in the next chunk. With 10 bytes left and a length of 36,
                // only 6 of the 36 are here, so all 10, length included, are kept. Subtracting is
                // sound because the loop condition guarantees four bytes.
                if (bytes.size() - at - sizeof length < length) break;
                if (!record(bytes.substr(at + sizeof length, length))) return false;
                ++records;
                at += sizeof length + length;
            }
            // Copied out before `pending` is assigned, because `bytes` may be a view into
            // `pending` itself.
            std::string rest(bytes.substr(at));
            pending = std::move(rest);
            return true;
        });
        // A body ending inside a record leaves something pending; the number of records must also
        // be the one the trailer gives.
        return read && pending.empty() && records == t_.games;
    }

private:
    int fd_;
    Trailer t_;
    bool whole_ = false;
};

// A new summary on its way to its place.
class SummaryWriter {
public:
    explicit SummaryWriter(const std::filesystem::path& file) : file_(file) {}

    // An exception here can leave half a record in the buffer, so a caller that catches one must
    // drop the writer instead of committing it.
    void add(const ArchiveEntry& entry) {
        if (!ok_) return;
        put_entry(buffer_, entry);
        ++games_;
        if (buffer_.size() >= FLUSH_AT) flush();
    }
    // Records already made (the body of an older summary); count_records tells how many.
    void add_records(std::string_view bytes) {
        // The pieces may cut records anywhere: they are joined again in the buffer, and the hash
        // does not depend on the split.
        if (!ok_) return;
        buffer_.append(bytes);
        if (buffer_.size() >= FLUSH_AT) flush();
    }
    // Must be called along with add_records, which cannot tell the number of records from raw
    // bytes; commit() refuses when the sum is off.
    void count_records(std::uint64_t games) { games_ += games; }

    // Flushes first, so that the size and hash in the trailer cover the last buffered records.
    // Games and unread entries must add up to the entries found, the same rule the reader applies.
    bool commit(const ArchiveStamp& stamp, const SummaryCounts& counts) {
        flush();
        if (!ok_ || games_ + counts.unread != counts.entries) return false;
        Trailer t;
        t.stamp = stamp;
        t.counts = counts;
        t.games = games_;
        t.body_bytes = bytes_;
        t.body_hash = hash_.value();
        return file_.write(trailer_bytes(t)) && file_.commit();
    }

private:
    static constexpr std::size_t FLUSH_AT = std::size_t{1} << 20;
    void flush() {
        if (!ok_ || buffer_.empty()) return;
        hash_.add(buffer_);
        bytes_ += buffer_.size();
        // Once a write fails, ok_ stays false: later additions do nothing and commit() returns
        // false.
        ok_ = file_.write(buffer_);
        buffer_.clear();
    }
    PendingFile file_;
    std::string buffer_;
    Hash hash_;
    std::uint64_t bytes_ = 0;
    std::uint64_t games_ = 0;
    bool ok_ = true;
};

// walk_and_summarise, telling whether the summary was put in place.
ArchiveWalk summarising_walk(const ArchiveFile& file, const std::filesystem::path& summary,
                             const std::function<bool(const ArchiveSlot&)>& each, const std::stop_token& stop,
                             bool& written) {
    written = false;
    // Taken before the walk and compared with a second stamp after it, to be sure that the records
    // and the stamp belong to the same contents.
    const std::optional<ArchiveStamp> before = file.stamp();
    std::optional<SummaryWriter> writer;
    try {
        if (before) writer.emplace(summary);
    } catch (...) {
        writer.reset();  // out of memory: the walk goes on without
    }
    const ArchiveWalk walk = file.walk(
        [&](const ArchiveSlot& slot) {
            // Entries that cannot be read get no record; they appear only in the walk's unread
            // count.
            if (writer && slot.entry != nullptr) {
                try {
                    writer->add(*slot.entry);
                } catch (...) {
                    // The summary is given up, but the walk goes on: the caller's `each` still
                    // gets the remaining entries.
                    writer.reset();
                }
            }
            return each(slot);
        },
        stop);
    // A stopped walk has seen only part of the entries, and a file that is no list has none to sum
    // up.
    if (!writer || walk.stopped ||
        (walk.condition != ArchiveCondition::list && walk.condition != ArchiveCondition::cut_off)) {
        return walk;
    }
    try {
        if (file.stamp() != before) return walk;  // changed under the walk
        written = writer->commit(*before, SummaryCounts{walk.condition, walk.entries, walk.unread});
    } catch (...) {
        written = false;
    }
    return walk;
}

}  // namespace

// Built from the open descriptor, not the path, so it describes the very file that walk() reads
// even if another has since taken its name.
std::optional<ArchiveStamp> ArchiveFile::stamp() const {
    if (fd_ < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return std::nullopt;
    ArchiveStamp s;
    s.device = static_cast<std::uint64_t>(st.st_dev);
    s.inode = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::uint64_t>(st.st_size);
    s.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changed_ns = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    constexpr std::size_t EDGE = 4096;
    std::array<char, EDGE> bytes{};
    // Up to 4096 bytes from each end: in a file of 10000 bytes the head is 0 to 4096 and the tail
    // 5904 to 10000. In a file no larger than 4096 bytes both cover all of it, and in an empty one
    // nothing is read and both hash no bytes.
    const auto edge = static_cast<std::size_t>(std::min<std::uint64_t>(EDGE, s.size));
    Hash head;
    Hash tail;
    if (!read_exactly(fd_, bytes.data(), edge, 0)) return std::nullopt;
    head.add(std::string_view(bytes.data(), edge));
    if (!read_exactly(fd_, bytes.data(), edge, s.size - edge)) return std::nullopt;
    tail.add(std::string_view(bytes.data(), edge));
    s.head_hash = head.value();
    s.tail_hash = tail.value();
    return s;
}

// Goes through the body twice: once to check it, once to hand over the games. The second pass can
// still end early, on a stop request or a record whose fields do not fit, so when nothing is
// returned the caller must discard whatever `take` has received.
std::optional<SummaryCounts> read_archive_summary(const std::filesystem::path& summary, const ArchiveStamp& stamp,
                                                  std::stop_token stop,
                                                  const std::function<void(const ArchiveEntry&)>& take) {
    try {
        const SummaryFile file(summary);
        if (!file.of(stamp)) return std::nullopt;
        // Every byte is checked against the hash before the first game is handed over: a
        // damaged summary hands nothing.
        if (!file.each_record(stop, [](std::string_view) { return true; })) return std::nullopt;
        // One entry is reused for all records, so `take` must copy what it wants to keep beyond
        // its call.
        ArchiveEntry entry;
        const auto hand = [&entry, &take, &stop](std::string_view record) {
            if (stop.stop_requested() || !EntryBytes(record).read(entry)) return false;
            take(entry);
            return true;
        };
        if (!file.each_record(stop, hand)) return std::nullopt;
        return file.trailer().counts;
    } catch (...) {
        return std::nullopt;  // out of memory
    }
}

ArchiveWalk walk_and_summarise(const ArchiveFile& file, const std::filesystem::path& summary,
                               const std::function<bool(const ArchiveSlot&)>& each, std::stop_token stop) {
    bool written = false;
    return summarising_walk(file, summary, each, stop, written);
}

bool summarise_archive(const std::filesystem::path& dir, const std::filesystem::path& summary) {
    try {
        const ArchiveFile file(dir / HISTORY_PATH);
        bool written = false;
        // Nobody needs the entries here; the walk is made only for the summary it leaves.
        summarising_walk(file, summary, [](const ArchiveSlot&) { return true; }, {}, written);
        return written;
    } catch (...) {
        return false;
    }
}

// Avoids a full walk when it can: the new game's record is put in front of the old summary's
// records, copied as bytes without decoding. This relies on `replaced` being the stamp of the
// archive that the new one extends by one game at its start.
bool summarise_completion(const std::filesystem::path& dir, const std::filesystem::path& summary,
                          const std::optional<ArchiveStamp>& replaced, std::string_view identity) {
    try {
        const ArchiveFile file(dir / HISTORY_PATH);
        const std::optional<ArchiveStamp> now = file.stamp();
        if (!now) return false;
        // The new archive begins with the game just put there.
        std::optional<ArchiveEntry> first;
        file.walk([&first](const ArchiveSlot& slot) {
            if (slot.entry != nullptr) first = *slot.entry;
            // Stops after the first entry, readable or not. An empty archive or an unreadable
            // first entry leaves `first` unset, and no summary is made.
            return false;
        });
        if (!first || completion_identity(*first) != identity) return false;
        if (replaced) {
            const SummaryFile old(summary);
            if (old.of(*replaced)) {
                SummaryWriter writer(summary);
                writer.add(*first);
                // The old counts grow by one readable game: 5 entries with 3 games and 2 unread
                // become 6 with 4 and 2, which satisfies the check in commit().
                writer.count_records(old.trailer().games);
                const bool copied = old.each_chunk({}, [&writer](std::string_view bytes) {
                    writer.add_records(bytes);
                    return true;
                });
                const SummaryCounts counts{ArchiveCondition::list, old.trailer().counts.entries + 1,
                                           old.trailer().counts.unread};
                // The copy is false, too, when the old body does not match its hash, so a damaged
                // summary is not carried over under a new trailer.
                return copied && writer.commit(*now, counts);
            }
        }
        // No summary of the archive it replaced: a new archive of this game alone is summed
        // up from its walk, a longer one is left for a view.
        std::size_t seen = 0;
        bool written = false;
        // Asking to stop at the second entry marks the walk as stopped, and summarising_walk then
        // writes nothing; with a single entry the walk reaches the end and the summary is written.
        summarising_walk(file, summary, [&seen](const ArchiveSlot&) { return ++seen < 2; }, {}, written);
        return written;
    } catch (...) {
        return false;
    }
}

// Checks only the trailer, which makes it cheap; the body is not hashed, so read_archive_summary
// may still refuse a summary that passes here.
bool summary_names_archive(const std::filesystem::path& summary, const ArchiveStamp& stamp) {
    try {
        return SummaryFile(summary).of(stamp);
    } catch (...) {
        return false;  // out of memory
    }
}

// True means the game was found. False can also mean that this was not established, as when the
// archive has no usable summary. An empty `summary` path limits the search to the first entry.
bool archive_holds_identity(const std::filesystem::path& dir, const std::filesystem::path& summary,
                            std::string_view identity) {
    try {
        if (!summary.empty()) wait_for_summary_updates();
        const ArchiveFile file(dir / HISTORY_PATH);
        bool found = false;
        // A completion cut off after its write left its game first: one entry tells.
        file.walk([&found, identity](const ArchiveSlot& slot) {
            found = slot.entry != nullptr && completion_identity(*slot.entry) == identity;
            return false;
        });
        if (found || summary.empty()) return found;
        if (const std::optional<ArchiveStamp> stamp = file.stamp()) {
            const auto look = [&found, identity](const ArchiveEntry& e) {
                // The reader cannot be told to stop by `take`, so once a match is found the later
                // games are passed over without building their identity.
                if (!found) found = completion_identity(e) == identity;
            };
            // A match counts only if the whole summary was read; one found before a failure is
            // dropped.
            if (read_archive_summary(summary, *stamp, {}, look)) return found;
        }
        // No summary of this archive: the rest of it is not walked here (see the header).
        return false;
    } catch (...) {
        return false;  // out of memory
    }
}

}  // namespace zirk
