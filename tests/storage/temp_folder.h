#pragma once
// A fresh folder under the system's temporary folder, removed with everything in it when
// the test ends.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace zirk::testing {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zirk-storage-XXXXXX").string();
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (::mkdtemp(buffer.data()) != nullptr) path_ = buffer.data();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names in the folder, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(path_, ec)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path path_;
};

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Puts at `file` a file that cannot be opened: mode 000, or, for a superuser, whom no mode
// stops, a link to itself. Its bytes are gone; what matters is that nothing takes it for
// a missing or a damaged file.
inline void make_unopenable(const std::filesystem::path& file) {
    std::error_code ec;
    if (::geteuid() != 0) {
        if (!std::filesystem::exists(file, ec)) write_bytes(file, "[]");
        std::filesystem::permissions(file, std::filesystem::perms::none, ec);
        return;
    }
    std::filesystem::remove(file, ec);
    std::filesystem::create_symlink(file.filename(), file, ec);
}

// Puts at `file` one that opens as a regular file but fails every read: a link to the
// memory of the process that reads it, of which the first page is never mapped.
inline void make_unreadable(const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::filesystem::create_symlink("/proc/self/mem", file, ec);
}

inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zirk::testing
