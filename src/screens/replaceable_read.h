#pragma once
// A read for a view that is made again each time it opens (the list of the kept copies of
// the archive, each walked whole to count its games). Its work runs on a thread of its own
// and its result comes back to the interface thread as a queued call, as with
// BackgroundRead; but a new start never waits for the read under way, which cannot be
// stopped part way: that read is left to end on its own beside the new one, and its result
// is dropped. A read left is let go (its thread joined) at a later start once it has ended;
// the object's end waits for every read still running, so that no thread outlives it.
#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <stop_token>
#include <utility>

#include "screens/background_read.h"

namespace zirk {

class ReplaceableRead {
public:
    ReplaceableRead() = default;
    ReplaceableRead(const ReplaceableRead&) = delete;
    ReplaceableRead& operator=(const ReplaceableRead&) = delete;
    ~ReplaceableRead() = default;  // each read's end joins its thread

    // Runs `work` on a thread of its own, then `done` with its result on the thread that
    // called this, unless another start() came first. A work that fails hands `failed` to
    // `done` instead (see BackgroundRead::start).
    template <class Result>
    void start(std::function<Result(std::stop_token)> work, std::function<void(Result&)> done, Result failed) {
        let_go_ended();
        const unsigned serial = ++serial_;
        auto ended = std::make_shared<std::atomic<bool>>(false);
        reads_.push_back(Read{ended, std::make_unique<BackgroundRead>()});
        reads_.back().read->start<Result>(
            [ended, work = std::move(work)](std::stop_token stop) {
                const EndMark mark{*ended};
                return work(stop);
            },
            [this, serial, done = std::move(done)](Result& result) {
                if (serial == serial_) done(result);  // else a later read's result is wanted
            },
            std::move(failed));
    }

    // The reads this object still holds: the latest one, and those left that had not ended
    // at the last start.
    std::size_t held() const { return reads_.size(); }

private:
    // Tells that the work has ended, however it ended.
    struct EndMark {
        std::atomic<bool>& ended;
        ~EndMark() { ended.store(true, std::memory_order_release); }
    };
    struct Read {
        std::shared_ptr<std::atomic<bool>> ended;
        std::unique_ptr<BackgroundRead> read;
    };

    // Every read whose work has ended is superseded by now: its thread, left only to hand its
    // result over, is joined at once.
    void let_go_ended() {
        reads_.remove_if([](const Read& r) { return r.ended->load(std::memory_order_acquire); });
    }

    std::list<Read> reads_;
    unsigned serial_ = 0;  // read and changed on the interface thread only
};

}  // namespace zirk
