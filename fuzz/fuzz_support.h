#pragma once
// Shared by the fuzz targets: one scratch data folder per process, emptied before every
// input and removed at exit, and a check that stops the run on a broken promise.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace zirk::fuzz {

// The folder's name is kept in plain storage so that the clean-up at exit never touches a
// destroyed object.
inline char g_scratch_folder[4096];

inline const std::filesystem::path& scratch_folder() {
    static const std::filesystem::path folder = [] {
        const std::string name =
            (std::filesystem::temp_directory_path() / ("zirk-fuzz-" + std::to_string(::getpid()))).string();
        if (name.size() >= sizeof g_scratch_folder) std::abort();
        std::copy(name.begin(), name.end(), g_scratch_folder);
        std::filesystem::create_directories(name);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(g_scratch_folder, ec);
        });
        return std::filesystem::path(name);
    }();
    return folder;
}

// The scratch folder, emptied.
inline const std::filesystem::path& fresh_folder() {
    const auto& folder = scratch_folder();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::filesystem::remove_all(entry.path(), ec);
    }
    return folder;
}

inline void put_file(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (f == nullptr) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
}

inline void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace zirk::fuzz
