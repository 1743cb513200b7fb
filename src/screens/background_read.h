#pragma once
// Reading the archive for a view off the interface thread. The work runs on a thread of its
// own and its result comes back to the interface thread as a queued call, so that the
// interface never waits for the file, however large, and the view stays live meanwhile (its
// back arrow above all). Nothing the work throws leaves its thread: a failed work hands back
// the result given for a failure.
//
// A new start (a view left and opened again) never waits for the read under way either: that
// read is asked to stop and left to end on its own beside the new one, its result dropped
// (the views' works look at the request before each game). A read left is let go (its thread
// joined) at a later start once it has ended; the object's end asks every read still running
// to stop and waits for it, so that no thread outlives the object and no result comes after
// it. A read stopped by the object's end leaves the memory it freed to the next trim (the
// process's end, most often): the end waits for no more than the game each read was at and
// the letting go of what it had gathered.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#include <QMetaObject>
#include <QObject>

#include "screens/freed_memory.h"

namespace zirk {

class BackgroundRead {
public:
    BackgroundRead() : receiver_(std::make_unique<QObject>()) {}
    ~BackgroundRead() {
        ending_.store(true, std::memory_order_release);
        for (Read& r : reads_) r.thread.request_stop();  // all at once, then each waited for
        reads_.clear();
    }
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Runs `work` on a thread of its own, then `done` with its result on the thread that
    // called this, unless stop() or another start() came first. The read under way, if any,
    // is asked to stop and never waited for. When the work fails (no memory, above all),
    // `done` gets `failed` instead, made here beforehand: what the view shows for a file it
    // could not read.
    template <class Result>
    void start(std::function<Result(std::stop_token)> work, std::function<void(Result&)> done, Result failed) {
        stop();
        const unsigned serial = serial_;
        QObject* receiver = receiver_.get();
        // Made before the thread, so that a failure has its result without any memory.
        auto result = std::make_shared<std::optional<Result>>(std::move(failed));
        auto ended = std::make_shared<std::atomic<bool>>(false);
        running_.fetch_add(1, std::memory_order_acq_rel);
        const auto run = [this, serial, receiver, result, ended, work = std::move(work), done = std::move(done)](
                             std::stop_token stop) noexcept {
            try {
                Result made = work(stop);
                *result = std::move(made);
            } catch (...) {
                // The failure's result stands.
            }
            // The read's peak, held by its thread's area; a read left behind gives it back off
            // the interface thread, the object's end does not wait for it.
            if (!ending_.load(std::memory_order_acquire)) give_back_freed_memory();
            if (!stop.stop_requested()) {
                try {
                    QMetaObject::invokeMethod(
                        receiver,
                        [this, serial, result, done] {
                            // Whatever the view throws as it is built goes to the
                            // application's guard, which tells it.
                            if (serial == serial_) done(**result);  // else a later read, or none wanted
                        },
                        Qt::QueuedConnection);
                } catch (...) {
                    // No memory to hand the result over: the view keeps its place.
                }
            }
            ended->store(true, std::memory_order_release);
            running_.fetch_sub(1, std::memory_order_acq_rel);
        };
        bool held = false;
        try {
            reads_.push_back(Read{ended, std::jthread()});
            held = true;
            reads_.back().thread = std::jthread(run);
        } catch (...) {
            if (held) reads_.pop_back();
            run(std::stop_token());  // no thread to be had: read here and now
        }
    }

    // Asks the read under way, if any, to stop and drops its result, without waiting for it.
    void stop() {
        ++serial_;
        for (Read& r : reads_) r.thread.request_stop();
        let_go_ended();
    }

    // The reads this object still holds: the latest one, and those left that had not ended
    // at the last start or stop.
    std::size_t held() const { return reads_.size(); }

    // How many reads of any view are under way in the process (tests wait for none).
    static int running() { return running_.load(std::memory_order_acquire); }

private:
    struct Read {
        std::shared_ptr<std::atomic<bool>> ended;  // set by the thread as its last deed
        std::jthread thread;
    };

    // Every read whose work has ended is superseded by now: its thread, left only to hand its
    // result over, is joined at once.
    void let_go_ended() {
        reads_.remove_if([](const Read& r) { return r.ended->load(std::memory_order_acquire); });
    }

    std::unique_ptr<QObject> receiver_;  // lives on the interface thread; goes after the threads
    unsigned serial_ = 0;                // read and changed on the interface thread only
    std::list<Read> reads_;              // read and changed on the interface thread only
    std::atomic<bool> ending_{false};    // set by the object's end, read by the reads
    static inline std::atomic<int> running_{0};
};

}  // namespace zirk
