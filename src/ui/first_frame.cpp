#include "ui/first_frame.h"

#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace zirk::ui {

namespace {

// Watches the window-system events of one window. A frame is painted and flushed inside
// the handling of an expose or update request (to the window, or to its top-level widget);
// the watcher hands such an event on itself,
// sees whether any widget of the window was painted while it was handled, and so knows the
// moment the first frame is on screen.
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> fn, bool queued)
        : QObject(window), window_(window), fn_(std::move(fn)), queued_(queued) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (done_ || window_.isNull()) return false;
        const QEvent::Type type = event->type();
        if (type == QEvent::Paint) {
            if (handing_on_ && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_) {
                painted_ = true;
            }
            return false;
        }
        // The window's own repaints come as update requests to its top-level widget.
        const bool of_window = (watched->isWindowType() && watched == window_->windowHandle()) ||
                               (type == QEvent::UpdateRequest && watched == window_.data());
        if (handing_on_ || (type != QEvent::Expose && type != QEvent::UpdateRequest) || !of_window) return false;
        handing_on_ = true;
        painted_ = false;
        // Through notify, so that other watchers of the application see it too.
        QCoreApplication::instance()->notify(watched, event);
        handing_on_ = false;
        if (painted_) finish();
        return true;  // handed on already: the window must not get it twice
    }

private:
    void finish() {
        done_ = true;
        QCoreApplication::instance()->removeEventFilter(this);
        std::function<void()> fn = std::move(fn_);
        if (!queued_) {
            if (fn) fn();
            deleteLater();
            return;
        }
        QTimer::singleShot(0, window_, [fn = std::move(fn)] {
            if (fn) fn();
        });
        deleteLater();
    }

    QPointer<QWidget> window_;
    std::function<void()> fn_;
    bool queued_;
    bool handing_on_ = false;
    bool painted_ = false;
    bool done_ = false;
};

}  // namespace

void after_first_frame(QWidget* window, std::function<void()> fn) {
    if (window == nullptr || QCoreApplication::instance() == nullptr) return;
    new FirstFrameWatch(window, std::move(fn), true);
}

void at_first_frame(QWidget* window, std::function<void()> fn) {
    if (window == nullptr || QCoreApplication::instance() == nullptr) return;
    new FirstFrameWatch(window, std::move(fn), false);
}

}  // namespace zirk::ui
