#include "shell/guarded_application.h"

#include <utility>

#include <QCoreApplication>
#include <QMetaObject>

namespace zirk {

namespace {

GuardedApplication* the_guarded = nullptr;

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) { the_guarded = this; }

GuardedApplication::~GuardedApplication() {
    if (the_guarded == this) the_guarded = nullptr;
}

GuardedApplication* GuardedApplication::guarded() noexcept { return the_guarded; }

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        failed();
        return true;
    }
}

void GuardedApplication::run(const std::function<void()>& work) noexcept {
    try {
        work();
    } catch (...) {
        failed();
    }
}

void GuardedApplication::set_reporter(std::function<void()> reporter) { reporter_ = std::move(reporter); }

void GuardedApplication::failed() noexcept {
    failures_.fetch_add(1, std::memory_order_relaxed);
    // The report itself failed: it is not reported again, or a lasting failure (no memory)
    // would report itself for ever.
    if (reporting_.exchange(false)) return;
    // One report stands for every failure before it runs.
    if (posted_.exchange(true)) return;
    try {
        QMetaObject::invokeMethod(
            this,
            [this] {
                posted_.store(false);
                if (!reporter_) return;
                reporting_.store(true);
                reporter_();
                reporting_.store(false);
            },
            Qt::QueuedConnection);
    } catch (...) {
        posted_.store(false);  // no memory even to post the report: the next failure tries again
    }
}

}  // namespace zirk
