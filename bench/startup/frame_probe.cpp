// Loaded into each program the start-up benchmark starts (LD_PRELOAD), so that the app and
// the empty window are measured the same way without any help from either. When the
// program makes its QApplication, the probe notes the moment; then it watches the
// window-system events that paint a window. The first one during which any widget was
// painted is the first frame: once it has been handled, the frame is on screen, and the
// probe writes the moments and the peak memory (VmHWM) so far into the descriptor named by
// ZIRK_FRAME_PROBE_FD. It also says whether the frame showed the view it was meant to (a
// widget of the name in ZIRK_FRAME_PROBE_EXPECT painted in it).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <time.h>
#include <unistd.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

#include "startup/frame_report.h"

namespace {

double monotonic_s() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double vm_hwm_mib() {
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

void send(const zirk_bench::FrameReport& report) {
    const char* fd_text = std::getenv("ZIRK_FRAME_PROBE_FD");
    if (fd_text == nullptr) return;
    const int fd = std::atoi(fd_text);
    const char* p = reinterpret_cast<const char*>(&report);
    std::size_t left = sizeof report;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= std::size_t(n);
    }
    ::close(fd);
}

class FrameProbe : public QObject {
public:
    FrameProbe() : expected_(QString::fromLocal8Bit(qgetenv("ZIRK_FRAME_PROBE_EXPECT"))) {
        report_.qapp_at = monotonic_s();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint) {
            if (handing_on_ && watched->isWidgetType()) {
                painted_ = true;
                if (!expected_.isEmpty() && watched->objectName() == expected_) report_.expected = 1;
            }
            return false;
        }
        if (handing_on_ || (type != QEvent::Expose && type != QEvent::UpdateRequest) || !watched->isWindowType()) {
            return false;
        }
        handing_on_ = true;
        painted_ = false;
        // Through notify, so that other watchers of the application see it too.
        QCoreApplication::instance()->notify(watched, event);
        handing_on_ = false;
        if (painted_) {
            done_ = true;
            report_.frame_at = monotonic_s();
            report_.peak_mib = vm_hwm_mib();
            report_.ok = 1;
            send(report_);
        }
        return true;
    }

private:
    zirk_bench::FrameReport report_;
    QString expected_;
    bool handing_on_ = false;
    bool painted_ = false;
    bool done_ = false;
};

void install_probe() {
    QCoreApplication::instance()->installEventFilter(new FrameProbe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_probe)
