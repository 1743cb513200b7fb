#pragma once
// Archives as a crash, a full disk, a hand edit or years of play leave them, for the tables
// that try each through every use of the archive: bytes that are not UTF-8, a lone
// surrogate escape, an entry nested too deep, an entry of the wrong shape, a file cut off,
// a file that is no list, one that cannot be opened, 2 GB of a sparse file (inside an entry,
// after the list, alone) and a million entries. Each case says what its file holds, from which
// the table tells what every view and command must say of it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "core/record.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "storage/temp_folder.h"
#include "support/hostile_files.h"

namespace zirk::testing {

struct DamagedArchive {
    enum class Reads {
        list,        // an array from "[" to "]"
        cut_off,     // ends before its "]"
        not_a_list,  // holds no array at its top
        unopenable,  // cannot be opened
    };
    std::string what;
    std::function<void(const std::filesystem::path& file)> make;  // puts the archive at `file`
    Reads reads = Reads::list;
    std::size_t games = 0;   // its completed games that read
    std::size_t unread = 0;  // its entries passed over
    bool large = false;      // too large to be read whole by a test
};

inline void PrintTo(const DamagedArchive& c, std::ostream* out) { *out << c.what; }

// A completed game as the app archives it, inside an archive (from its "{"), unique by
// `created_at`.
inline std::string damaged_archive_game(const std::string& created_at, const std::string& completed_at = "2024-05-01T21:00:00") {
    const json game{{"app_data_id", APP_DATA_ID},
                    {"status", "completed"},
                    {"mode", "zirk"},
                    {"created_at", created_at},
                    {"completed_at", completed_at},
                    {"players", json::array({{{"name", "Иван"}, {"balance", 100}}, {{"name", "Пётр"}, {"balance", -100}}})},
                    {"settlement", json::array({{{"from", "Пётр"}, {"to", "Иван"}, {"amount", 100}}})}};
    const std::string alone = to_file_text(json::array({game}));  // "[\n  {...}\n]"
    return alone.substr(4, alone.size() - 6);
}

// `before`, then a hole of `hole` zero bytes that takes no disk, then `after`.
inline void write_sparse(const std::filesystem::path& file, const std::string& before, std::uintmax_t hole,
                         const std::string& after) {
    write_bytes(file, before);
    std::filesystem::resize_file(file, before.size() + hole);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    out << after;
}

// The bytes of the disk a file takes (its holes take none).
inline std::uintmax_t disk_bytes(const std::filesystem::path& file) {
    struct stat st {};
    return ::stat(file.c_str(), &st) == 0 ? static_cast<std::uintmax_t>(st.st_blocks) * 512 : 0;
}

// The entries of the largest archive: a million, or a tenth of that in the sanitizer build,
// where every line runs many times slower (what it checks there is every read and write).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr int MANY_ENTRIES = 100000;
#else
inline constexpr int MANY_ENTRIES = 1000000;
#endif

inline std::vector<DamagedArchive> damaged_archives() {
    using Reads = DamagedArchive::Reads;
    const std::string first = damaged_archive_game("2024-05-01T20:00:00");
    const std::string second = damaged_archive_game("2024-04-01T20:00:00");
    const std::string open_list = "[\n  " + first + ",\n  ";
    const auto text = [](std::string bytes) {
        return [bytes = std::move(bytes)](const std::filesystem::path& file) { write_bytes(file, bytes); };
    };
    constexpr std::uintmax_t TWO_GB = std::uintmax_t{2} << 30;
    std::vector<DamagedArchive> cases = {
        {"not UTF-8 in a name", text(open_list + "{\"status\": \"completed\", \"players\": [{\"name\": \"\xff\"}]}\n]"),
         Reads::list, 2, 0},
        {"a lone surrogate", text(open_list + R"({"status": "completed", "players": [{"name": "\ud800"}]})" "\n]"),
         Reads::list, 2, 0},
        {"an entry nested too deep", text(open_list + std::string(1000, '[') + std::string(1000, ']') + "\n]"),
         Reads::list, 1, 1},
        {"an entry of the wrong shape", text(open_list + "\"x\"\n]"), Reads::list, 1, 1},
        {"cut off", text(open_list + "{\"status\": \"compl"), Reads::cut_off, 1, 0},
        {"not a list", text(first), Reads::not_a_list, 0, 0},
        {"a file that cannot be opened", [](const std::filesystem::path& file) { make_unopenable(file); },
         Reads::unopenable, 0, 0},
        {"an entry of 2 GB, sparse",
         [=](const std::filesystem::path& file) { write_sparse(file, open_list + "{\"log\": \"", TWO_GB, "\"},\n  " + second + "\n]"); },
         Reads::list, 2, 1, true},
        {"2 GB after the list, sparse",
         [=](const std::filesystem::path& file) { write_sparse(file, "[\n  " + first + "\n]\n", TWO_GB, ""); },
         Reads::list, 1, 0, true},
        {"2 GB that are no list, sparse", [=](const std::filesystem::path& file) { write_sparse(file, "", TWO_GB, ""); },
         Reads::not_a_list, 0, 0, true},
        {MANY_ENTRIES == 1000000 ? "a million entries" : "a hundred thousand entries",
         [](const std::filesystem::path& file) {
             std::ofstream out(file, std::ios::binary | std::ios::trunc);
             out << "[";
             for (int i = 0; i < MANY_ENTRIES; ++i) out << (i ? ",\n" : "\n") << R"({"status":"completed","created_at":")" << i << "\"}";
             out << "\n]";
         },
         Reads::list, MANY_ENTRIES, 0, true},
    };
    return cases;
}

// What saving a copy of it says (the command line and the settings screen alike).
inline std::string copy_saved_message(const DamagedArchive& c) {
    if (c.reads == DamagedArchive::Reads::unopenable) return HISTORY_UNREADABLE_MESSAGE;
    if (c.reads == DamagedArchive::Reads::not_a_list || c.games == 0) return "История игр пуста — сохранять нечего.";
    std::string text = "Копия истории сохранена. Игр: " + std::to_string(c.games) + ".";
    if (c.unread > 0) text += " Не удалось прочитать игр: " + std::to_string(c.unread) + ".";
    return text;
}

// Whether a rewrite (a restore, a completion) sets it aside first.
inline bool set_aside_by_rewrite(const DamagedArchive& c) {
    return c.reads == DamagedArchive::Reads::cut_off || c.reads == DamagedArchive::Reads::not_a_list;
}

// What restoring one new game into it says; `aside` is the name it was set aside under.
inline std::string one_game_restored_message(const DamagedArchive& c, const std::string& aside) {
    if (c.reads == DamagedArchive::Reads::unopenable) return HISTORY_UNREADABLE_MESSAGE;
    if (set_aside_by_rewrite(c)) return "Восстановлено игр: 1. " + set_aside_message(aside);
    return "Восстановлено игр: 1.";
}

// The one file of `dir` set aside as a damaged archive, or "".
inline std::string set_aside_archive(const std::filesystem::path& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(UNREADABLE_HISTORY_PREFIX, 0) == 0) return name;
    }
    return {};
}

}  // namespace zirk::testing
