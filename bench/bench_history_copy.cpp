// Restoring a copy of the archive: ten thousand games of a copy restored into an archive
// of ten thousand others, against the floor of reading the resulting archive's bytes and
// writing them to a file with an fsync. The two are timed in turns on the same folder, so
// that a busy moment of the machine or the disk weighs on both. Goal: at most 1.5 times
// the floor (the "ratio" counter, a ratio of medians).
//
// Files go to a fresh folder under the system's temporary folder, on a real file system.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <optional>

#include "core/record.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/history_copy.h"
#include "storage/json_text.h"
#include "archive_fixture.h"
#include "timing.h"

namespace fs = std::filesystem;
using namespace zirk;

namespace {

using zirk::bench::median;

const fs::path& bench_folder() { return bench::scratch_folder(); }

// A local time `minutes` after the start of 2024, in months of 28 days: distinct and in
// order for the few months an archive of the benchmark spans.
std::string stamp(int minutes) {
    const int day = minutes / (24 * 60);
    const int hour = minutes / 60 % 24;
    const int minute = minutes % 60;
    char text[32];
    std::snprintf(text, sizeof text, "2024-%02d-%02dT%02d:%02d:00", 1 + day / 28 % 12, 1 + day % 28, hour, minute);
    return text;
}

// The largest record the app archives, completed `minutes` after the start of 2024.
json full_game(int minutes) {
    json record = bench::full_record();
    record["created_at"] = stamp(minutes - 160);
    record["completed_at"] = stamp(minutes);
    return record;
}

// An archive of `games` games, newest first, as the app writes it; `offset` shifts every
// completion time so that two archives interleave without sharing a game.
std::string archive_text(int games, int offset) {
    json all = json::array();
    for (int i = games - 1; i >= 0; --i) all.push_back(full_game(i * 20 + offset));
    return to_file_text(all);
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The floor: the bytes read from a file and written to another with plain calls and one
// fsync (no temporary file, no rename, no parsing).
bool plain_read_write_fsync(const fs::path& from, const fs::path& to) {
    const std::optional<std::string> bytes = read_whole_file(from);
    if (!bytes) return false;
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const char* p = bytes->data();
    std::size_t left = bytes->size();
    bool ok = true;
    while (ok && left > 0) {
        const ssize_t n = ::write(fd, p, left);
        ok = n > 0;
        if (ok) {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

void BM_RestoreCopyIntoArchive(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const fs::path dir = bench_folder();
    const fs::path copy = dir / "copy.json";
    const std::string pristine = archive_text(games, 0);
    if (!write_file_atomically(copy, archive_text(games, 10))) state.SkipWithError("setup failed");
    std::vector<double> restores, floors;
    for (auto _ : state) {
        // Put the archive back as it was, synced, so that no write-back of it is pending.
        if (!write_file_atomically(dir / HISTORY_PATH, pristine)) state.SkipWithError("setup failed");

        auto start = std::chrono::steady_clock::now();
        const HistoryRestored r = restore_history_copy(dir, copy);
        const double restore = ms_since(start);
        if (r.outcome != HistoryRestored::Outcome::Restored || r.added != static_cast<std::size_t>(games)) {
            state.SkipWithError("the copy was not restored");
            break;
        }
        state.SetIterationTime(restore / 1000.0);
        restores.push_back(restore);

        start = std::chrono::steady_clock::now();
        if (!plain_read_write_fsync(dir / HISTORY_PATH, dir / "floor.json")) state.SkipWithError("floor failed");
        floors.push_back(ms_since(start));
    }
    std::error_code ec;
    state.counters["archive_MB"] = static_cast<double>(fs::file_size(dir / HISTORY_PATH, ec)) / 1e6;
    state.counters["restore_ms"] = median(restores);
    state.counters["floor_ms"] = median(floors);
    state.counters["ratio"] = median(floors) > 0 ? median(restores) / median(floors) : 0.0;
}
BENCHMARK(BM_RestoreCopyIntoArchive)->Arg(10000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// Saving a copy of the same archive, against the same floor of its bytes.
void BM_SaveCopyOfArchive(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const fs::path dir = bench_folder();
    if (!write_file_atomically(dir / HISTORY_PATH, archive_text(games, 0))) state.SkipWithError("setup failed");
    std::vector<double> saves, floors;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const HistoryCopySaved r = save_history_copy(dir, dir / "saved.json");
        const double save = ms_since(start);
        if (r.outcome != HistoryCopySaved::Outcome::Written) {
            state.SkipWithError("the copy was not saved");
            break;
        }
        state.SetIterationTime(save / 1000.0);
        saves.push_back(save);
        start = std::chrono::steady_clock::now();
        if (!plain_read_write_fsync(dir / HISTORY_PATH, dir / "floor.json")) state.SkipWithError("floor failed");
        floors.push_back(ms_since(start));
    }
    state.counters["save_ms"] = median(saves);
    state.counters["floor_ms"] = median(floors);
    state.counters["ratio"] = median(floors) > 0 ? median(saves) / median(floors) : 0.0;
}
BENCHMARK(BM_SaveCopyOfArchive)->Arg(10000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
