// The cost of the data files: saving the active game after every action, and appending to
// and reading an archive of many games. Files go to a fresh folder under the system's
// temporary folder, on a real file system, so every atomic write includes its fsync.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

#include "archive_fixture.h"
#include "core/record.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

#include "archive_fixture.h"

namespace fs = std::filesystem;
using namespace zirk;

namespace {

using bench::archive_text;
using bench::full_record;

const fs::path& bench_folder() { return bench::scratch_folder(); }

void put_plain(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string get_plain(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// ---- Saving the active game ----

void BM_SaveFullRecord(benchmark::State& state) {
    json record = full_record();
    for (auto _ : state) {
        if (!save_state(bench_folder(), record)) state.SkipWithError("save failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(to_file_text(record).size()));
}
BENCHMARK(BM_SaveFullRecord)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

void BM_WritePreparedRecordBytes(benchmark::State& state) {
    json record = full_record();
    record["app_data_id"] = APP_DATA_ID;
    const std::string bytes = to_file_text(record);
    const fs::path file = bench_folder() / SAVE_PATH;
    for (auto _ : state) {
        if (!write_file_atomically(file, bytes)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_WritePreparedRecordBytes)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime();

// Serialising alone, to see what share of a save it is.
void BM_SerialiseFullRecord(benchmark::State& state) {
    const json record = full_record();
    for (auto _ : state) benchmark::DoNotOptimize(to_file_text(record));
}
BENCHMARK(BM_SerialiseFullRecord)->Unit(benchmark::kMicrosecond);

// ---- The archive ----

void set_per_game(benchmark::State& state, int games) {
    state.SetComplexityN(games);
    state.counters["per_game"] =
        benchmark::Counter(games, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One completion on an archive of `games` games. The archive grows by one game per
// append and is put back (with a synced write, outside the timing, so that no write-back
// of it is left pending) once it has grown by a tenth.
void BM_AppendToArchive(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const fs::path archive = bench_folder() / HISTORY_PATH;
    const std::string pristine = archive_text(games);
    if (!write_file_atomically(archive, pristine)) state.SkipWithError("setup failed");
    const json record = full_record();
    int appended = 0;
    for (auto _ : state) {
        if (appended >= std::max(1, games / 10)) {
            state.PauseTiming();
            if (!write_file_atomically(archive, pristine)) state.SkipWithError("setup failed");
            appended = 0;
            state.ResumeTiming();
        }
        json game = record;
        static long started = 0;
        game["created_at"] = bench::nth_start(started++);
        if (!append_history(bench_folder(), game, "2024-05-01T23:40:00")) state.SkipWithError("append failed");
        ++appended;
    }
    set_per_game(state, games);
}
BENCHMARK(BM_AppendToArchive)
    ->RangeMultiplier(10)
    ->Range(10, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN)
    ->UseRealTime();

// What the completed-games screen pays each time it opens.
void BM_LoadArchive(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    put_plain(bench_folder() / HISTORY_PATH, archive_text(games));
    for (auto _ : state) {
        const json archive = load_completed_history(bench_folder());
        if (archive.size() != static_cast<std::size_t>(games)) state.SkipWithError("wrong archive size");
    }
    set_per_game(state, games);
}
BENCHMARK(BM_LoadArchive)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The floor an append is measured against: reading the archive's bytes and writing the
// same bytes back with plain stream calls (no parsing, no fsync).
void BM_PlainReadAndWriteArchiveBytes(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    const fs::path file = bench_folder() / "plain.json";
    put_plain(file, archive_text(games));
    for (auto _ : state) {
        const std::string bytes = get_plain(file);
        put_plain(file, bytes);
    }
    set_per_game(state, games);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(file)));
}
BENCHMARK(BM_PlainReadAndWriteArchiveBytes)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parts of an append at 1 000 games: checking the archive text, and the atomic write
// of that many bytes (most of it the fsync).
void BM_ScanArchiveText(benchmark::State& state) {
    const std::string text = archive_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!scan_json_array(text).is_array) state.SkipWithError("scan refused the archive");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanArchiveText)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AtomicWriteArchiveBytes(benchmark::State& state) {
    const std::string text = archive_text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (!write_file_atomically(bench_folder() / "atomic.json", text)) state.SkipWithError("write failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_AtomicWriteArchiveBytes)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
