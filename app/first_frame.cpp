#include "first_frame.h"

#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace zirk::app {

QuitAfterFirstFrame::QuitAfterFirstFrame(QWidget* window, std::function<void()> then)
    : window_(window), then_(then ? std::move(then) : [] { QCoreApplication::exit(0); }) {
    QCoreApplication::instance()->installEventFilter(this);
}

QuitAfterFirstFrame::~QuitAfterFirstFrame() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

void QuitAfterFirstFrame::arm() { armed_ = true; }

bool QuitAfterFirstFrame::eventFilter(QObject* watched, QEvent* event) {
    if (!armed_ || painted_ || event->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    if (static_cast<QWidget*>(watched)->window() != window_) return false;
    // This paint event belongs to the frame being drawn; the window's widgets are painted and
    // the frame is put on the screen in this same pass, before a posted call is looked at.
    painted_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, then_, Qt::QueuedConnection);
    return false;
}

}  // namespace zirk::app
