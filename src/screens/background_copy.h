#pragma once
// A copy of the archive made from a view (a copy saved, a copy restored, the spreadsheet
// table) runs on a thread of its own (BackgroundRead), so that the interface never waits for
// the file, however large. Meanwhile the view shows it is busy: the buttons that would start
// another copy or touch the archive are held disabled, those of the view rebuilt meanwhile
// too, until the result comes back to the interface thread. A copy under way is never
// stopped: the object's end waits for it.
#include <functional>
#include <stop_token>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "screens/background_read.h"

namespace zirk {

class BackgroundCopy {
public:
    bool busy() const { return busy_; }

    // Holds `button` while a copy is under way (disabled at once when one is).
    void hold(QWidget* button) {
        if (button == nullptr) return;
        held_.emplace_back(button);
        button->setEnabled(!busy_);
    }

    // Runs `work` on a thread of its own, then `done` with its result on the interface
    // thread. Nothing starts while another copy is under way. Whatever `work` throws is
    // taken as its default result (each of the copies' results says Failed by default).
    template <class Result>
    void run(std::function<Result()> work, std::function<void(Result&)> done) {
        if (busy_) return;
        set_busy(true);
        read_.start<Result>(
            [work = std::move(work)](std::stop_token) {
                try {
                    return work();
                } catch (...) {
                    return Result{};
                }
            },
            [this, done = std::move(done)](Result& result) {
                set_busy(false);
                done(result);
            },
            Result{});
    }

private:
    void set_busy(bool busy) {
        busy_ = busy;
        std::vector<QPointer<QWidget>> alive;
        for (const QPointer<QWidget>& b : held_) {
            if (b.isNull()) continue;
            b->setEnabled(!busy);
            alive.push_back(b);
        }
        held_ = std::move(alive);
    }

    bool busy_ = false;
    std::vector<QPointer<QWidget>> held_;
    BackgroundRead read_;  // last: it goes first, waiting for a copy under way
};

}  // namespace zirk
