// A read started again while the last one runs (a view left and opened again): the new start
// never waits for the read under way, only the latest result comes back, a read left is let
// go once it has ended, and no thread outlives the object. The reads here block until the
// test lets them go, and pay no heed to a request to stop unless told to.
#include "screens/background_read.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

namespace zirk {
namespace {

using Texts = std::vector<std::string>;

// A read that waits until it is let go (or, when it heeds it, asked to stop), telling when it
// began and ended.
class HeldRead {
public:
    ~HeldRead() { let_go(); }

    std::function<std::string(std::stop_token)> work(std::string result, bool heeds_stop = false) {
        return [this, result, heeds_stop](std::stop_token stop) {
            std::unique_lock lock(mutex_);
            began_ = true;
            changed_.notify_all();
            if (heeds_stop) {
                changed_.wait(lock, stop, [this] { return let_go_; });
            } else {
                changed_.wait(lock, [this] { return let_go_; });
            }
            ended_ = true;
            return result;
        };
    }
    void let_go() {
        const std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }
    void wait_until_begun() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return began_; });
    }
    bool ended() {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

private:
    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool began_ = false, let_go_ = false, ended_ = false;
};

// Lets the interface thread's queued calls run until `until` holds (or a long while passed).
template <class Condition>
void run_events_until(Condition until) {
    for (int spin = 0; !until() && spin < 60000; ++spin) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
}

// Lets go of a held read should the start wrongly wait for it, so that the test fails
// instead of hanging.
class LetGoAfterAWhile {
public:
    explicit LetGoAfterAWhile(HeldRead& held)
        : thread_([&held](std::stop_token stop) {
              std::mutex m;
              std::unique_lock lock(m);
              std::condition_variable_any().wait_for(lock, stop, std::chrono::seconds(30), [] { return false; });
              held.let_go();
          }) {}

private:
    std::jthread thread_;
};

TEST(BackgroundRead, ANewStartNeverWaitsForTheReadUnderWayAndOnlyTheLatestResultComes) {
    BackgroundRead read;
    Texts got;
    const auto keep = [&got](std::string& text) { got.push_back(text); };
    HeldRead first;
    read.start<std::string>(first.work("the old folder"), keep, "failed");
    first.wait_until_begun();
    {
        const LetGoAfterAWhile safety(first);
        read.start<std::string>([](std::stop_token) { return std::string("the folder now"); }, keep, "failed");
        EXPECT_FALSE(first.ended()) << "the new start waited for the read under way";
        EXPECT_EQ(read.held(), 2u);
        run_events_until([&] { return !got.empty(); });
        EXPECT_EQ(got, Texts{"the folder now"});
        EXPECT_FALSE(first.ended());

        // The read left ends on its own; its result is dropped.
        first.let_go();
        run_events_until([&] { return first.ended() && BackgroundRead::running() == 0; });
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(got, Texts{"the folder now"});
    }

    // The next start lets go of both ended reads; a work that fails hands over its failure.
    read.start<std::string>([](std::stop_token) -> std::string { throw std::runtime_error("gone"); }, keep, "failed");
    EXPECT_EQ(read.held(), 1u);
    run_events_until([&] { return got.size() == 2; });
    EXPECT_EQ(got, (Texts{"the folder now", "failed"}));
}

// A read left is asked to stop: one that heeds it ends on its own and is let go at the next
// start or stop, which waits for neither. The object's end waits for every read still
// running, and afterwards no read of it runs and no result of one comes back.
TEST(BackgroundRead, AReadLeftIsAskedToStopAndTheEndWaitsForEveryReadStillRunning) {
    Texts got;
    const auto keep = [&got](std::string& text) { got.push_back(text); };
    HeldRead first, second;
    {
        std::jthread late;
        BackgroundRead read;
        read.start<std::string>(first.work("first", true), keep, "failed");
        first.wait_until_begun();
        read.start<std::string>(second.work("second"), keep, "failed");
        second.wait_until_begun();
        run_events_until([&] { return first.ended(); });
        EXPECT_TRUE(first.ended()) << "the read left was not asked to stop";

        read.stop();
        EXPECT_FALSE(second.ended()) << "stop() waited for the read under way";
        EXPECT_EQ(read.held(), 1u);  // the read ended is let go, the one that runs on is held

        // The read still running ends a moment after the object's end began.
        late = std::jthread([&second] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            second.let_go();
        });
    }
    EXPECT_TRUE(second.ended());
    EXPECT_EQ(BackgroundRead::running(), 0);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace zirk
