// The screen kept on while a game or the settlement shows.
#include "shell/keep_awake_follower.h"

#include <QEvent>
#include <QLatin1String>
#include <QWidget>

namespace zirk {

KeepAwakeFollower::KeepAwakeFollower(QWidget& stage, platform::KeepAwake* device) : stage_(stage), device_(device) {
    // Show, hide and minimise events of the stage reach follow() through this filter; nothing is
    // held yet, since view_ is still empty.
    stage_.installEventFilter(this);
}

KeepAwakeFollower::~KeepAwakeFollower() { release(); }

void KeepAwakeFollower::enter_view(const QString& view) {
    view_ = view;
    follow();
}

// Clearing holding_ makes a repeat call harmless: the destructor, coming after an explicit
// release(), does not release the device a second time.
void KeepAwakeFollower::release() {
    if (holding_ && device_ != nullptr) device_->release();
    holding_ = false;
}

bool KeepAwakeFollower::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &stage_) {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange) follow();
    }
    // The base filter returns false, so the stage still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void KeepAwakeFollower::follow() {
    if (device_ == nullptr) return;
    const bool playing = view_ == QLatin1String("game") || view_ == QLatin1String("settlement");
    const bool wanted = playing && stage_.isVisible() && !stage_.isMinimized();
    // The device is called only on a change, so holds and releases stay paired: going from "game"
    // to "settlement" on a visible stage finds both flags true and calls nothing.
    if (wanted == holding_) return;
    holding_ = wanted;
    if (wanted)
        device_->hold();
    else
        device_->release();
}

}  // namespace zirk
