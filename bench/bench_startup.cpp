// Start-up as the user feels it: from the moment a program is started (fork and exec, the
// dynamic loader, static initialisers, QApplication) to its first frame on screen, whole
// processes, for the app as it is installed (the zirk-dedora binary started with
// --quit-after-first-frame and --window-size) against the least Qt Widgets program that shows
// one window of the same size and ends after its first frame (startup/empty_window.cpp,
// built beside this benchmark). Three first views: home (an empty data folder), a running
// game (its resume view) and a game being settled, each at 412×915, 600×960 and 1920×1080.
// Targets: every start with the cache folder filled by an earlier one takes at most 1.25
// times the empty window's time and at most 1.2 times its peak memory; the very first start
// (an empty cache folder) at most 2.0 times its time.
//
// Neither program is changed for the measurement: the frame probe (startup/frame_probe.cpp)
// is loaded into both with LD_PRELOAD and reports the moment the program made its
// QApplication, the moment its first frame was on screen and the peak memory (VmHWM) then,
// and whether that frame showed the view asked for: its live widget, or the kept picture of
// that view that a start into a running game or a settlement paints first (made by an
// earlier start from the live view's first frame), its live view built at that frame. The
// moment and peak memory of the first frame that painted the live view itself are reported
// too (view_ms, view_time_ratio and view_memory_ratio, against the empty window), and the app's
// --quit-after-first-frame ends it after that frame, so that the live view's build is inside
// the process's life. The time to the process's end and its peak memory over its whole life
// are reported too. BM_StartupRatio/<view>/<size> starts the
// two programs in turns, so that a busy moment of the machine weighs on both alike, and
// reports the ratios of the medians (its cache folder filled by two earlier starts: the first
// keeps the copies of the stage's pictures, whose frame, painted while they are made, is not
// kept as the view's picture; the second keeps that picture); BM_StartupRatioFirstEver/<view>/<size> does the same
// with the app's cache folder emptied before each of its starts (its first frame is then
// drawn while its pictures are still being decoded on another thread; the process ends once
// their copies are kept, which exit_ratio shows). For scale, each pair also starts the empty
// window with one line of text (text_ms, text_time_ratio, text_memory_ratio): what starting
// the font system and drawing any text at all costs, which the app's views cannot do without
// and the empty window does not do.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <map>

#include "../tools/screenshots/sample_games.h"
#include "core/settlement.h"
#include "startup/frame_report.h"
#include "storage/data_files.h"
#include "timing.h"

namespace fs = std::filesystem;

