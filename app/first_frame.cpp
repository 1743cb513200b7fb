#include "first_frame.h"

#include <type_traits>
#include <utility>

#include <QCoreApplication>
#include <QEvent>
#include <QString>
#include <QWidget>

#include "shell/first_view_picture.h"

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
    // A frame painted from the kept picture of the first view is not the view's own: the
    // live view, built at that frame, paints the next.
    if (window_->findChild<QWidget*>(QString::fromLatin1(zirk::FIRST_VIEW_PICTURE_NAME), Qt::FindDirectChildrenOnly))
        return false;
    // This paint event belongs to the frame being drawn; the window's widgets are painted and
    // the frame is put on the screen in this same pass, before a posted call is looked at.
    painted_ = true;
    QCoreApplication::instance()->removeEventFilter(this);
    QMetaObject::invokeMethod(this, then_, Qt::QueuedConnection);
    return false;
}

}  // namespace zirk::app
