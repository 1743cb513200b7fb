// Loaded into each program the start-up benchmark starts (LD_PRELOAD), so that the app and
// the empty window are measured the same way without any help from either. When the
// program makes its QApplication, the probe notes the moment; then it watches the
// window-system events that paint a window. The first one during which any widget was
// painted is the first frame: once it has been handled, the frame is on screen, and the
// probe notes the moment and the peak memory (VmHWM) so far. It also says whether the frame
// showed the view it was meant to: a widget of the name in ZIRK_FRAME_PROBE_EXPECT painted in
// it, or the kept picture of that view (a widget named "ViewPicture" whose "zirk_shows"
// property names that widget). A frame painted from the picture is followed by the live
// view's own: the probe notes the moment and peak memory of the first frame that painted the
// named widget itself too, then writes everything into the descriptor named by
// ZIRK_FRAME_PROBE_FD (at once when the first frame was not the picture's).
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
#include <QVariant>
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
                if (!expected_.isEmpty() && watched->objectName() == expected_) live_ = true;
                if (!expected_.isEmpty() && watched->objectName() == QLatin1String("ViewPicture") &&
                    watched->property("zirk_shows").toString() == expected_) {
                    picture_ = true;
                }
            }
            return false;
        }
        // The window's own repaints come as update requests to its top-level widget.
        const bool window_event = watched->isWindowType() ||
                                  (type == QEvent::UpdateRequest && watched->isWidgetType() &&
                                   static_cast<QWidget*>(watched)->isWindow());
        if (handing_on_ || (type != QEvent::Expose && type != QEvent::UpdateRequest) || !window_event) {
            return false;
        }
        handing_on_ = true;
        painted_ = false;
        live_ = false;
        picture_ = false;
        // Through notify, so that other watchers of the application see it too.
        QCoreApplication::instance()->notify(watched, event);
        handing_on_ = false;
        if (!painted_) return true;
        const double now = monotonic_s();
        if (!first_done_) {
            first_done_ = true;
            report_.frame_at = now;
            report_.peak_mib = vm_hwm_mib();
            report_.expected = (live_ || picture_) ? 1 : 0;
            picture_first_ = picture_ && !live_;
            report_.from_picture = picture_first_ ? 1 : 0;
        }
        if (live_ || !picture_shown_first()) {
            done_ = true;
            report_.view_at = now;
            report_.view_mib = vm_hwm_mib();
            report_.view_painted = live_ ? 1 : 0;
            report_.ok = 1;
            send(report_);
        }
        return true;
    }

private:
    // Whether the first frame was painted from the view's kept picture, the live view to come.
    bool picture_shown_first() const { return report_.expected != 0 && picture_first_; }

    zirk_bench::FrameReport report_;
    QString expected_;
    bool handing_on_ = false;
    bool painted_ = false;
    bool live_ = false;     // this frame painted the widget asked for
    bool picture_ = false;  // this frame painted the kept picture of that view
    bool picture_first_ = false;
    bool first_done_ = false;
    bool done_ = false;
};

void install_probe() {
    QCoreApplication::instance()->installEventFilter(new FrameProbe);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install_probe)
