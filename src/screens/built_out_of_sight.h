#pragma once
// Building a view out of sight, so that it is laid out and painted once.
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace zirk {

// Keeps the stage's layer holding `inside` hidden while a view is built in it, and shows it
// whole at the end. Items added to a shown column are each shown on their own, and the
// column laid out again for every one; hidden, it is laid out once, when shown. A layer that
// left the stage meanwhile (the build went on to another view) stays as it is.
class BuiltOutOfSight {
public:
    BuiltOutOfSight(QWidget* stage, QWidget* inside) : stage_(stage), layer_(inside) {
        while (layer_ && layer_->parentWidget() != stage) layer_ = layer_->parentWidget();
        if (layer_) layer_->hide();
    }
    ~BuiltOutOfSight() {
        if (!layer_ || layer_->parentWidget() != stage_) return;
        layer_->show();
        // Showing polishes every new widget and asks for its first paint "later", by posted
        // events that would only come after the paint already due, and paint the view once
        // more. They go through now, into that one paint.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    }
    BuiltOutOfSight(const BuiltOutOfSight&) = delete;
    BuiltOutOfSight& operator=(const BuiltOutOfSight&) = delete;

private:
    QWidget* stage_;
    QPointer<QWidget> layer_;
};

}  // namespace zirk
