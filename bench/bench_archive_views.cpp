// Opening the completed-games screen and the players' statistics over the largest archives,
// as the player feels it: from the press to the first panels painted, and the longest time
// the interface thread is kept from its events meanwhile (the longest stall: a press, a
// frame, the back arrow wait that long at worst). The archive is read on a thread of its
// own, so the stall must stay under a frame (16 ms) whatever the file, and the first panels
// appear within a second at 100 000 games. Each figure is the median of the runs, beside a
// floor measured the same way in the same run: the same view over an archive of one game.
// Offscreen, over fake platform services and a temporary data folder.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "platform/fakes.h"
#include "screens/background_read.h"
#include "shell/main_controller.h"
#include "storage/data_files.h"
#include "timing.h"
#include "widget_bench_main.h"

namespace {

namespace fs = std::filesystem;
using zirk::bench::median;

double now_ms() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// An archive of `games` short games (two to four players, their settlement, a short log),
// written as the app writes it, then, for `sparse_bytes`, grown to that size with a hole.
void write_archive(const fs::path& file, long games, long sparse_bytes = 0) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    static const char* names[] = {"Иван", "Пётр", "Анна", "Сергей"};
    out << "[\n";
    for (long i = 0; i < games; ++i) {
        if (i > 0) out << ",\n";
        const int players = 2 + static_cast<int>(i % 3);
        out << "  {\n    \"app_data_id\": \"ZIRK_DEDORA_LOCAL_V1\",\n    \"completed_at\": \"2024-05-"
            << 10 + i % 18 << "T21:" << 10 + i % 50 << ":00\",\n    \"created_at\": \"2024-05-01T20:00:00." << i
            << "\",\n    \"history\": [{\"type\": \"plus\", \"text\": \"Иван: ПЛЮС +100 ₽\"}],\n    \"mode\": \""
            << (i % 3 ? "zirk" : "kolhoz") << "\",\n    \"players\": [";
        for (int k = 0; k < players; ++k) {
            out << (k ? ", " : "") << "{\"name\": \"" << names[k] << (i % 7) << "\", \"balance\": " << (k ? -100 : 100 * (players - 1))
                << "}";
        }
        out << "],\n    \"settlement\": [{\"from\": \"" << names[1] << "\", \"to\": \"" << names[0]
            << "\", \"amount\": 100}],\n    \"status\": \"completed\"\n  }";
    }
    out << "\n]";
    out.close();
    if (sparse_bytes > 0) fs::resize_file(file, static_cast<std::uintmax_t>(sparse_bytes));
}

struct Stage : public zirk::platform::FakePlatform {
    explicit Stage(const QString& data_dir) {
        services = zirk::services_of(*this, data_dir);
        controller = std::make_unique<zirk::MainController>(services);
        controller->resize(412, 915);
        controller->show();
        QCoreApplication::processEvents();
        controller->start();
        QCoreApplication::processEvents();
    }
    zirk::Services services;
    std::unique_ptr<zirk::MainController> controller;
};

struct Opening {
    double first_panels_ms = 0;  // from the press to the view with its first panels painted
    double longest_stall_ms = 0; // the longest round of events meanwhile
};

// Opens a view and runs the event loop round by round until `ready` says its panels are
// there and they have been painted, timing each round.
template <class Ready>
Opening open_view(Stage& stage, void (zirk::MainController::*show)(), Ready ready) {
    Opening o;
    const double pressed = now_ms();
    (stage.controller.get()->*show)();
    o.longest_stall_ms = now_ms() - pressed;
    QEventLoop loop;
    for (;;) {
        const double round = now_ms();
        loop.processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        o.longest_stall_ms = std::max(o.longest_stall_ms, now_ms() - round);
        if (zirk::BackgroundRead::running() == 0 && ready(*stage.controller)) break;
        if (now_ms() - pressed > 120000) break;
    }
    const double paint = now_ms();
    stage.controller->repaint();
    o.longest_stall_ms = std::max(o.longest_stall_ms, now_ms() - paint);
    o.first_panels_ms = now_ms() - pressed;
    return o;
}

bool history_ready(zirk::MainController& c) {
    QWidget* list = c.findChild<QWidget*>(QStringLiteral("HistoryList"));
    return list != nullptr && list->property("built_panels").toInt() > 0;
}

bool statistics_ready(zirk::MainController& c) {
    return c.findChild<QWidget*>(QStringLiteral("StatisticsGames")) != nullptr;
}

struct ArchiveCase {
    const char* name;
    long games;
    long sparse_bytes;
};

void run_case(benchmark::State& state, const ArchiveCase& k, bool statistics) {
    QTemporaryDir big, small;
    write_archive(fs::path(big.path().toStdString()) / zirk::HISTORY_PATH, k.games, k.sparse_bytes);
    write_archive(fs::path(small.path().toStdString()) / zirk::HISTORY_PATH, 1);
    const auto show = statistics ? &zirk::MainController::_show_statistics : &zirk::MainController::_show_completed_history;
    const auto ready = statistics ? statistics_ready : history_ready;
    std::vector<double> first, stall, floor_first, floor_stall;
    for (auto _ : state) {
        {
            Stage stage(small.path());
            const Opening o = open_view(stage, show, ready);
            floor_first.push_back(o.first_panels_ms);
            floor_stall.push_back(o.longest_stall_ms);
        }
        Stage stage(big.path());
        const Opening o = open_view(stage, show, ready);
        first.push_back(o.first_panels_ms);
        stall.push_back(o.longest_stall_ms);
    }
    state.counters["first_panels_ms"] = median(first);
    state.counters["floor_first_panels_ms"] = median(floor_first);
    state.counters["longest_stall_ms"] = median(stall);
    state.counters["floor_longest_stall_ms"] = median(floor_stall);
}

const ArchiveCase CASES[] = {
    {"100k_games", 100000, 0},
    {"1M_games", 1000000, 0},
    {"2GB_sparse", 1000, 2L << 30},
};

void register_cases() {
    for (const ArchiveCase& k : CASES) {
        for (const bool statistics : {false, true}) {
            const std::string name = std::string(statistics ? "BM_OpenStatistics/" : "BM_OpenCompletedGames/") + k.name;
            benchmark::RegisterBenchmark(name.c_str(), [k, statistics](benchmark::State& s) { run_case(s, k, statistics); })
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, register_cases); }
