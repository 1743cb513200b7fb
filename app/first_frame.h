// Ends the event loop, with status 0, as soon as a window has painted its first frame: the
// first one of its live view, not one painted from the kept picture of that view.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace zirk::app {

class QuitAfterFirstFrame : public QObject {
public:
    // `then` runs once the frame is painted; by default it ends the event loop with status 0.
    explicit QuitAfterFirstFrame(QWidget* window, std::function<void()> then = {});
    ~QuitAfterFirstFrame() override;

    // Frames painted before this are not counted: the window may paint once while it is being
    // shown, before its first view is built.
    void arm();
    bool painted() const { return painted_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void()> then_;
    bool armed_ = false;
    bool painted_ = false;
};

}  // namespace zirk::app
