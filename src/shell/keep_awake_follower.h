#pragma once
// Which views keep the screen on: a game or the settlement holds it while the stage shows
// (not hidden, not minimised); every other view, or a hidden stage, lets it go.
#include <QObject>
#include <QString>

#include "platform/keep_awake.h"

class QEvent;
class QWidget;

namespace zirk {

class KeepAwakeFollower : public QObject {
public:
    // Follows the showing, hiding and minimising of `stage`; `device` may be null (the
    // screen then sleeps as the system says).
    KeepAwakeFollower(QWidget& stage, platform::KeepAwake* device);
    ~KeepAwakeFollower() override;
    KeepAwakeFollower(const KeepAwakeFollower&) = delete;
    KeepAwakeFollower& operator=(const KeepAwakeFollower&) = delete;

    // The stage switches to `view`.
    void enter_view(const QString& view);
    // Lets the screen go, whatever the view (the stage is on its way out).
    void release();
    bool holding() const { return holding_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QWidget& stage_;
    platform::KeepAwake* device_;
    QString view_;
    bool holding_ = false;
};

}  // namespace zirk
