#include "storage/atomic_file.h"

#include <cerrno>
#include <ctime>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace zirk {

namespace fs = std::filesystem;

namespace {

// Closes a descriptor on every path out of a scope.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

bool write_all(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool fsync_retrying(int fd) {
    for (;;) {
        if (::fsync(fd) == 0) return true;
        if (errno != EINTR) return false;
    }
}

// Flushes the folder entry changes (a rename, a new or removed file) to disk. Some file
// systems cannot sync a folder; the change itself has happened by then, so this is
// best effort.
void sync_folder(const fs::path& folder) {
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    Fd dir(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) fsync_retrying(dir.get());
}

bool ensure_folder(const fs::path& folder) {
    if (folder.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    fs::create_directories(folder, ec);
    return !ec && fs::is_directory(folder, ec);
}

}  // namespace

namespace {

constexpr char NAME_LETTERS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Six letters or digits, as mkstemp fills them in, from the system's random source.
std::string six_letters() {
    unsigned char bytes[6] = {};
    std::size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::string out;
    for (std::size_t i = 0; i < sizeof bytes; ++i) {
        // Without random bytes the clock still makes two names unlikely to meet.
        const auto v = static_cast<unsigned>(bytes[i]) + static_cast<unsigned>(now.tv_nsec >> (4 * i));
        out += NAME_LETTERS[v % (sizeof NAME_LETTERS - 1)];
    }
    return out;
}

// The path through which the file open as `fd` can be linked to a name.
std::string linkable_path(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Whether something has the name `path` now (or it cannot be told).
bool path_taken_now(const fs::path& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

// An open file without a name in `folder`, or -1 where the file system cannot make one or
// the system offers no way to name it later.
int unnamed_file(const fs::path& folder) {
#ifdef O_TMPFILE
    if (::access("/proc/self/fd", X_OK) != 0) return -1;
    const std::string name = folder.empty() ? std::string(".") : folder.string();
    return ::open(name.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
#else
    (void)folder;
    return -1;
#endif
}

}  // namespace

PendingFile::PendingFile(const fs::path& target) : target_(target) {
    try {
        const fs::path folder = target.parent_path();
        if (target.filename().empty() || !ensure_folder(folder)) return;
        sweep_temporaries_of(target);
        fd_ = unnamed_file(folder);
        if (fd_ >= 0) return;
        // mkstemp gives a name no other writer holds, created with O_EXCL.
        const std::string leaf = temporary_prefix(target) + "XXXXXX";
        // The name is made whole before the file: nothing that can fail comes after it.
        std::string name = (folder / leaf).string();
        fd_ = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd_ >= 0) temp_ = std::move(name);
    } catch (...) {
        fd_ = -1;  // out of memory before the temporary file exists
    }
}

PendingFile::~PendingFile() { abandon(); }

namespace {

// Every this many bytes written, the system is asked to start putting them on the disk
// while more are written, so that the flush of commit() waits only for the last of them:
// a large file (the archive copied for a completion) is flushed while it is written, not
// after.
constexpr std::size_t FLUSH_STEP = std::size_t{16} << 20;

}  // namespace

bool PendingFile::write(std::string_view bytes) {
    if (fd_ < 0) return false;
    if (!write_all(fd_, bytes)) {
        abandon();
        return false;
    }
    written_ += bytes.size();
    if (written_ - flush_started_ >= FLUSH_STEP) start_flush();
    return true;
}

bool PendingFile::write_zeros(std::uint64_t count) {
    if (fd_ < 0) return false;
    // The file grows by a hole, which reads as zero bytes and holds no blocks of the disk.
    const std::uint64_t end = written_ + count;
    if (end > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::ftruncate(fd_, static_cast<off_t>(end)) != 0 || ::lseek(fd_, static_cast<off_t>(end), SEEK_SET) < 0) {
        abandon();
        return false;
    }
    written_ = static_cast<std::size_t>(end);
    return true;
}

void PendingFile::start_flush() {
#ifdef __linux__
    // Only starts the write-back of what was written since the last start, without
    // waiting: commit() waits for what is left.
    if (fd_ >= 0 && written_ > flush_started_) {
        ::sync_file_range(fd_, static_cast<off_t>(flush_started_), static_cast<off_t>(written_ - flush_started_),
                          SYNC_FILE_RANGE_WRITE);
    }
#endif
    flush_started_ = written_;
}

bool PendingFile::sync() {
    if (fd_ < 0) return false;
    if (fsync_retrying(fd_)) return true;
    abandon();
    return false;
}

bool PendingFile::give_name() {
    if (!temp_.empty()) return true;
    if (fd_ < 0) return false;
    try {
        const std::string from = linkable_path(fd_);
        const fs::path folder = target_.parent_path();
        for (int attempt = 0; attempt < 32; ++attempt) {
            std::string name = (folder / (temporary_prefix(target_) + six_letters())).string();
            if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temp_ = std::move(name);  // takes no memory: the name is never left unrecorded
                return true;
            }
            if (errno != EEXIST) return false;
        }
    } catch (...) {
        // out of memory for a name
    }
    return false;
}

bool PendingFile::commit() {
    if (fd_ < 0) return false;
    // A file without a name, where the target is not there yet, takes the target's name
    // itself: no temporary name is ever seen, not even for the moment of a rename.
    if (temp_.empty() && !path_taken_now(target_)) {
        switch (commit_new(target_.filename().string())) {
            case NewName::Committed: return true;
            case NewName::Failed: return false;
            case NewName::Taken: break;  // made meanwhile: replaced below, as any target
        }
        if (fd_ < 0) return false;
    }
    // A file without a name takes its temporary one only now, for the moment of the rename.
    bool ok = fsync_retrying(fd_) && give_name();
    ok = ::close(fd_) == 0 && ok;  // a failed close can mean lost data
    fd_ = -1;
    if (!ok || ::rename(temp_.c_str(), target_.c_str()) != 0) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        temp_.clear();
        return false;
    }
    temp_.clear();
    try {
        sync_folder(target_.parent_path());
    } catch (...) {
        // No memory to name the folder: the file is in place, its folder flushed later.
    }
    return true;
}

PendingFile::NewName PendingFile::commit_new(const std::string& name) {
    if (fd_ >= 0 && temp_.empty() && !name.empty() && name.find('/') == std::string::npos) {
        // A file without a name is linked to the wanted name itself, which the link takes
        // only where it is free; it stays open for another name after Taken.
        if (!synced_ && !fsync_retrying(fd_)) {
            abandon();
            return NewName::Failed;
        }
        synced_ = true;
        try {
            const fs::path folder = target_.parent_path();
            const std::string wanted = (folder / name).string();
            if (::linkat(AT_FDCWD, linkable_path(fd_).c_str(), AT_FDCWD, wanted.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                abandon();  // closes the file, which now has its name
                sync_folder(folder);
                return NewName::Committed;
            }
            if (errno == EEXIST) return NewName::Taken;
        } catch (...) {
            abandon();  // out of memory
            return NewName::Failed;
        }
        // No link from here on this system: the file takes a temporary name and goes on below.
        if (!give_name()) {
            abandon();
            return NewName::Failed;
        }
    }
    if (fd_ >= 0) {
        bool ok = fsync_retrying(fd_);
        ok = ::close(fd_) == 0 && ok;  // a failed close can mean lost data
        fd_ = -1;
        synced_ = ok;
        if (!ok) abandon();
    }
    if (!synced_ || temp_.empty() || name.empty() || name.find('/') != std::string::npos) {
        abandon();
        return NewName::Failed;
    }
    try {
        const fs::path folder = target_.parent_path();
        const std::string wanted = (folder / name).string();
        // A hard link is made only where the name is free; the temporary name then goes.
        // Where the file system has no hard links, a rename that refuses to replace does
        // the same.
        int made = ::link(temp_.c_str(), wanted.c_str());
        if (made != 0 && errno != EEXIST) {
#ifdef RENAME_NOREPLACE
            made = ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, wanted.c_str(), RENAME_NOREPLACE);
            if (made == 0) temp_.clear();
#endif
        }
        if (made != 0) {
            if (errno == EEXIST) return NewName::Taken;
            abandon();
            return NewName::Failed;
        }
        abandon();  // the temporary name, when the link made a second one
        synced_ = false;
        sync_folder(folder);
        return NewName::Committed;
    } catch (...) {
        abandon();  // out of memory
        return NewName::Failed;
    }
}

void PendingFile::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
    synced_ = false;
}

bool write_file_atomically(const fs::path& target, std::initializer_list<std::string_view> pieces) {
    PendingFile file(target);
    for (std::string_view piece : pieces) {
        if (!file.write(piece)) return false;
    }
    return file.commit();
}

std::string temporary_prefix(const fs::path& target) {
    return "." + target.filename().string() + ".tmp-";
}

namespace {

// The prefix and exactly six letters or digits, as this writer names its temporary files.
bool is_temporary_of(const std::string& leaf, const std::string& prefix) {
    if (leaf.size() != prefix.size() + 6 || leaf.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < leaf.size(); ++i) {
        const char c = leaf[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

SweepResult sweep_temporaries_of(const fs::path& target, double min_age_seconds) {
    SweepResult result;
    try {
        const std::string prefix = temporary_prefix(target);
        fs::path dir = target.parent_path();
        if (dir.empty()) dir = ".";
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // The folder is listed with the system's own calls: the library's listing ends the
        // process when it runs out of memory, where these only fail.
        DIR* listing = ::opendir(dir.c_str());
        if (listing == nullptr) return result;
        const int dir_fd = ::dirfd(listing);
        try {
            while (const struct dirent* e = ::readdir(listing)) {
                const std::string leaf = e->d_name;
                if (!is_temporary_of(leaf, prefix)) continue;
                struct stat st {};
                if (::fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) {
                    continue;  // no link, no folder
                }
                const double age = static_cast<double>(now.tv_sec - st.st_mtim.tv_sec) +
                                   static_cast<double>(now.tv_nsec - st.st_mtim.tv_nsec) * 1e-9;
                if (age <= min_age_seconds) continue;
                if (::unlinkat(dir_fd, e->d_name, 0) == 0 || errno == ENOENT) {
                    ++result.removed;
                } else {
                    ++result.failed;
                }
            }
        } catch (...) {
            ::closedir(listing);
            throw;
        }
        ::closedir(listing);
    } catch (...) {
        // Out of memory for a name: what was swept so far stays swept.
    }
    return result;
}

std::optional<std::string> read_whole_file(const fs::path& file, std::size_t max_bytes) {
    try {
        // O_NONBLOCK keeps a pipe placed at the path from blocking the open; it has no
        // effect on regular files, the only kind read below.
        Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!fd.valid()) return std::nullopt;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
        if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_bytes) return std::nullopt;

        // Read straight into the text at the size the file has now, then keep reading in
        // case it grew meanwhile, but never past the limit.
        const std::size_t cap = max_bytes == static_cast<std::size_t>(-1) ? max_bytes : max_bytes + 1;
        std::string text;
        std::size_t used = 0;
        text.resize(std::min<std::size_t>(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : 4096, cap));
        for (;;) {
            if (used == text.size()) {
                if (used >= cap) return std::nullopt;  // grew past the limit while being read
                text.resize(std::min(text.size() * 2, cap));
            }
            const ssize_t n = ::read(fd.get(), text.data() + used, text.size() - used);
            if (n < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (n == 0) break;
            used += static_cast<std::size_t>(n);
        }
        text.resize(used);
        return text;
    } catch (...) {
        return std::nullopt;  // out of memory for a huge file: unreadable
    }
}

LargeFileBytes::~LargeFileBytes() {
    if (data_ != nullptr) ::munmap(data_, capacity_);
}

LargeFileBytes::LargeFileBytes(LargeFileBytes&& other) noexcept
    : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

LargeFileBytes& LargeFileBytes::operator=(LargeFileBytes&& other) noexcept {
    if (this != &other) {
        if (data_ != nullptr) ::munmap(data_, capacity_);
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

// Room for at least `capacity` bytes, keeping those held; false when there is no memory.
bool LargeFileBytes::reserve(std::size_t capacity) {
    constexpr std::size_t LARGE_PAGE = std::size_t(2) << 20;
    if (capacity <= capacity_) return true;
    if (capacity > SIZE_MAX - LARGE_PAGE) return false;
    const std::size_t rounded = (capacity + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    void* p = MAP_FAILED;
    if (data_ == nullptr) {
        // At an address that is a multiple of the large page, which is where the system can
        // put large pages: a page more is mapped and what lies outside that is given back.
        if (rounded > SIZE_MAX - LARGE_PAGE) return false;
        void* raw = ::mmap(nullptr, rounded + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return false;
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + LARGE_PAGE - 1) & ~std::uintptr_t(LARGE_PAGE - 1);
        if (aligned > start) ::munmap(raw, aligned - start);
        const std::uintptr_t end = start + rounded + LARGE_PAGE;
        if (end > aligned + rounded) ::munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
        p = reinterpret_cast<void*>(aligned);
    } else {
#ifdef __linux__
        p = ::mremap(data_, capacity_, rounded, MREMAP_MAYMOVE);
#endif
    }
    if (p == MAP_FAILED) return false;
    char* grown = static_cast<char*>(p) + capacity_;
    const std::size_t added = rounded - capacity_;
#ifdef MADV_HUGEPAGE
    ::madvise(grown, added, MADV_HUGEPAGE);  // best effort, like what follows
#endif
#ifdef __linux__
    constexpr int POPULATE_WRITE = 23;  // MADV_POPULATE_WRITE, Linux 5.14 and later
    ::madvise(grown, added, POPULATE_WRITE);
#endif
    data_ = static_cast<char*>(p);
    capacity_ = rounded;
    return true;
}

std::optional<LargeFileBytes> read_large_file(const fs::path& file) {
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd.valid()) return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    LargeFileBytes bytes;
    // One byte more than the file has now, to see its end in the same pass.
    if (!bytes.reserve(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)) + 1)) return std::nullopt;
    for (;;) {
        if (bytes.size_ == bytes.capacity_ && !bytes.reserve(bytes.capacity_ * 2)) return std::nullopt;
        const ssize_t n = ::read(fd.get(), bytes.data_ + bytes.size_, bytes.capacity_ - bytes.size_);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        bytes.size_ += static_cast<std::size_t>(n);
    }
    return bytes;
}

bool remove_file(const fs::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode)) return false;
    if (::unlink(file.c_str()) != 0) return errno == ENOENT;
    sync_folder(file.parent_path());
    return true;
}

}  // namespace zirk
