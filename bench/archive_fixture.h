#pragma once
// The archive the storage benchmarks work on: copies of the largest record the app writes,
// and the scratch folder their files go to.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/record.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

namespace zirk::bench {

// A fresh folder under the system's temporary folder, on a real file system (every atomic
// write includes its fsync), removed at exit. Its name is kept in plain storage so that
// the clean-up at exit never touches a destroyed object.
inline const std::filesystem::path& scratch_folder() {
    static char name[4096];
    static const std::filesystem::path folder = [] {
        const std::string pattern = (std::filesystem::temp_directory_path() / "zirk-bench-XXXXXX").string();
        if (pattern.size() >= sizeof name) std::abort();
        std::copy(pattern.begin(), pattern.end(), name);
        if (::mkdtemp(name) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(name, ec);
        });
        return std::filesystem::path(name);
    }();
    return folder;
}

inline json snapshot(int turn) {
    static const char* names[] = {"Иван", "Пётр", "Анна", "Сергей", "Ёлкин"};
    json players = json::array();
    for (int k = 0; k < 5; ++k) players.push_back({{"name", names[k]}, {"balance", (k - turn % 5) * 150}});
    return {{"players", players}, {"bank", 0}, {"current_index", turn % 5}, {"direction", turn % 3 ? 1 : -1}};
}

// The largest record the app writes: five players, a full log of twenty entries each with
// its snapshot, four coloured balls and the settlement fields.
inline json full_record() {
    json record = {{"version", 4},
                   {"app_data_id", APP_DATA_ID},
                   {"mode", "kolhoz"},
                   {"ball_cost", 100},
                   {"zirk_cost", 200},
                   {"bank", 0},
                   {"current_index", 2},
                   {"direction", 1},
                   {"created_at", "2024-05-01T21:00:00"},
                   {"completed_at", "2024-05-01T23:40:00"},
                   {"status", "completed"},
                   {"table_cost", 1800},
                   {"payments", json::array({1800, 0, 0, 0, 0})}};
    record["players"] = snapshot(7)["players"];
    record["color_balls"] = json::array({{{"name", "Красный"}, {"hex", "#d43d38"}, {"cost", 150}},
                                         {{"name", "Синий"}, {"hex", "#2a6fdb"}, {"cost", 200}},
                                         {{"name", "Жёлтый"}, {"hex", "#e6c229"}, {"cost", 250}},
                                         {{"name", "Зелёный"}, {"hex", "#11c979"}, {"cost", 300}}});
    json log = json::array();
    for (int i = 0; i < 20; ++i) {
        log.push_back({{"type", "color"},
                       {"timestamp", 1714589400.125 + i * 37.5},
                       {"time_text", "21:30:00"},
                       {"text", "Сергей: Красный +150 ₽ (с Анна)"},
                       {"before", snapshot(i)}});
    }
    record["history"] = log;
    record["settlement"] = json::array({{{"from", "Пётр"}, {"to", "Иван"}, {"amount", 460}},
                                        {{"from", "Анна"}, {"to", "Сергей"}, {"amount", 120}}});
    return record;
}

// A start time of its own for the n-th game: the archive takes each game once, by its start
// and its players.
inline std::string nth_start(long n) {
    return "2024-05-01T21:" + std::to_string(10 + n / 60 % 50) + ":" + std::to_string(10 + n % 60 / 2) + "." +
           std::to_string(n);
}

// The text of an archive of `games` copies of the full record, exactly as the app writes it,
// begun a day before every game the benchmarks complete.
inline std::string archive_text(int games) {
    json archived = full_record();
    archived["created_at"] = "2024-04-30T21:00:00";
    const std::string alone = to_file_text(json::array({archived}));
    const std::string entry = alone.substr(2, alone.size() - 4);
    std::string text = "[\n";
    text.reserve(static_cast<std::size_t>(games) * (entry.size() + 2) + 4);
    for (int i = 0; i < games; ++i) {
        if (i > 0) text += ",\n";
        text += entry;
    }
    text += "\n]";
    return text;
}

}  // namespace zirk::bench
