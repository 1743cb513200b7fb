// Start-up: from just before QApplication to the first painted frame of the home view, and
// the peak memory at that moment, for the real app against a minimal Qt Widgets program
// that shows one empty window of the same size. Targets: at most 1.5 times each. For scale,
// a third program shows the empty window with one line of text in the app's font.
//
// A QApplication can be made once per process, so every sample is a fresh process: the
// benchmark runs this same program again (/proc/self/exe) with the variant to start as its
// first argument. The child makes its QApplication and window, shows it, runs the event loop
// until the window has had its first real paint on the offscreen platform, then writes its
// figures into a pipe and ends at once. No Qt object exists in the parent. The app's child
// also says where its time went (QApplication, platform services, window icon, start(),
// building to painting); BM_StartupRatio samples the app and the empty window in turns and
// reports the medians and their ratios.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include "platform/desktop.h"
#include "screens/main_controller.h"

namespace {

constexpr int WINDOW_W = 412;
constexpr int WINDOW_H = 915;
constexpr double TARGET_RATIO = 1.5;
constexpr const char* CHILD_FLAG = "--startup-child";

// What a child sends back.
struct Sample {
    double since_qapp_s = 0;    // just before QApplication -> first frame painted
    double since_spawn_s = 0;   // the parent's fork -> first frame painted (exec, loading)
    double before_qapp_s = 0;   // the parent's fork -> just before QApplication
    double peak_rss_mib = 0;    // VmHWM at the first frame
    // Where the app's time goes: QApplication and the font, the platform services (the sound
    // clips), the window icon, MainController::start() (the home view), and from there to
    // the painted frame.
    double qapp_s = 0, platform_s = 0, icon_s = 0, start_call_s = 0, paint_s = 0;
    int ok = 0;
};

double monotonic_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double peak_rss_mib() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            kib = std::strtod(line + 6, nullptr);
            break;
        }
    }
    std::fclose(f);
    return kib / 1024.0;
}

// Watches every event of the application once armed. The first paint event of the window
// starts the frame; the children are painted right after it, in the same repaint, and the
// frame is flushed before anything else is handled, so the first event after that burst
// of paint events that is not one marks the frame as shown. That moment (and the peak
// memory then) is what is taken, not the end of the event-loop pass, which may go on with
// work queued behind the frame.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { QCoreApplication::instance()->installEventFilter(this); }
    bool armed = false;
    bool painting = false;
    bool painted = false;
    double shown_at = 0;
    double peak_mib = 0;

    void finish() {
        if (painted) return;
        shown_at = monotonic_s();
        peak_mib = peak_rss_mib();
        painted = true;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!armed || painted) return false;
        if (!painting) {
            if (watched == window_ && event->type() == QEvent::Paint) painting = true;
        } else if (event->type() != QEvent::Paint) {
            finish();
        }
        return false;
    }

private:
    QWidget* window_;
};

// Runs the event loop until the window has been painted and the frame shown.
bool wait_for_first_paint(FirstPaint& watch) {
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        if (watch.painting) watch.finish();  // the pass that painted ended with nothing after it
        if (limit.elapsed() > 20000) return false;
    }
    return true;
}

[[noreturn]] void send_and_exit(int fd, Sample sample) {
    const char* p = reinterpret_cast<const char*>(&sample);
    std::size_t left = sizeof sample;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
    ::close(fd);
    std::fflush(nullptr);
    std::_Exit(0);  // the figures are taken; tearing the app down is not start-up
}

// Fills in the figures every child gives once its window has shown its first frame (`ok`
// when it has, and the controller shows the home view for the app), and sends them.
[[noreturn]] void send_first_frame(int fd, Sample sample, const FirstPaint& watch, bool ok, double t0,
                                   double spawned_at) {
    const double t1 = watch.shown_at;
    sample.ok = ok ? 1 : 0;
    sample.since_qapp_s = t1 - t0;
    sample.since_spawn_s = t1 - spawned_at;
    sample.before_qapp_s = t0 - spawned_at;
    sample.peak_rss_mib = watch.peak_mib;
    send_and_exit(fd, sample);
}