namespace {

using zirk::bench::median;

constexpr double TIME_TARGET = 1.25;
constexpr double MEMORY_TARGET = 1.2;
constexpr double FIRST_EVER_TIME_TARGET = 2.0;

// The first view the app opens, decided by its data folder.
enum class View {
    Home,        // no stored game
    Game,        // a running game: the view that offers to resume it
    Settlement,  // a game being settled
};

const char* view_name(View v) {
    switch (v) {
        case View::Home: return "home";
        case View::Game: return "game";
        case View::Settlement: return "settlement";
    }
    return "";
}

// A widget that the first frame of the view paints.
const char* view_widget(View v) {
    switch (v) {
        case View::Home: return "HomePicture";
        case View::Game: return "ResumeLogo";
        case View::Settlement: return "SettlementResults";
    }
    return "";
}

struct WindowSize {
    int width, height;
};
constexpr WindowSize SIZES[] = {{412, 915}, {600, 960}, {1920, 1080}};

std::string size_text(WindowSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

double monotonic_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// One start of one program.
struct Sample {
    double to_qapp_s = 0;       // start -> QApplication made (exec, loading, static set-up)
    double to_frame_s = 0;      // start -> first frame on screen: the figure
    double to_exit_s = 0;       // start -> the process has ended
    double to_view_s = 0;       // start -> first frame that painted the live view itself
    double frame_mib = 0;       // peak memory at the first frame
    double view_mib = 0;        // peak memory at the live view's first frame
    double life_mib = 0;        // peak memory over the process's whole life
    bool expected = false;      // the first frame showed the view asked for
    bool from_picture = false;  // that frame was painted from the view's kept picture
};

// The folders a child's per-user files go to: fresh and empty for each benchmark, with a
// data folder that holds the game of the view asked for (none for home).
class ChildFolders {
public:
    explicit ChildFolders(View view = View::Home) {
        char pattern[] = "/tmp/zirk-bench-startup-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) std::abort();
        root_ = pattern;
        for (const char* sub : {"data", "config", "runtime"}) fs::create_directories(root_ / sub);
        ::chmod((root_ / "runtime").c_str(), 0700);
        fresh_cache();
        if (view != View::Home) store_game(view);
    }
    ~ChildFolders() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    ChildFolders(const ChildFolders&) = delete;
    ChildFolders& operator=(const ChildFolders&) = delete;

    // Empties the cache folder, as on the very first start.
    void fresh_cache() {
        std::error_code ec;
        fs::remove_all(root_ / "cache", ec);
        fs::create_directories(root_ / "cache");
    }
    const fs::path& root() const { return root_; }
    // How many decoded copies of pictures the app keeps in its cache folder.
    int picture_copies() const {
        std::error_code ec;
        int n = 0;
        for (const auto& entry : fs::directory_iterator(root_ / "cache" / "zirk-dedora" / "pictures", ec)) {
            if (entry.is_regular_file(ec) && entry.path().extension() == ".pixels") ++n;
        }
        return n;
    }

private:
    // A game of four players a dozen actions in, still running or finished and being settled.
    void store_game(View view) {
        zirk::json game = zirk::samples::running_game("kolhoz", {"Иван", "Пётр", "Сергей", "Алексей"}, 12);
        if (view == View::Settlement) zirk::finish_game(game);
        const fs::path data = root_ / "data" / "zirk-dedora";
        fs::create_directories(data);
        if (!zirk::save_state(data, game)) std::abort();
    }

    fs::path root_;
};

// Starts `program` with `args` and the probe, and waits for it to end.
bool spawn_sample(const ChildFolders& folders, const char* program, std::vector<std::string> args, const char* expect,
                  Sample& out) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const double started = monotonic_s();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int fd = ::dup(fds[1]);  // without O_CLOEXEC: survives the exec
        const fs::path& root = folders.root();
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("HOME", root.c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
        setenv("LD_PRELOAD", ZIRK_FRAME_PROBE, 1);
        setenv("ZIRK_FRAME_PROBE_FD", std::to_string(fd).c_str(), 1);
        setenv("ZIRK_FRAME_PROBE_EXPECT", expect, 1);
        const int null_fd = ::open("/dev/null", O_WRONLY);
        if (null_fd >= 0) {  // what the programs print is not start-up
            ::dup2(null_fd, STDOUT_FILENO);
            ::dup2(null_fd, STDERR_FILENO);
        }
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program));
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program, argv.data());
        std::_Exit(127);
    }
    ::close(fds[1]);
    zirk_bench::FrameReport report;
    char* p = reinterpret_cast<char*>(&report);
    std::size_t got = 0;
    while (got < sizeof report) {
        const ssize_t n = ::read(fds[0], p + got, sizeof report - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const double ended = monotonic_s();
    if (got != sizeof report || !report.ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    out.to_qapp_s = report.qapp_at - started;
    out.to_frame_s = report.frame_at - started;
    out.to_exit_s = ended - started;
    out.to_view_s = report.view_at - started;
    out.from_picture = report.from_picture != 0;
    out.frame_mib = report.peak_mib;
    out.view_mib = report.view_mib;
    out.life_mib = double(usage.ru_maxrss) / 1024.0;
    out.expected = report.expected != 0 && (expect[0] == '\0' || report.view_painted != 0);
    return true;
}

bool start_empty_window(const ChildFolders& folders, Sample& out, WindowSize size = SIZES[0], bool text = false) {
    std::vector<std::string> args{"--window-size", size_text(size)};
    if (text) args.push_back("--text");
    return spawn_sample(folders, ZIRK_EMPTY_WINDOW, args, "", out);
}

bool start_app(const ChildFolders& folders, Sample& out, View view = View::Home, WindowSize size = SIZES[0]) {
    return spawn_sample(folders, ZIRK_APP_BINARY, {"--quit-after-first-frame", "--window-size", size_text(size)},
                        view_widget(view), out) &&
           out.expected;
}

struct Figures {
    std::vector<double> to_qapp, to_frame, to_view, to_exit, frame_mib, view_mib, life_mib;
    void add(const Sample& s) {
        to_qapp.push_back(s.to_qapp_s);
        to_frame.push_back(s.to_frame_s);
        to_view.push_back(s.to_view_s);
        view_mib.push_back(s.view_mib);
        to_exit.push_back(s.to_exit_s);
        frame_mib.push_back(s.frame_mib);
        life_mib.push_back(s.life_mib);
    }
    void report(benchmark::State& state, const std::string& prefix = {}) const {
        state.counters[prefix + "to_frame_ms"] = median(to_frame) * 1e3;
        state.counters[prefix + "to_qapp_ms"] = median(to_qapp) * 1e3;
        state.counters[prefix + "view_ms"] = median(to_view) * 1e3;
        state.counters[prefix + "to_exit_ms"] = median(to_exit) * 1e3;
        state.counters[prefix + "frame_MiB"] = median(frame_mib);
        state.counters[prefix + "life_MiB"] = median(life_mib);
    }
};

// Times one start a turn, made by `start` (after `before`, untimed, where given), and reports
// the medians; a start that fails skips the benchmark with `error`.
template <class Start>
void time_starts(benchmark::State& state, const char* error, Start start, const std::function<void()>& before = {}) {
    Figures figures;
    for (auto _ : state) {
        if (before) {
            state.PauseTiming();
            before();
            state.ResumeTiming();
        }
        Sample s;
        if (!start(s)) {
            state.SkipWithError(error);
            return;
        }
        figures.add(s);
        state.SetIterationTime(s.to_frame_s);
    }
    figures.report(state);
}

void BM_StartupEmptyWindow(benchmark::State& state) {
    ChildFolders folders;
    time_starts(state, "the empty window did not show its first frame and end with status 0",
                [&folders](Sample& s) { return start_empty_window(folders, s); });
}

// For scale: the empty window with one line of text in the app's font.
void BM_StartupTextWindow(benchmark::State& state) {
    ChildFolders folders;
    time_starts(state, "the text window did not show its first frame and end with status 0",
                [&folders](Sample& s) { return start_empty_window(folders, s, SIZES[0], true); });
}

// The starts of the app that fill its cache folder: the copies of the stage's pictures, then
// the view's own picture; false (the benchmark skipped) when one failed. (How many copies of
// pictures they kept is reported beside the figures.)
bool warm_up(benchmark::State& state, const ChildFolders& folders, View view = View::Home,
             WindowSize size = SIZES[0]) {
    Sample first, second;
    if (!start_app(folders, first, view, size) || !start_app(folders, second, view, size)) {
        state.SkipWithError("the app did not show its first view and end with status 0");
        return false;
    }
    return true;
}

// The app as it starts every day: its cache folder already filled by an earlier start.
void BM_StartupApp(benchmark::State& state) {
    ChildFolders folders;
    if (!warm_up(state, folders)) return;
    time_starts(state, "the app did not show its home view and end with status 0",
                [&folders](Sample& s) { return start_app(folders, s); });
}

// The very first start, with an empty cache folder.
void BM_StartupAppFirstEver(benchmark::State& state) {
    ChildFolders folders;
    time_starts(
        state, "the app did not show its home view and end with status 0",
        [&folders](Sample& s) { return start_app(folders, s); }, [&folders] { folders.fresh_cache(); });
}

// The app and the empty window side by side, started in turns; with `first_ever` the app's
// cache folder is emptied before each of its starts.
void compare_with_empty_window(benchmark::State& state, View view, WindowSize size, bool first_ever) {
    ChildFolders folders(view);
    if (!first_ever && !warm_up(state, folders, view, size)) return;
    Figures empty, app, text;
    int from_picture = 0;
    for (auto _ : state) {
        if (first_ever) {
            state.PauseTiming();
            folders.fresh_cache();
            state.ResumeTiming();
        }
        Sample a, b, t;
        if (!start_empty_window(folders, a, size) || !start_app(folders, b, view, size) ||
            !start_empty_window(folders, t, size, true)) {
            state.SkipWithError("a program did not show its first frame (of the view asked for) and end with status 0");
            return;
        }
        empty.add(a);
        app.add(b);
        from_picture += b.from_picture ? 1 : 0;
        text.add(t);
        state.SetIterationTime(b.to_frame_s);
    }
    const double time_ratio = median(app.to_frame) / std::max(1e-9, median(empty.to_frame));
    const double memory_ratio = median(app.frame_mib) / std::max(1e-9, median(empty.frame_mib));
    state.counters["empty_ms"] = median(empty.to_frame) * 1e3;
    state.counters["app_ms"] = median(app.to_frame) * 1e3;
    state.counters["time_ratio"] = time_ratio;
    state.counters["empty_MiB"] = median(empty.frame_mib);
    state.counters["app_MiB"] = median(app.frame_mib);
    state.counters["memory_ratio"] = memory_ratio;
    state.counters["exit_ratio"] = median(app.to_exit) / std::max(1e-9, median(empty.to_exit));
    state.counters["life_memory_ratio"] = median(app.life_mib) / std::max(1e-9, median(empty.life_mib));
    state.counters["view_ms"] = median(app.to_view) * 1e3;
    state.counters["view_time_ratio"] = median(app.to_view) / std::max(1e-9, median(empty.to_frame));
    state.counters["view_memory_ratio"] = median(app.view_mib) / std::max(1e-9, median(empty.frame_mib));
    state.counters["text_ms"] = median(text.to_frame) * 1e3;
    state.counters["text_time_ratio"] = median(app.to_frame) / std::max(1e-9, median(text.to_frame));
    state.counters["text_memory_ratio"] = median(app.frame_mib) / std::max(1e-9, median(text.frame_mib));
    state.counters["picture_copies"] = folders.picture_copies();
    // The share of the app's starts whose first frame was painted from the view's kept picture.
    state.counters["from_picture"] = double(from_picture) / double(std::max<std::size_t>(1, app.to_frame.size()));
    char label[96];
    if (first_ever) {
        state.counters["targets_met"] = time_ratio <= FIRST_EVER_TIME_TARGET ? 1 : 0;
        std::snprintf(label, sizeof label, "first start: time %s %.1fx",
                      time_ratio <= FIRST_EVER_TIME_TARGET ? "ok" : "OVER", FIRST_EVER_TIME_TARGET);
    } else {
        state.counters["targets_met"] = (time_ratio <= TIME_TARGET && memory_ratio <= MEMORY_TARGET) ? 1 : 0;
        std::snprintf(label, sizeof label, "time %s %.2fx, memory %s %.2fx", time_ratio <= TIME_TARGET ? "ok" : "OVER",
                      TIME_TARGET, memory_ratio <= MEMORY_TARGET ? "ok" : "OVER", MEMORY_TARGET);
    }
    state.SetLabel(label);
}

BENCHMARK(BM_StartupEmptyWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupTextWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupApp)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupAppFirstEver)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Every view at every size, every day and on the very first start.
void register_ratios() {
    for (View view : {View::Home, View::Game, View::Settlement}) {
        for (WindowSize size : SIZES) {
            const std::string name = std::string(view_name(view)) + "/" + size_text(size);
            benchmark::RegisterBenchmark(("BM_StartupRatio/" + name).c_str(),
                                         [view, size](benchmark::State& state) {
                                             compare_with_empty_window(state, view, size, false);
                                         })
                ->UseManualTime()
                ->Iterations(25)
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_StartupRatioFirstEver/" + name).c_str(),
                                         [view, size](benchmark::State& state) {
                                             compare_with_empty_window(state, view, size, true);
                                         })
                ->UseManualTime()
                ->Iterations(9)
                ->Unit(benchmark::kMillisecond);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    register_ratios();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
