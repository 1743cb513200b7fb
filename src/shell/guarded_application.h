#pragma once
// The application object of the app. Every event is delivered through notify(), and nothing
// thrown by what handles one (a press, a timer, a call queued from another thread, a
// dialog's own loop) leaves it: the work of that event stops where it failed, the event
// counts as handled, and once it is over the reporter the shell installed tells the user.
// The process goes on; what was saved stays saved.
#include <atomic>
#include <functional>

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace zirk {

// What the user is told when the handling of a press or of other work failed part way.
inline constexpr const char* ACTION_FAILED_MESSAGE =
    "Действие не выполнено до конца: произошёл сбой (например, не хватило памяти). Приложение продолжает работу.";

class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    ~GuardedApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs `work` under the same guard, for what runs outside any event (the start-up).
    void run(const std::function<void()>& work) noexcept;

    // What tells the user of a failure; it runs on the interface thread, at most once for
    // the failures that came before it ran. None: nothing is told. A failure of the
    // reporter itself is not reported again.
    void set_reporter(std::function<void()> reporter);

    // How many failures the guard has caught.
    int failures() const { return failures_.load(std::memory_order_relaxed); }

    // The application object, when it is a guarded one; none otherwise.
    static GuardedApplication* guarded() noexcept;

private:
    void failed() noexcept;

    std::function<void()> reporter_;  // set and run on the interface thread only
    std::atomic<bool> posted_{false};
    std::atomic<bool> reporting_{false};
    std::atomic<int> failures_{0};
};

}  // namespace zirk
