#pragma once
// Whole-file reads and crash-safe whole-file writes. No exceptions leave these functions.
#include <filesystem>
#include <initializer_list>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zirk {

// A replacement of a file's content that is not yet in place: bytes go to a file without a
// name in the target's folder (O_TMPFILE) where the file system allows, which a kill at any
// moment cannot leave behind, else to a fresh temporary file there named as
// temporary_prefix says (the folder is created when missing); only commit() puts them in
// place, atomically. Until then, and whenever anything fails, the target stays as it was; a
// pending file that is not committed is removed. Each new pending file first sweeps the
// temporary files of the same target that a write cut off more than a minute ago left.
class PendingFile {
public:
    explicit PendingFile(const std::filesystem::path& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Appends bytes; false (and the pending file given up) when they cannot be written.
    // Every few megabytes it starts the flush of what it wrote (start_flush).
    bool write(std::string_view bytes);

    // Appends `count` zero bytes as a hole, which takes no room on the disk where the file
    // system keeps holes; false (and the pending file given up) when the file cannot grow.
    bool write_zeros(std::uint64_t count);

    // Lets the system start putting the bytes written so far on the disk while the caller
    // goes on with other work. Changes nothing visible.
    void start_flush();

    // Flushes the bytes written so far to disk now, so that commit() has little left to do.
    // False (and the pending file given up) when that fails.
    bool sync();

    // Flushes the bytes to disk, renames the file over the target and flushes the folder.
    // False when any step fails; the target is then unchanged and the temporary removed.
    bool commit();

    // What became of commit_new.
    enum class NewName {
        Committed,  // the bytes are in place under the new name
        Taken,      // something has that name already and is untouched; the file stays pending
        Failed,     // nothing was put in place; the pending file is given up
    };
    // Puts the bytes in place under `name` in the target's folder, only when nothing there
    // has that name: an existing file is never replaced, even by a writer racing this one.
    // After Taken another name may be tried.
    NewName commit_new(const std::string& name);

    // Gives up: removes the temporary file and leaves the target alone.
    void abandon();

private:
    // Gives a file without a name its temporary name; false when it cannot have one.
    bool give_name();

    std::filesystem::path target_;
    std::string temp_;  // the temporary file's path; empty while the file has no name
    int fd_ = -1;
    std::size_t written_ = 0;
    std::size_t flush_started_ = 0;  // the bytes before this have had their flush started
    bool synced_ = false;  // flushed (and, with a name, closed) by commit_new, waiting for a free name
};

// What a sweep of temporary files did.
struct SweepResult {
    int removed = 0;  // temporary files removed
    int failed = 0;   // temporary files that could not be removed
};

// Removes the temporary files of `target` (temporary_prefix and six letters or digits, in
// its folder) last changed more than `min_age_seconds` ago, so that a write under way is
// never touched. Nothing else is touched: no other name, no folder, no link.
SweepResult sweep_temporaries_of(const std::filesystem::path& target, double min_age_seconds = 60.0);

// Replaces the content of `target` with the concatenation of `pieces`, atomically: the
// bytes go to a fresh temporary file in the same folder, which is flushed to disk and
// renamed over `target`; then the folder itself is flushed. The folder is created when
// missing. A crash at any moment leaves either the old content or the new one. On any
// failure the temporary file is removed, `target` is left as it was, and the result is
// false.
bool write_file_atomically(const std::filesystem::path& target,
                           std::initializer_list<std::string_view> pieces);

inline bool write_file_atomically(const std::filesystem::path& target, std::string_view bytes) {
    return write_file_atomically(target, {bytes});
}

// The whole content of a regular file; nothing when the path is missing, is not a regular
// file (a folder, a pipe, a device), cannot be opened or read, or holds more than
// `max_bytes` (then no more than that is ever read). Never blocks on a pipe.
std::optional<std::string> read_whole_file(const std::filesystem::path& file,
                                           std::size_t max_bytes = static_cast<std::size_t>(-1));

// The prefix of the temporary files PendingFile makes for `target`: "." + its name +
// ".tmp-"; six letters or digits follow.
std::string temporary_prefix(const std::filesystem::path& target);

// The whole content of a large file, held in memory of its own that is taken in large pages
// where the system offers them and filled before the read, which for a file of many
// megabytes is several times quicker than growing a string page by page. Move only.
class LargeFileBytes {
public:
    LargeFileBytes() = default;
    ~LargeFileBytes();
    LargeFileBytes(LargeFileBytes&& other) noexcept;
    LargeFileBytes& operator=(LargeFileBytes&& other) noexcept;
    LargeFileBytes(const LargeFileBytes&) = delete;
    LargeFileBytes& operator=(const LargeFileBytes&) = delete;

    std::string_view view() const { return {data_, size_}; }

private:
    friend std::optional<LargeFileBytes> read_large_file(const std::filesystem::path& file);
    bool reserve(std::size_t capacity);
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;  // bytes mapped at data_
};

// What read_whole_file gives, as LargeFileBytes.
std::optional<LargeFileBytes> read_large_file(const std::filesystem::path& file);

// Removes `file` when it exists (a file, not a folder) and flushes its folder. True when
// no such file is there afterwards.
bool remove_file(const std::filesystem::path& file);

}  // namespace zirk
