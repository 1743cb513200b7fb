#pragma once
// Reading the archive for a view off the interface thread. The work runs on a thread of its
// own, which is asked to stop and joined when another read starts or the object goes; its
// result comes back to the interface thread as a queued call, so that the interface never
// waits for the file, however large, and the view stays live meanwhile (its back arrow
// above all). Nothing the work throws leaves its thread: a failed work hands back the
// result given for a failure.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <QMetaObject>
#include <QObject>

namespace zirk {

class BackgroundRead {
public:
    BackgroundRead() : receiver_(std::make_unique<QObject>()) {}
    ~BackgroundRead() { stop(); }
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // Runs `work` on a thread of its own (stopping the read before), then `done` with its
    // result on the thread that called this, unless stop() or another start() came first.
    // When the work fails (no memory, above all), `done` gets `failed` instead, made here
    // beforehand: what the view shows for a file it could not read.
    template <class Result>
    void start(std::function<Result(std::stop_token)> work, std::function<void(Result&)> done, Result failed) {
        stop();
        const unsigned serial = serial_;
        QObject* receiver = receiver_.get();
        // Made before the thread, so that a failure has its result without any memory.
        auto result = std::make_shared<std::optional<Result>>(std::move(failed));
        running_.fetch_add(1, std::memory_order_acq_rel);
        const auto run = [this, serial, receiver, result, work = std::move(work), done = std::move(done)](
                             std::stop_token stop) noexcept {
            try {
                Result made = work(stop);
                *result = std::move(made);
            } catch (...) {
                // The failure's result stands.
            }
            give_back_memory();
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
            running_.fetch_sub(1, std::memory_order_acq_rel);
        };
        try {
            thread_ = std::jthread(run);
        } catch (...) {
            run(std::stop_token());  // no thread to be had: read here and now
        }
    }

    // Stops the read under way, if any, and drops its result.
    void stop() {
        ++serial_;
        if (thread_.joinable()) {
            thread_.request_stop();
            thread_.join();
        }
    }

    // Hands the memory a read freed back to the system: a thread of its own allocates from
    // an area of its own, which would otherwise keep the peak of the largest file read.
    static void give_back_memory() {
#ifdef __GLIBC__
        ::malloc_trim(0);
#endif
    }

    // How many reads of any view are under way in the process (tests wait for none).
    static int running() { return running_.load(std::memory_order_acquire); }

private:
    std::unique_ptr<QObject> receiver_;  // lives on the interface thread; goes after the thread
    unsigned serial_ = 0;                // read and changed on the interface thread only
    std::jthread thread_;
    static inline std::atomic<int> running_{0};
};

}  // namespace zirk