// The minimal program: one empty window.
[[noreturn]] void run_plain_child(int fd, double spawned_at) {
    Sample sample;
    int argc = 1;
    char name[] = "bench_startup_plain";
    char* argv[] = {name, nullptr};
    const double t0 = monotonic_s();
    QApplication app(argc, argv);
    QWidget window;
    FirstPaint watch(&window);
    window.resize(WINDOW_W, WINDOW_H);
    watch.armed = true;
    window.show();
    send_first_frame(fd, sample, watch, wait_for_first_paint(watch), t0, spawned_at);
}

// For scale: the minimal window with one line of text in the app's font, which is what
// loading the font system costs before any of the app's own work.
[[noreturn]] void run_text_child(int fd, double spawned_at) {
    Sample sample;
    int argc = 1;
    char name[] = "bench_startup_text";
    char* argv[] = {name, nullptr};
    const double t0 = monotonic_s();
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QWidget window;
    QLabel line(QStringLiteral("ТЕКУЩИЙ ИГРОК"), &window);
    line.move(20, 20);
    FirstPaint watch(&window);
    window.resize(WINDOW_W, WINDOW_H);
    watch.armed = true;
    window.show();
    send_first_frame(fd, sample, watch, wait_for_first_paint(watch), t0, spawned_at);
}

// The real app as app/main.cpp starts it, over an empty temporary data folder.
[[noreturn]] void run_app_child(int fd, double spawned_at) {
    Sample sample;
    int argc = 1;
    char name[] = "bench_startup_app";
    char* argv[] = {name, nullptr};
    const double t0 = monotonic_s();
    QApplication::setApplicationName(QStringLiteral("zirk-dedora"));
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    QTemporaryDir data_dir;
    const double t_qapp = monotonic_s();

    zirk::platform::DesktopPlatform platform;
    zirk::Services services = zirk::services_of(platform, data_dir.path());
    const double t_platform = monotonic_s();

    zirk::MainController controller(services);
    FirstPaint watch(&controller);
    controller.setWindowTitle(QStringLiteral("ZIRK Dedora"));
    const double t_icon0 = monotonic_s();
    controller.setWindowIcon(QIcon(QStringLiteral(":/assets/zirk_logo.png")));
    const double t_icon1 = monotonic_s();
    controller.resize(WINDOW_W, WINDOW_H);
    controller.show();
    const double s0 = monotonic_s();
    controller.start();
    const double s1 = monotonic_s();
    // A paint before start() would show the empty stage, not the home view.
    watch.armed = true;
    const bool ok = wait_for_first_paint(watch) && controller.current_view() == QLatin1String("home");
    sample.qapp_s = t_qapp - t0;
    sample.platform_s = t_platform - t_qapp;
    sample.icon_s = t_icon1 - t_icon0;
    sample.start_call_s = s1 - s0;
    sample.paint_s = watch.shown_at - s1;
    send_first_frame(fd, sample, watch, ok, t0, spawned_at);
}

