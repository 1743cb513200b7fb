// Opening the setup at 0, 1 000 and 10 000 archived games: the press of the ZIRK choice on
// the home screen until the setup has been laid out and painted, each time after the archive
// has changed (as after a saved game), so that every opening starts a new reading of the
// known players. Beside it, in turns, the same press in a data folder without an archive,
// where the setup reads nothing: the setup as it opened before it offered known players.
// Target: at 10 000 games the opening takes at most one frame (16.7 ms) longer than that
// floor (difference of the medians). Also shown: how long after the press the known
// players are ready to be offered. Offscreen, over fake platform services.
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
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "archive_fixture.h"
#include "platform/fakes.h"
#include "shell/main_controller.h"
#include "screens/setup_screen.h"
#include "storage/data_files.h"
#include "timing.h"
#include "widget_bench_main.h"

namespace {

using zirk::bench::median;
using zirk::bench::time_ms;

constexpr double FRAME_MS = 1000.0 / 60.0;

// A data folder with an archive of `games` copies of the largest record the app writes, or
// with no archive at all (games < 0).
class DataFolder {
public:
    explicit DataFolder(int games) {
        if (games < 0) return;
        const std::string text = games == 0 ? std::string("[]") : zirk::bench::archive_text(games);
        bytes = text.size();
        QFile f(QDir(dir.path()).filePath(QString::fromUtf8(zirk::HISTORY_PATH)));
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), static_cast<qint64>(text.size()));
    }
    std::filesystem::path archive() const {
        return std::filesystem::path(dir.path().toStdString()) / zirk::HISTORY_PATH;
    }
    // The archive changed, as a newly saved game changes it.
    void touch() const {
        std::error_code error;
        const auto file = archive();
        if (!std::filesystem::exists(file, error)) return;
        std::filesystem::last_write_time(file, std::filesystem::last_write_time(file, error) + std::chrono::seconds(1),
                                         error);
    }
    QTemporaryDir dir;
    std::size_t bytes = 0;
};

DataFolder& folder_of(int games) {
    static std::map<int, std::unique_ptr<DataFolder>> folders;
    auto& slot = folders[games];
    if (!slot) slot = std::make_unique<DataFolder>(games);
    return *slot;
}

struct Stage : public zirk::platform::FakePlatform {
    explicit Stage(const QString& data_dir) {
        services = zirk::services_of(*this, data_dir);
        controller = std::make_unique<zirk::MainController>(services);
        controller->resize(412, 915);
        controller->show();
        settle();
        controller->start();
        settle();
    }
    ~Stage() {
        wait_for_players();
        controller.reset();
        settle();
    }
    // Until nothing is left to do: the layouts, the deletion of the view left behind, and
    // the window's repaint.
    void settle() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QEventLoop loop;
        for (int round = 0; round < 50 && loop.processEvents(QEventLoop::AllEvents); ++round) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    void wait_for_players() {
        while (controller->setup_screen().known_players().loading()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    }
    // The home view's ZIRK choice, as the user has it before the press.
    QAbstractButton* zirk_choice() {
        controller->_show_home();
        settle();
        for (QAbstractButton* b : controller->findChildren<QAbstractButton*>(QStringLiteral("HomeHotspot"))) {
            if (b->isVisible() && b->accessibleName() == QStringLiteral("ЗИРК")) return b;
        }
        return nullptr;
    }
    // The press and what it costs until the setup is painted; `ready_ms`: until the known
    // players have been read as well.
    double open(double* ready_ms = nullptr) {
        QAbstractButton* choice = zirk_choice();
        if (choice == nullptr) return -1.0;
        QElapsedTimer since_press;
        since_press.start();
        const double ms = time_ms([&] {
            choice->click();
            settle();
        });
        wait_for_players();
        if (ready_ms != nullptr) *ready_ms = static_cast<double>(since_press.nsecsElapsed()) / 1e6;
        return controller->current_view() == QLatin1String("setup") ? ms : -1.0;
    }
    zirk::Services services;
    std::unique_ptr<zirk::MainController> controller;
};

void BM_OpenSetupAgainstNoArchive(benchmark::State& state) {
    const int games = static_cast<int>(state.range(0));
    DataFolder& folder = folder_of(games);
    Stage stage(folder.dir.path());
    Stage floor_stage(folder_of(-1).dir.path());
    std::vector<double> opens, floors, ready;
    for (auto _ : state) {
        state.PauseTiming();
        folder.touch();
        state.ResumeTiming();
        double ready_ms = 0.0;
        const double open_ms = stage.open(&ready_ms);
        const double floor_ms = floor_stage.open();
        if (open_ms < 0 || floor_ms < 0) {
            state.SkipWithError("the setup did not open");
            break;
        }
        opens.push_back(open_ms);
        floors.push_back(floor_ms);
        ready.push_back(ready_ms);
        state.SetIterationTime(open_ms / 1e3);
    }
    const double over = median(opens) - median(floors);
    state.counters["open_ms"] = median(opens);
    state.counters["floor_ms"] = median(floors);
    state.counters["over_ms"] = over;
    state.counters["names_ready_ms"] = median(ready);
    state.counters["archive_MB"] = static_cast<double>(folder.bytes) / 1e6;
    state.counters["known_players"] = static_cast<double>(stage.controller->setup_screen().known_players().players().size());
    if (games >= 10000) {
        state.counters["target_met"] = over <= FRAME_MS ? 1 : 0;
        char label[64];
        std::snprintf(label, sizeof label, "open %s one frame of the floor", over <= FRAME_MS ? "within" : "OVER");
        state.SetLabel(label);
    }
}
BENCHMARK(BM_OpenSetupAgainstNoArchive)->Arg(0)->Arg(1000)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSetupAgainstNoArchive)->Arg(10000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv); }
