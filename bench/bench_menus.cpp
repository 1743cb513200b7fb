// The screens outside a game:
//  - opening the completed-games screen with 10, 100, 1 000 and 10 000 archived games,
//    against reading and parsing the archive alone (goal: linear, at most 1.5x the parse);
//    0 games gives the cost of the view itself (scaffold, header, the window's repaint);
//  - rebuilding the home view after a size change, against repainting it unchanged
//    (goal: at most 2x).
// Offscreen, over fake platform services and a temporary data folder.
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFont>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>
#include <utility>
#include <vector>

#include "../tools/screenshots/sample_games.h"
#include "platform/fakes.h"
#include "shell/main_controller.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "widget_bench_main.h"
#include "window_stage.h"

namespace {

using zirk::bench::ArchiveFolder;
using zirk::json;

// An archive of `games` completed games, each with its full action log.
std::string menu_archive_text(int games) {
    static const std::vector<std::vector<std::string>> casts = {
        {"Иван", "Пётр", "Сергей", "Алексей"},
        {"Аня", "Боря", "Вика"},
        {"Константин", "Александра", "Владимир", "Екатерина", "Святослав"},
        {"Миша", "Гоша"},
    };
    // A few dozen distinct games, repeated with their own completion times.
    static std::vector<json> pattern;
    if (pattern.empty()) {
        for (int i = 0; i < 40; ++i) {
            pattern.push_back(zirk::samples::completed_game(i % 3 ? "zirk" : "kolhoz",
                                                            casts[static_cast<std::size_t>(i) % casts.size()],
                                                            24 + i % 9, "2024-05-03T23:41:07", i, 400 + 100 * (i % 7)));
        }
    }
    json archive = json::array();
    for (int i = 0; i < games; ++i) {
        json g = pattern[static_cast<std::size_t>(i) % pattern.size()];
        char when[32];
        std::snprintf(when, sizeof when, "2024-%02d-%02dT%02d:%02d:%02d", 1 + (i / 1000) % 12, 1 + (i / 40) % 28,
                      i % 24, i % 60, (i * 7) % 60);
        g["completed_at"] = when;
        archive.push_back(std::move(g));
    }
    return zirk::to_file_text(archive);
}

zirk::bench::ArchiveFolder& folder_of(int games) { return zirk::bench::archive_folder(games, menu_archive_text); }

using Stage = zirk::bench::WindowStage;

void BM_ParseArchive(benchmark::State& state) {
    ArchiveFolder& folder = folder_of(static_cast<int>(state.range(0)));
    const std::filesystem::path dir(folder.dir.path().toStdString());
    for (auto _ : state) {
        json archive = zirk::load_completed_history(dir);
        benchmark::DoNotOptimize(archive);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["archive_MB"] = static_cast<double>(folder.bytes) / 1e6;
}

void BM_OpenCompletedGames(benchmark::State& state) {
    ArchiveFolder& folder = folder_of(static_cast<int>(state.range(0)));
    Stage stage(folder.dir.path());
    for (auto _ : state) {
        stage.controller->_show_completed_history();
        stage.settle_fully();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    QWidget* list = stage.controller->findChild<QWidget*>(QStringLiteral("HistoryList"));
    state.counters["panels_made"] = list ? list->property("built_panels").toDouble() : 0.0;
}

// Both sizes give the phone picture, so the two benchmarks paint the same view; each ends
// once the window has painted it.
void BM_HomeRebuildAfterSizeChange(benchmark::State& state) {
    QTemporaryDir dir;
    Stage stage(dir.path());
    bool tall = false;
    for (auto _ : state) {
        tall = !tall;
        stage.controller->resize(412, tall ? 916 : 915);
        stage.scheduler.run_due();  // the rebuild queued by the size change
        stage.settle();             // layouts, the old view's deletion, the window's repaint
    }
}

void BM_HomeRepaintUnchanged(benchmark::State& state) {
    QTemporaryDir dir;
    Stage stage(dir.path());
    for (auto _ : state) {
        stage.controller->update();
        stage.settle();  // the window's repaint
    }
}

BENCHMARK(BM_ParseArchive)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCompletedGames)->Arg(0)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeRebuildAfterSizeChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HomeRepaintUnchanged)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
