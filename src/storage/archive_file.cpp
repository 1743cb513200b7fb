// The walk of an archive file (archive_reader.h): its entries found by their brackets and
// texts, read a piece at a time and handed to the one reader of an entry; a hole of a sparse
// file walked at once; and the bytes of the file copied, its holes kept.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "storage/archive_reader.h"
#include "storage/atomic_file.h"

namespace zirk {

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

        // Hands the entry read so far over; false when the walk is to stop (asked to, too:
        // looked at after each entry, not only each chunk, whose entries may take long).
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
            return each(slot) && !stop.stop_requested();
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
