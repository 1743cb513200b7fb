/*
 * Runs deferred calls on a virtual clock. The three scheduling methods queue entries through add,
 * and advance picks the earliest due one, moves the clock to it and runs it, until none is left
 * within the target time.
 */
#include "platform/fakes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace zirk::platform {

void FakeScheduler::add(Kind kind, double delay, QObject* context, std::function<void()> fn) {
    // The due time never lies in the past, while the delay is kept as asked. has_context tells a
    // call made without a context from one whose context has since been destroyed.
    entries_.push_back(Entry{kind, now_ + std::max(0.0, delay), delay, seq_++, context != nullptr,
                             QPointer<QObject>(context), std::move(fn)});
}

void FakeScheduler::at_idle(QObject* context, std::function<void()> fn) {
    add(Kind::Idle, 0.0, context, std::move(fn));
}

void FakeScheduler::after_frame(QObject* context, std::function<void()> fn) {
    add(Kind::Frame, 0.0, context, std::move(fn));
}

void FakeScheduler::after(double seconds, QObject* context, std::function<void()> fn) {
    add(Kind::Timer, seconds, context, std::move(fn));
}

void FakeScheduler::advance(double seconds) {
    const double target = now_ + std::max(0.0, seconds);
    // A tiny tolerance, so that 0.3 + 0.35 lands on a timer made for 0.65.
    constexpr double eps = 1e-9;
    for (;;) {
        auto next = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->due > target + eps) continue;
            if (next == entries_.end() || it->due < next->due - eps ||
                (std::abs(it->due - next->due) <= eps && it->seq < next->seq)) {
                next = it;
            }
        }
        if (next == entries_.end()) break;
        // Taken out before it runs, because the call may queue more and so move the vector's
        // storage.
        Entry entry = std::move(*next);
        entries_.erase(next);
        // The clock stands at the due time during the call: a 0.2 timer made at 0.3 falls due at
        // 0.5.
        now_ = std::max(now_, entry.due);
        if (entry.has_context && entry.context.isNull()) continue;
        if (entry.fn) entry.fn();
    }
    now_ = std::max(now_, target);
}

std::vector<double> FakeScheduler::pending_delays() const {
    std::vector<double> delays;
    for (const auto& e : entries_) delays.push_back(e.delay);
    return delays;
}

std::size_t FakeScheduler::pending_of(Kind kind) const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [kind](const Entry& e) { return e.kind == kind; }));
}

}  // namespace zirk::platform