// Starts this program again as the child `variant` and reads what it sends back.
bool spawn_sample(const char* variant, Sample& out) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const double spawned_at = monotonic_s();
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const int fd = ::dup(fds[1]);  // without O_CLOEXEC: survives the exec
        const std::string fd_text = std::to_string(fd);
        char stamp[64];
        std::snprintf(stamp, sizeof stamp, "%.9f", spawned_at);
        const char* args[] = {"/proc/self/exe", CHILD_FLAG, variant, fd_text.c_str(), stamp, nullptr};
        ::execv("/proc/self/exe", const_cast<char* const*>(args));
        std::_Exit(127);
    }
    ::close(fds[1]);
    Sample sample;
    char* p = reinterpret_cast<char*>(&sample);
    std::size_t got = 0;
    while (got < sizeof sample) {
        const ssize_t n = ::read(fds[0], p + got, sizeof sample - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += std::size_t(n);
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (got != sizeof sample || !sample.ok) return false;
    out = sample;
    return true;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Figures {
    std::vector<double> since_qapp, since_spawn, before_qapp, rss, qapp, platform, icon, start_call, paint;
    void add(const Sample& s) {
        qapp.push_back(s.qapp_s);
        platform.push_back(s.platform_s);
        icon.push_back(s.icon_s);
        paint.push_back(s.paint_s);
        since_qapp.push_back(s.since_qapp_s);
        since_spawn.push_back(s.since_spawn_s);
        before_qapp.push_back(s.before_qapp_s);
        rss.push_back(s.peak_rss_mib);
        start_call.push_back(s.start_call_s);
    }
};

void report(benchmark::State& state, const Figures& f) {
    state.counters["first_frame_ms_median"] = median(f.since_qapp) * 1e3;
    state.counters["from_spawn_ms_median"] = median(f.since_spawn) * 1e3;
    state.counters["exec_load_ms_median"] = median(f.before_qapp) * 1e3;
    state.counters["peak_rss_MiB_median"] = median(f.rss);
}

void run_variant(benchmark::State& state, const char* variant, Figures& figures) {
    figures = Figures{};
    for (auto _ : state) {
        Sample s;
        if (!spawn_sample(variant, s)) {
            state.SkipWithError("the child did not show its first frame");
            return;
        }
        figures.add(s);
        state.SetIterationTime(s.since_qapp_s);
    }
    report(state, figures);
}

void BM_StartupPlainWindow(benchmark::State& state) {
    Figures figures;
    run_variant(state, "plain", figures);
}

void BM_StartupTextWindow(benchmark::State& state) {
    Figures figures;
    run_variant(state, "text", figures);
}

void BM_StartupApp(benchmark::State& state) {
    Figures app;
    run_variant(state, "app", app);
    if (app.start_call.empty()) return;
    state.counters["qapp_font_ms"] = median(app.qapp) * 1e3;
    state.counters["platform_ms"] = median(app.platform) * 1e3;
    state.counters["icon_ms"] = median(app.icon) * 1e3;
    state.counters["start_ms"] = median(app.start_call) * 1e3;
    state.counters["to_paint_ms"] = median(app.paint) * 1e3;
}

// The two side by side, sampled in turns so that a busy moment of the machine weighs on both
// alike; the ratios are of the medians.
void BM_StartupRatio(benchmark::State& state) {
    Figures plain, app;
    for (auto _ : state) {
        Sample a, b;
        if (!spawn_sample("plain", a) || !spawn_sample("app", b)) {
            state.SkipWithError("a child did not show its first frame");
            return;
        }
        plain.add(a);
        app.add(b);
        state.SetIterationTime(b.since_qapp_s);
    }
    const double time_ratio = median(app.since_qapp) / std::max(1e-9, median(plain.since_qapp));
    const double spawn_ratio = median(app.since_spawn) / std::max(1e-9, median(plain.since_spawn));
    const double rss_ratio = median(app.rss) / std::max(1e-9, median(plain.rss));
    state.counters["plain_ms"] = median(plain.since_qapp) * 1e3;
    state.counters["app_ms"] = median(app.since_qapp) * 1e3;
    state.counters["time_ratio"] = time_ratio;
    state.counters["from_spawn_ratio"] = spawn_ratio;
    state.counters["plain_MiB"] = median(plain.rss);
    state.counters["app_MiB"] = median(app.rss);
    state.counters["rss_ratio"] = rss_ratio;
    state.counters["targets_met"] = (time_ratio <= TARGET_RATIO && rss_ratio <= TARGET_RATIO) ? 1 : 0;
    state.SetLabel(std::string(time_ratio <= TARGET_RATIO ? "time ok" : "time OVER 1.5x") + ", " +
                   (rss_ratio <= TARGET_RATIO ? "memory ok" : "memory OVER 1.5x"));
}

BENCHMARK(BM_StartupPlainWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupTextWindow)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupApp)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupRatio)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 5 && std::strcmp(argv[1], CHILD_FLAG) == 0) {
        const int fd = std::atoi(argv[3]);
        const double spawned_at = std::strtod(argv[4], nullptr);
        if (std::strcmp(argv[2], "plain") == 0) run_plain_child(fd, spawned_at);
        if (std::strcmp(argv[2], "text") == 0) run_text_child(fd, spawned_at);
        if (std::strcmp(argv[2], "app") == 0) run_app_child(fd, spawned_at);
        return 2;
    }
    // Every child runs on the offscreen platform and leaves the user's folders alone.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char runtime[] = "/tmp/bench-startup-runtime-XXXXXX";
    if (mkdtemp(runtime) != nullptr) setenv("XDG_RUNTIME_DIR", runtime, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (std::strlen(runtime) > 0) ::rmdir(runtime);
    return 0;
}
