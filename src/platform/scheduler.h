#pragma once
// Deferred work on the interface thread: a call at the next idle moment, a continuation
// after the next frame and one-shot timers. Every call names a context object; when the
// context is gone by the time the call is due, the call is dropped.
#include <functional>

#include <QObject>

namespace zirk::platform {

class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs `fn` once the event being handled has finished.
    virtual void at_idle(QObject* context, std::function<void()> fn) = 0;
    // Runs `fn` once the next frame has been laid out.
    virtual void after_frame(QObject* context, std::function<void()> fn) = 0;
    // Runs `fn` once after `seconds`.
    virtual void after(double seconds, QObject* context, std::function<void()> fn) = 0;
};

}  // namespace zirk::platform
