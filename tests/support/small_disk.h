#pragma once
// A real file system that runs out of room, or that refuses every change, for the tests of
// what a failed write does: a small tmpfs mounted over a fresh folder, or that folder
// mounted again read-only. The mounts live in a mount namespace of the test process's own,
// so they vanish with it even when a test crashes, and nothing outside the process sees
// them. Where the system does not allow a test to mount (no privileges), available() is
// false and the caller skips, leaving the tests that cut writes off with RLIMIT_FSIZE.
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace zirk::testing {

// Moves the calling thread (and every thread it starts afterwards) into a mount namespace
// of its own whose mounts do not reach the rest of the system. Done once per process.
inline bool private_mounts() {
    static const bool ok = [] {
        if (::unshare(CLONE_NEWNS) != 0) return false;
        return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return ok;
}

// A fresh folder with a file system of its own mounted over it.
class MountedFolder {
public:
    // A tmpfs of `bytes` (rounded up to whole pages by the system).
    static MountedFolder small_disk(std::size_t bytes) {
        MountedFolder f;
        if (f.base_.empty() || !private_mounts()) return f;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
        if (::mount("zirk-test", f.path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
            f.mounted_ = 1;
        }
        return f;
    }

    // A folder whose content the test fills first, then turns read-only with freeze().
    static MountedFolder freezable() {
        MountedFolder f;
        if (f.base_.empty() || !private_mounts()) return f;
        if (::mount(f.path_.c_str(), f.path_.c_str(), nullptr, MS_BIND, nullptr) == 0) f.mounted_ = 1;
        return f;
    }

    MountedFolder(MountedFolder&& o) noexcept : base_(std::move(o.base_)), path_(std::move(o.path_)), mounted_(o.mounted_) {
        o.base_.clear();
        o.mounted_ = 0;
    }
    MountedFolder& operator=(MountedFolder&&) = delete;
    MountedFolder(const MountedFolder&) = delete;
    MountedFolder& operator=(const MountedFolder&) = delete;

    ~MountedFolder() {
        for (; mounted_ > 0; --mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!base_.empty()) std::filesystem::remove_all(base_, ec);
    }

    bool available() const { return mounted_ > 0; }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // From now on every change inside the folder fails (EROFS), also for root.
    bool freeze() {
        if (::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return false;
        return true;
    }

    // Bytes still free on the folder's file system.
    std::size_t free_bytes() const {
        struct statvfs st {};
        if (::statvfs(path_.c_str(), &st) != 0) return 0;
        return static_cast<std::size_t>(st.f_bavail) * st.f_frsize;
    }

    // Fills the file system up with a file of its own, until fewer than `leave` bytes are
    // free. Returns the filler's path, to be removed when room is wanted again.
    std::filesystem::path fill(std::size_t leave) const {
        const std::filesystem::path filler = path_ / "filler.bin";
        std::ofstream out(filler, std::ios::binary | std::ios::app);
        const std::string block(1024, 'f');
        while (free_bytes() >= leave + block.size() && out.write(block.data(), block.size())) out.flush();
        const std::string byte(1, 'f');
        while (free_bytes() >= leave && out.write(byte.data(), 1)) out.flush();
        return filler;
    }

    // The names in the folder, sorted, as TempFolder::names gives them.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    MountedFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zirk-mount-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) == nullptr) return;
        base_ = buffer.data();
        path_ = base_ / "data";
        std::error_code ec;
        std::filesystem::create_directory(path_, ec);
        if (ec) base_.clear();
    }

    std::filesystem::path base_;
    std::filesystem::path path_;
    int mounted_ = 0;
};

}  // namespace zirk::testing

namespace zirk::testing {

// A small tmpfs mounted over an existing folder (hiding what it held) for as long as the
// object lives, or the folder mounted again read-only (freeze). For the tests of the screens,
// whose data folder the controller fixture makes.
class OverMount {
public:
    OverMount(std::filesystem::path folder, std::size_t small_disk_bytes) : folder_(std::move(folder)) {
        if (!private_mounts()) return;
        const std::string options = "size=" + std::to_string(small_disk_bytes) + ",mode=0755";
        if (::mount("zirk-test", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) mounts_ = 1;
    }
    ~OverMount() {
        for (; mounts_ > 0; --mounts_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    OverMount(const OverMount&) = delete;
    OverMount& operator=(const OverMount&) = delete;

    bool available() const { return mounts_ > 0; }

    // Every change inside the folder fails from now on (until the object goes).
    bool freeze() {
        if (::mount(folder_.c_str(), folder_.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        ++mounts_;
        return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    // Fills the disk up to its last byte with a file of its own; returns its path.
    std::filesystem::path fill() const {
        const std::filesystem::path filler = folder_ / "filler.bin";
        std::ofstream out(filler, std::ios::binary | std::ios::app);
        const std::string block(512, 'f');
        while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
        }
        out.clear();
        while (out.write("f", 1) && out.flush()) {
        }
        return filler;
    }

private:
    std::filesystem::path folder_;
    int mounts_ = 0;
};

}  // namespace zirk::testing
