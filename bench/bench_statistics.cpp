// Opening the players' statistics at 10, 100, 1 000 and 10 000 archived games: the press of
// "СТАТИСТИКА ИГРОКОВ" on the completed-games screen until the view it opens has been laid
// out and painted, against the archive's validating scan of the same file (read whole from
// disk and checked to be the JSON array the app accepts, without building any value), timed
// in turns. Target: at 10 000 games the press takes at most 1.5 times the scan (ratio of the
// medians). And the view opened over ten games of twelve players, which makes its first twelve
// panels at once (BM_OpenStatisticsTwelvePanels). Offscreen, over fake platform services and a
// temporary data folder.
//
// The chart of running totals at the top of the view, at 10 000 games: its data for the three
// modes worked out from the archive's summaries and its picture painted, against the opening
// of the whole view in the same turns. Target: at most a tenth of the opening.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>
#include <utility>

#include "archive_fixture.h"
#include "core/totals_chart.h"
#include "platform/fakes.h"
#include "shell/main_controller.h"
#include "storage/archive_games.h"
#include "storage/atomic_file.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "timing.h"
#include "ui/line_chart.h"
#include "window_stage.h"
#include "widget_bench_main.h"

namespace {

using zirk::bench::ArchiveFolder;
using zirk::bench::median;
using zirk::bench::time_ms;

constexpr double TARGET = 1.5;

// An archive of `games` records like the largest the app writes, whose five players are
// taken in turn from `names` names, so that it has that many players (at least five).
std::string archive_of_many_players(int games, int names) {
    static const char* first[] = {"Иван", "Пётр", "Анна", "Сергей", "Ёлкин", "Мария", "Олег",
                                  "Дарья", "Фёдор", "Юлия", "Глеб", "Вера", "Савва", "Ника"};
    zirk::json archive = zirk::json::array();
    for (int g = 0; g < games; ++g) {
        zirk::json record = zirk::bench::full_record();
        for (int k = 0; k < 5; ++k) {
            const int n = (g * 5 + k) % names;
            std::string name = first[n % 14];
            if (n >= 14) name += " " + std::to_string(n / 14);
            record["players"][static_cast<std::size_t>(k)]["name"] = name;
        }
        archive.push_back(std::move(record));
    }
    return zirk::to_file_text(archive);
}

// A data folder holding an archive of `games` copies of the largest record the app writes,
// or of such records of twelve players in turn.
std::string full_archive_text(int games) { return zirk::bench::archive_text(games); }
std::string twelve_player_archive_text(int games) { return archive_of_many_players(games, 12); }
zirk::bench::ArchiveFolder& folder_of(int games) { return zirk::bench::archive_folder(games, full_archive_text); }

struct Stage : public zirk::bench::WindowStage {
    using WindowStage::WindowStage;
    QAbstractButton* entry() const {
        for (QAbstractButton* b : controller->findChildren<QAbstractButton*>(QStringLiteral("HistoryStatistics"))) {
            if (b->isVisible()) return b;
        }
        return nullptr;
    }
    // One timed opening: the completed-games screen as the user has it before the press (not
    // timed), then the press of "СТАТИСТИКА ИГРОКОВ" until the view it opens has settled and
    // been painted. Nothing when the press could not be made (the run is then marked).
    std::optional<double> open_statistics(benchmark::State& state) {
        state.PauseTiming();
        controller->_show_completed_history();
        settle_fully();
        QAbstractButton* button = entry();
        state.ResumeTiming();
        if (button == nullptr) {
            state.SkipWithError("no entry button");
            return std::nullopt;
        }
        const double open_ms = time_ms([&] {
            button->click();
            settle_fully();
        });
        if (controller->current_view() != QLatin1String("statistics")) state.SkipWithError("view not opened");
        return open_ms;
    }
};

// Marks whether the run met its target, and says so beside its figures.
void mark_target(benchmark::State& state, bool met, const char* what, double target, const char* unit) {
    state.counters["target_met"] = met ? 1 : 0;
    char label[96];
    std::snprintf(label, sizeof label, "%s %s %g%s", what, met ? "within" : "OVER", target, unit);
    state.SetLabel(label);
}

void BM_OpenStatisticsAgainstScan(benchmark::State& state) {
    ArchiveFolder& folder = folder_of(static_cast<int>(state.range(0)));
    Stage stage(folder.dir.path());
    std::vector<double> opens, scans;
    for (auto _ : state) {
        // The completed-games screen, as the user has it before the press (not timed).
        const std::optional<double> opened = stage.open_statistics(state);
        if (!opened) break;
        const double open_ms = *opened;
        const double scan_ms = time_ms([&] {
            const std::optional<std::string> text = zirk::read_whole_file(folder.path() / zirk::HISTORY_PATH);
            const zirk::JsonArrayShape shape = zirk::scan_json_array(text ? *text : std::string());
            if (!shape.is_array) state.SkipWithError("scan refused the archive");
            benchmark::DoNotOptimize(shape);
        });
        opens.push_back(open_ms);
        scans.push_back(scan_ms);
        state.SetIterationTime(open_ms / 1e3);
    }
    const double ratio = median(opens) / std::max(1e-9, median(scans));
    state.counters["open_ms"] = median(opens);
    state.counters["scan_ms"] = median(scans);
    state.counters["ratio"] = ratio;
    state.counters["archive_MB"] = static_cast<double>(folder.bytes) / 1e6;
    state.counters["panels"] = static_cast<double>(
        stage.controller->findChildren<QWidget*>(QStringLiteral("StatisticsPanel")).size());
    if (state.range(0) >= 10000) mark_target(state, ratio <= TARGET, "open", TARGET, "x the scan");
}
// The first panels at once: ten games of twelve players make the twelve panels the view
// opens with. Target: the press is painted within 15 ms; for scale, a repaint of the same
// view (the floor of any frame) is timed beside it.
constexpr double TWELVE_PANELS_TARGET_MS = 15.0;

void BM_OpenStatisticsTwelvePanels(benchmark::State& state) {
    ArchiveFolder& folder = zirk::bench::archive_folder(10, twelve_player_archive_text);
    Stage stage(folder.dir.path());
    std::vector<double> opens, repaints;
    for (auto _ : state) {
        const std::optional<double> opened = stage.open_statistics(state);
        if (!opened) break;
        const double open_ms = *opened;
        repaints.push_back(time_ms([&] { stage.controller->repaint(); }));
        opens.push_back(open_ms);
        state.SetIterationTime(open_ms / 1e3);
    }
    const double open = median(opens);
    state.counters["open_ms"] = open;
    state.counters["repaint_ms"] = median(repaints);
    state.counters["panels"] = static_cast<double>(
        stage.controller->findChildren<QWidget*>(QStringLiteral("StatisticsPanel")).size());
    state.counters["open_per_repaint"] = open / std::max(1e-9, median(repaints));
    mark_target(state, open <= TWELVE_PANELS_TARGET_MS, "open", TWELVE_PANELS_TARGET_MS, " ms");
}
BENCHMARK(BM_OpenStatisticsTwelvePanels)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenStatisticsAgainstScan)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenStatisticsAgainstScan)->Arg(10000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChartWithinTheOpening(benchmark::State& state) {
    constexpr double CHART_SHARE = 0.1;
    ArchiveFolder& folder = folder_of(static_cast<int>(state.range(0)));
    Stage stage(folder.dir.path());
    // What the view has read when it comes to its chart (not timed).
    const zirk::ArchivedSummaries archive = zirk::load_archived_summaries(folder.path());
    std::vector<zirk::Statistics> stats;
    for (zirk::StatsMode mode : {zirk::StatsMode::All, zirk::StatsMode::Zirk, zirk::StatsMode::Kolhoz}) {
        stats.push_back(zirk::player_statistics(archive.games, mode));
    }
    std::vector<double> opens, charts;
    for (auto _ : state) {
        const std::optional<double> opened = stage.open_statistics(state);
        if (!opened) break;
        const double open_ms = *opened;
        auto* chart = stage.controller->findChild<zirk::ui::LineChart*>(QStringLiteral("StatisticsChart"));
        if (chart == nullptr) {
            state.SkipWithError("the view shows no chart");
            break;
        }
        const double chart_ms = time_ms([&] {
            for (const zirk::Statistics& s : stats) {
                benchmark::DoNotOptimize(zirk::totals_chart(archive.games, s));
            }
            benchmark::DoNotOptimize(chart->grab());
        });
        opens.push_back(open_ms);
        charts.push_back(chart_ms);
        state.SetIterationTime(chart_ms / 1e3);
    }
    const double share = median(charts) / std::max(1e-9, median(opens));
    state.counters["chart_ms"] = median(charts);
    state.counters["open_ms"] = median(opens);
    state.counters["share"] = share;
    mark_target(state, share <= CHART_SHARE, "chart", CHART_SHARE * 100, "% of the opening");
}
BENCHMARK(BM_ChartWithinTheOpening)->Arg(10000)->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
