#include "ui/finger_scroll.h"

#include <memory>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QMouseEvent>
#include <QObject>
#include <QPointer>
#include <QPointingDevice>
#include <QScroller>
#include <QScrollerProperties>
#include <QTimerEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace zirk::ui {
namespace {

const char* const FINGER_VIEWPORT = "zirk_finger_scroll";

// The finger-scrolled viewport that holds `w` (or is it), in w's window; none elsewhere.
QWidget* finger_viewport_of(QWidget* w) {
    for (QWidget* p = w; p != nullptr; p = p->parentWidget()) {
        if (p->property(FINGER_VIEWPORT).toBool()) return p;
        if (p->isWindow()) break;
    }
    return nullptr;
}

// The mouse events Qt makes from a touch; the mouse's own are never held back.
bool from_a_touch(const QMouseEvent* event) {
    const QPointingDevice* device = event->pointingDevice();
    return device != nullptr && device->type() == QInputDevice::DeviceType::TouchScreen;
}

// One for the application, over every finger-scrolled viewport: the presses that Qt makes
// from a touch on a widget in such a viewport go through it. One finger scrolls, so it
// follows one touch at a time.
class PressGuard : public QObject {
public:
    static PressGuard& instance() {
        static QPointer<PressGuard> guard;
        if (guard.isNull()) {
            guard = new PressGuard(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(guard);
        }
        return *guard;
    }

    void watch(QScroller* scroller) {
        states_.insert(scroller, scroller->state());
        connect(scroller, &QScroller::stateChanged, this,
                [this, scroller](QScroller::State state) { state_changed(scroller, state); });
        connect(scroller, &QObject::destroyed, this, [this, scroller] {
            states_.remove(scroller);
            if (stopped_ == scroller) stopped_ = nullptr;
        });
    }

protected:
    // The mouse events Qt makes from a touch are taken as they reach the window, before the
    // widget under the finger sees them (or takes the focus from them).
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (sending_ || (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
                         type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
            return false;
        auto* window = qobject_cast<QWindow*>(watched);
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (window == nullptr || !from_a_touch(mouse)) return false;
        if (type == QEvent::MouseButtonPress) return pressed(window, mouse);
        const bool release = type == QEvent::MouseButtonRelease;
        switch (touch_) {
            case Touch::None: return false;
            case Touch::Given: {
                if (release) touch_ = Touch::None;
                return false;
            }
            case Touch::Held: {
                if (!release) return true;
                // A tap: the press now, then the release as it came.
                delay_.stop();
                give_held_press();
                touch_ = Touch::None;
                return false;
            }
            case Touch::Dropped: {
                if (!release) return true;
                touch_ = Touch::None;
                // A press that was given and taken back: the release goes where the press
                // went, so that the window lets go of it; it clicks nothing.
                const bool was_given = given_;
                given_ = false;
                return !was_given;
            }
        }
        return false;
    }

    void timerEvent(QTimerEvent* event) override {
        if (event->timerId() != delay_.timerId()) return QObject::timerEvent(event);
        delay_.stop();
        // Held still: the widget is pressed, and shows it.
        if (touch_ == Touch::Held) {
            give_held_press();
            touch_ = Touch::Given;
        }
    }

private:
    enum class Touch {
        None,     // no touch on a finger-scrolled viewport
        Held,     // its press is held back
        Given,    // its press went to the widget
        Dropped,  // it scrolls, or stopped a flick: nothing more goes to the widget
    };

    explicit PressGuard(QObject* parent) : QObject(parent) {}

    static QWidget* widget_at(QWindow* window, QPoint at) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->windowHandle() != window) continue;
            QWidget* child = top->childAt(at);
            return child != nullptr ? child : top;
        }
        return nullptr;
    }

    bool pressed(QWindow* window, QMouseEvent* press) {
        delay_.stop();
        held_.reset();
        touch_ = Touch::None;
        given_ = false;
        QWidget* target = widget_at(window, press->position().toPoint());
        QWidget* viewport = target != nullptr ? finger_viewport_of(target) : nullptr;
        if (viewport == nullptr || !QScroller::hasScroller(viewport)) return false;
        QScroller* scroller = QScroller::scroller(viewport);
        const bool stopped_a_flick = stopped_ == scroller;
        stopped_ = nullptr;
        if (stopped_a_flick || scroller->state() == QScroller::Dragging || scroller->state() == QScroller::Scrolling) {
            touch_ = Touch::Dropped;
            return true;
        }
        window_ = window;
        target_ = target;
        viewport_ = viewport;
        device_ = press->pointingDevice();
        held_.reset(static_cast<QMouseEvent*>(press->clone()));
        touch_ = Touch::Held;
        const double delay_s =
            scroller->scrollerProperties().scrollMetric(QScrollerProperties::MousePressEventDelay).toReal();
        delay_.start(static_cast<int>(delay_s * 1000.0), this);
        return true;
    }

    void state_changed(QScroller* scroller, QScroller::State state) {
        const QScroller::State before = states_.value(scroller, QScroller::Inactive);
        states_.insert(scroller, state);
        // A finger that lands on a flick stops it; that touch presses nothing.
        if (before == QScroller::Scrolling && state == QScroller::Pressed) stopped_ = scroller;
        if (state == QScroller::Inactive && stopped_ == scroller) stopped_ = nullptr;
        if (state != QScroller::Dragging || scroller->target() != viewport_.data()) return;
        // The touch became a drag.
        delay_.stop();
        held_.reset();
        if (touch_ == Touch::Given) {
            take_back_press();
            given_ = true;
        }
        if (touch_ == Touch::Held || touch_ == Touch::Given) touch_ = Touch::Dropped;
    }

    // The held press goes to the window as it came, which passes it on to the widget.
    void give_held_press() {
        if (window_.isNull() || !held_) return;
        sending_ = true;
        QCoreApplication::sendEvent(window_, held_.get());
        sending_ = false;
        held_.reset();
    }

    // A release far outside the widget ends its press without a click.
    void take_back_press() {
        if (target_.isNull()) return;
        const QPointF far_away(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
        QMouseEvent release(QEvent::MouseButtonRelease, far_away, far_away, far_away, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier, device_);
        sending_ = true;
        QCoreApplication::sendEvent(target_, &release);
        sending_ = false;
    }

    Touch touch_ = Touch::None;
    bool given_ = false;  // the press of the touch went to the widget before it was dropped
    QPointer<QWindow> window_;
    QPointer<QWidget> target_;
    QPointer<QWidget> viewport_;
    const QPointingDevice* device_ = nullptr;
    std::unique_ptr<QMouseEvent> held_;
    QBasicTimer delay_;
    bool sending_ = false;
    QHash<QScroller*, QScroller::State> states_;
    QScroller* stopped_ = nullptr;
};

}  // namespace

void enable_finger_scroll(QAbstractScrollArea* area) {
    if (area == nullptr || QCoreApplication::instance() == nullptr) return;
    QWidget* viewport = area->viewport();
    viewport->setProperty(FINGER_VIEWPORT, true);
    QScroller::grabGesture(viewport, QScroller::TouchGesture);
    QScroller* scroller = QScroller::scroller(viewport);
    QScrollerProperties properties = scroller->scrollerProperties();
    // The views scroll up and down only.
    properties.setScrollMetric(QScrollerProperties::HorizontalOvershootPolicy,
                               QVariant::fromValue(QScrollerProperties::OvershootAlwaysOff));
    scroller->setScrollerProperties(properties);
    PressGuard::instance().watch(scroller);
}

}  // namespace zirk::ui
