// Every view a stored file reaches, opened over each file of the hostile corpus that feeds
// it (tests/support/hostile_files.h: 100 000 players, names of a million characters, 10 000
// coloured balls, 100 000 log entries, a million levels of nesting, a 100 MB settings file,
// numbers beyond every range, every field of every wrong type), through the real controller,
// from the press (or the start) to the painted frame. Goal: at most 1 s for every file, on
// this machine; the same view over a normal file is the floor, measured beside it.
//
// One benchmark per view. Each (view, file) pair is opened three times in a fresh data
// folder; the view's time is the slowest file's median, that file is the label, and the
// counters give the floor (the slowest normal file's median), the number of hostile files
// that fed the view, how many of them took over 1 s or painted no frame, and the latter
// alone. A file that does not lead to the view (a damaged game opens the home view, not the
// game) does not feed it.
//
// A settings file is read at a press, so every view is also opened over each hostile
// settings file, beside the normal file the view needs.
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <utility>

#include "../tests/support/hostile_files.h"
#include "core/record.h"
#include "game_table.h"
#include "platform/fakes.h"
#include "screens/background_read.h"
#include "shell/main_controller.h"
#include "screens/stage_widgets.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "widget_bench_main.h"

namespace zirk::bench {
namespace {

using testing::HostileFile;

constexpr int RUNS = 3;             // openings of each (view, file) pair
constexpr double GOAL_MS = 1000.0;  // the most any opening may take

// Counts the paint events of every widget, so that an opening is known to have ended in a
// painted frame.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
    long paints = 0;
};

PaintCounter& paint_counter() {
    static PaintCounter* counter = [] {
        auto* c = new PaintCounter;
        qApp->installEventFilter(c);
        return c;
    }();
    return *counter;
}

// A data folder with its files and, once started, the controller over it as a window.
class Stage : public platform::FakePlatform {
public:
    Stage() = default;
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;
    ~Stage() {
        controller_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void write(const std::string& name, const std::string& bytes) {
        QFile f(QDir(dir_.path()).filePath(QString::fromStdString(name)));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    // Start-up as the app does it: the controller made, sized and shown, then its first view
    // chosen and painted.
    void start(int w, int h) {
        controller_ = std::make_unique<MainController>(services_of(*this, dir_.path()));
        controller_->resize(w, h);
        controller_->show();
        controller_->start();
        settle();
    }

    // What the event loop does after an event until it has nothing left: the layouts, the
    // deletion of the old view, the calls deferred to the idle moment and after the frame,
    // and the paint of the window's backing store.
    void settle() {
        QEventLoop loop;
        for (int round = 0; round < 50; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const bool busy = loop.processEvents(QEventLoop::AllEvents);
            const std::size_t due =
                scheduler.pending_of(platform::FakeScheduler::Kind::Idle) + scheduler.pending_of(platform::FakeScheduler::Kind::Frame);
            scheduler.run_due();
            if (!busy && due == 0) break;
        }
    }

    // The top-most shown button with this text, accessible name or object name.
    QAbstractButton* button(const QString& key) const {
        const QList<QAbstractButton*> every = controller_->findChildren<QAbstractButton*>();
        for (auto it = every.crbegin(); it != every.crend(); ++it) {
            QAbstractButton* b = *it;
            if (b->isVisible() && (b->text() == key || b->accessibleName() == key || b->objectName() == key)) return b;
        }
        return nullptr;
    }

    // A press and release at the button's centre, given to the window as a user's would be,
    // and what follows until the frame is painted; false when no such button is shown.
    bool press(QAbstractButton* b) {
        if (b == nullptr) return false;
        const QPoint at = b->mapTo(controller_.get(), b->rect().center());
        QTest::mouseClick(controller_->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        settle();
        return true;
    }
    bool press(const QString& key) { return press(button(key)); }

    // Lets the views' reads of the archive end and hand over what they read, then settles:
    // for a step that presses what a read brings (the statistics' button under the list).
    void await_reads() {
        while (BackgroundRead::running() > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        settle();
    }

    bool dialog_open() const {
        for (DialogOverlay* o : controller_->findChildren<DialogOverlay*>()) {
            if (o->isVisible() && !o->closing()) return true;
        }
        return false;
    }

    MainController& c() { return *controller_; }

private:
    QTemporaryDir dir_;
    std::unique_ptr<MainController> controller_;
};

// ---- The views ----

// Before the timed part, the steps that lead to the press; they give the button to press, or
// nothing when the files do not lead there.
using Approach = std::function<QAbstractButton*(Stage&)>;
// The view is open (the opening reached it rather than some other view).
using Reached = std::function<bool(Stage&)>;

struct View {
    std::string name;
    int w, h;
    std::vector<std::string> fed_by;   // the files whose hostile forms feed it
    std::vector<HostileFile> normal;   // the floor, and the files written beside a hostile one
    std::optional<Approach> approach;  // none: the opening is the start-up itself
    Reached reached;
};

std::function<std::string()> text_of(const json& value) {
    return [value] { return to_file_text(value); };
}

// Start-up, then into the game from the resume view or (a settled game) back from the
// settlement; false when neither leads there.
bool into_game(Stage& s, int w, int h) {
    s.start(w, h);
    if (s.c().current_view() == QLatin1String("resume"))
        s.press(QStringLiteral("ПРОДОЛЖИТЬ"));
    else if (s.c().current_view() == QLatin1String("settlement"))
        s.press(QStringLiteral("‹"));
    return s.c().current_view() == QLatin1String("game");
}

std::vector<View> views() {
    using testing::hostile_base_game;
    const std::vector<HostileFile> running = {
        {"a normal game (ZIRK)", SAVE_PATH, text_of(hostile_base_game("zirk", "running"))},
        {"a normal game (KOLHOZ)", SAVE_PATH, text_of(hostile_base_game("kolhoz", "running"))},
    };
    const std::vector<HostileFile> settling = {
        {"a normal settlement (ZIRK)", SAVE_PATH, text_of(hostile_base_game("zirk", "settlement"))},
        {"a normal settlement (KOLHOZ)", SAVE_PATH, text_of(hostile_base_game("kolhoz", "settlement"))},
    };
    std::vector<HostileFile> both = running;
    both.insert(both.end(), settling.begin(), settling.end());
    const json archive = json::array({hostile_base_game("kolhoz", "completed"), hostile_base_game("zirk", "completed")});
    const HostileFile archived = {"a normal archive of two games", HISTORY_PATH, text_of(archive)};
    const HostileFile settings = {"normal settings", SETTINGS_PATH,
                                  text_of(json{{"ui_sounds", true}, {"game_sounds", true}, {"confirm_finish", true}})};
    const auto in_view = [](const char* name) {
        return Reached([name](Stage& s) { return s.c().current_view() == QLatin1String(name); });
    };

    std::vector<View> out;
    out.push_back({"Startup/home", 412, 915, {SAVE_PATH, HISTORY_PATH, SETTINGS_PATH}, {archived, settings}, std::nullopt, in_view("home")});
    out.push_back({"Startup/resume", 412, 915, {SAVE_PATH, SETTINGS_PATH}, running, std::nullopt, in_view("resume")});
    out.push_back({"Startup/settlement", 412, 915, {SAVE_PATH, SETTINGS_PATH}, settling, std::nullopt, in_view("settlement")});

    // The game in each of its layouts: phone upright and sideways, tablet upright and sideways.
    const struct {
        const char* name;
        int w, h;
    } layouts[] = {{"phone_portrait", 412, 915}, {"phone_landscape", 915, 412}, {"tablet_portrait", 600, 960}, {"tablet_landscape", 960, 600}};
    for (const auto& l : layouts) {
        const int w = l.w, h = l.h;
        out.push_back({std::string("Game/") + l.name, w, h, {SAVE_PATH, SETTINGS_PATH}, both, Approach([w, h](Stage& s) -> QAbstractButton* {
                           s.start(w, h);
                           if (s.c().current_view() == QLatin1String("resume")) return s.button(QStringLiteral("ПРОДОЛЖИТЬ"));
                           if (s.c().current_view() == QLatin1String("settlement")) return s.button(QStringLiteral("‹"));
                           return nullptr;
                       }),
                       in_view("game")});
    }
    out.push_back({"GameLog/phone_portrait", 412, 915, {SAVE_PATH, SETTINGS_PATH}, both, Approach([](Stage& s) -> QAbstractButton* {
                       return into_game(s, 412, 915) ? s.button(QStringLiteral("Game_log")) : nullptr;
                   }),
                   Reached([](Stage& s) { return s.dialog_open(); })});
    // The settlement a running game is finished into: ЗАВЕРШИТЬ in the confirmation, or the
    // finish button itself when the settings ask for no confirmation.
    out.push_back({"Settlement/after_the_finish", 412, 915, {SAVE_PATH, SETTINGS_PATH}, running, Approach([](Stage& s) -> QAbstractButton* {
                       s.start(412, 915);
                       if (s.c().current_view() != QLatin1String("resume")) return nullptr;
                       s.press(QStringLiteral("ПРОДОЛЖИТЬ"));
                       QAbstractButton* finish = s.button(QStringLiteral("Game_finish"));
                       if (finish == nullptr || !read_bool(s.c().files().load_settings(), "confirm_finish", true)) return finish;
                       s.press(finish);
                       return s.dialog_open() ? s.button(QStringLiteral("ЗАВЕРШИТЬ")) : nullptr;
                   }),
                   in_view("settlement")});
    out.push_back({"CompletedGames", 412, 915, {HISTORY_PATH, SETTINGS_PATH}, {archived}, Approach([](Stage& s) -> QAbstractButton* {
                       s.start(412, 915);
                       return s.c().current_view() == QLatin1String("home") ? s.button(QStringLiteral("История игр")) : nullptr;
                   }),
                   in_view("history")});
    out.push_back({"Statistics", 412, 915, {HISTORY_PATH, SETTINGS_PATH}, {archived}, Approach([](Stage& s) -> QAbstractButton* {
                       s.start(412, 915);
                       if (s.c().current_view() != QLatin1String("home")) return nullptr;
                       s.press(QStringLiteral("История игр"));
                       s.await_reads();
                       return s.button(QStringLiteral("СТАТИСТИКА ИГРОКОВ"));
                   }),
                   in_view("statistics")});
    out.push_back({"Settings", 412, 915, {SETTINGS_PATH}, {settings}, Approach([](Stage& s) -> QAbstractButton* {
                       s.start(412, 915);
                       return s.c().current_view() == QLatin1String("home") ? s.button(QStringLiteral("Настройки")) : nullptr;
                   }),
                   in_view("settings")});
    return out;
}

// One opening of the view over the files, in a fresh folder: its time in milliseconds and
// whether a frame was painted, or nothing when the files do not lead to the view.
struct Opening {
    double ms = 0.0;
    bool painted = false;
};
std::optional<Opening> open_once(const View& view, const std::vector<std::pair<std::string, std::string>>& files) {
    Stage stage;
    for (const auto& [name, bytes] : files) stage.write(name, bytes);
    Opening out;
    long paints = 0;
    if (view.approach) {
        QAbstractButton* target = (*view.approach)(stage);
        if (target == nullptr) return std::nullopt;
        paints = paint_counter().paints;
        out.ms = time_ms([&] { stage.press(target); });
    } else {
        paints = paint_counter().paints;
        out.ms = time_ms([&] { stage.start(view.w, view.h); });
    }
    if (!view.reached(stage)) return std::nullopt;
    out.painted = paint_counter().paints > paints;
    return out;
}

// The median of RUNS openings, painted only if each of them was, or nothing when the files
// do not feed the view (decided by the first opening, so that such files cost one only).
std::optional<Opening> median_opening(const View& view, const std::vector<std::pair<std::string, std::string>>& files) {
    std::vector<double> times;
    bool painted = true;
    for (int run = 0; run < RUNS; ++run) {
        const std::optional<Opening> one = open_once(view, files);
        if (!one) return std::nullopt;
        times.push_back(one->ms);
        painted = painted && one->painted;
    }
    return Opening{median(times), painted};
}

// The normal files of the view with `file` put in place of the one of its kind.
std::vector<std::pair<std::string, std::string>> files_with(const View& view, const HostileFile& file,
                                                            const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> files;
    bool saw_kind[3] = {false, false, false};
    for (const HostileFile& n : view.normal) {
        if (n.file == file.file) continue;
        bool& seen = saw_kind[n.file == SAVE_PATH ? 0 : n.file == HISTORY_PATH ? 1
                                                                               : 2];
        if (seen) continue;  // the first normal file of each kind goes beside a hostile one
        seen = true;
        files.emplace_back(n.file, n.bytes());
    }
    files.emplace_back(file.file, bytes);
    return files;
}

void BM_OpenOverHostileFiles(benchmark::State& state, const View& view) {
    for (auto _ : state) {
        // The floor: the slowest of the normal files that feed the view by themselves.
        double floor_ms = 0.0;
        for (const HostileFile& n : view.normal) {
            if (std::find(view.fed_by.begin(), view.fed_by.end(), n.file) == view.fed_by.end()) continue;
            const std::optional<Opening> opened = median_opening(view, files_with(view, n, n.bytes()));
            if (!opened || !opened->painted) {
                state.SkipWithError(("the view does not open and paint over " + n.what).c_str());
                return;
            }
            floor_ms = std::max(floor_ms, opened->ms);
        }

        // An opening that painted no frame is no opening: it counts as over the goal.
        double slowest_ms = 0.0;
        std::string slowest = "none";
        int fed = 0, over = 0, unpainted = 0;
        for (const HostileFile& h : testing::hostile_corpus()) {
            if (std::find(view.fed_by.begin(), view.fed_by.end(), h.file) == view.fed_by.end()) continue;
            const std::optional<Opening> opened = median_opening(view, files_with(view, h, h.bytes()));
            if (!opened) continue;
            ++fed;
            if (!opened->painted) ++unpainted;
            if (opened->ms > GOAL_MS || !opened->painted) ++over;
            if (opened->ms > slowest_ms) {
                slowest_ms = opened->ms;
                slowest = h.what;
            }
        }
        state.SetIterationTime(slowest_ms / 1000.0);
        state.SetLabel("slowest: " + slowest);
        state.counters["slowest_ms"] = slowest_ms;
        state.counters["floor_ms"] = floor_ms;
        state.counters["files"] = fed;
        state.counters["over_1s"] = over;
        state.counters["unpainted"] = unpainted;
    }
}

void register_all() {
    paint_counter();
    static const std::vector<View> all = views();
    for (const View& view : all) {
        benchmark::RegisterBenchmark(("OpenOverHostileFiles/" + view.name).c_str(), BM_OpenOverHostileFiles, view)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace
}  // namespace zirk::bench

int main(int argc, char** argv) { return zirk::bench::run_widget_benchmarks(argc, argv, zirk::bench::register_all); }
