// A view of the archive left while its read is held up and opened again at once: the opening
// never waits for the read left, the view shows it is loading meanwhile, and once the reads
// go on it shows the archive. The reads are held where a view's read really waits: for an
// update of the archive's summary under way on another thread. A read asked to stop there
// (the app closed) ends at once, without waiting for the update.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QLabel>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <gtest/gtest.h>

#include "core/known_players.h"
#include "screens/background_read.h"
#include "screens/setup_screen.h"
#include "storage/completion_summary.h"
#include "storage/data_files.h"
#include "storage/json_text.h"
#include "support/controller_fixture.h"

namespace zirk::testing {
namespace {

// An update of the summary under way on a thread of its own until let go, or until a long
// while passed: a view that wrongly waited for its read left gets on, and the test fails
// instead of hanging.
class HeldSummaryUpdate {
public:
    HeldSummaryUpdate()
        : thread_([this] {
              const SummaryUpdate update;
              std::unique_lock lock(mutex_);
              held_ = true;
              changed_.notify_all();
              if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return let_go_; })) timed_out_ = true;
          }) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return held_; });
    }
    ~HeldSummaryUpdate() { let_go(); }
    HeldSummaryUpdate(const HeldSummaryUpdate&) = delete;
    HeldSummaryUpdate& operator=(const HeldSummaryUpdate&) = delete;

    void let_go() {
        const std::lock_guard lock(mutex_);
        let_go_ = true;
        changed_.notify_all();
    }
    bool timed_out() {
        const std::lock_guard lock(mutex_);
        return timed_out_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false, let_go_ = false, timed_out_ = false;
    std::jthread thread_;  // last: it goes first
};

struct ReopenedView {
    const char* name;
    std::function<void(MainController&)> show;
    std::function<bool(ControllerHarness&)> loading;
    // What the view shows of the archive of Аня's and Вика's games.
    std::function<bool(ControllerHarness&)> shows_archive;
};

void PrintTo(const ReopenedView& view, std::ostream* out) { *out << view.name; }

bool history_shows_archive(ControllerHarness& h) {
    QStringList lines;
    for (QWidget* panel : h.c().findChildren<QWidget*>(QStringLiteral("HistoryPanel"))) {
        lines += panel->property("history_lines").toStringList();
    }
    return lines.contains(QStringLiteral("Аня, Боря")) && lines.contains(QStringLiteral("Вика, Боря"));
}

bool statistics_shows_archive(ControllerHarness& h) {
    const auto* games = h.by_name<QLabel>(QStringLiteral("StatisticsGames"));
    return games != nullptr && games->text() == QStringLiteral("Игр: 2");
}

bool setup_knows_archive(ControllerHarness& h) {
    int found = 0;
    for (const KnownPlayer& p : h.c().setup_screen().known_players().players()) {
        if (p.name == "Аня" || p.name == "Вика") ++found;
    }
    return found == 2;
}

const ReopenedView REOPENED_VIEWS[] = {
    {"CompletedGames", [](MainController& m) { m._show_completed_history(); },
     [](ControllerHarness& h) { return h.by_name(QStringLiteral("HistoryLoading")) != nullptr; }, history_shows_archive},
    {"Statistics", [](MainController& m) { m._show_statistics(); },
     [](ControllerHarness& h) { return h.by_name(QStringLiteral("StatisticsLoading")) != nullptr; },
     statistics_shows_archive},
    {"Setup", [](MainController& m) { m._show_setup(GameMode::Zirk); },
     [](ControllerHarness& h) { return h.c().setup_screen().known_players().loading(); }, setup_knows_archive},
};

class ViewsReopenedDuringRead : public ControllerTest, public ::testing::WithParamInterface<ReopenedView> {
protected:
    ViewsReopenedDuringRead() { cache_dir = cache.path(); }

    static json game_of(const char* first, const char* completed_at) {
        return json{{"mode", "zirk"},
                    {"status", "completed"},
                    {"players", json::array({{{"name", first}, {"balance", 50}}, {{"name", "Боря"}, {"balance", -50}}})},
                    {"settlement", json::array({{{"from", "Боря"}, {"to", first}, {"amount", 50}}})},
                    {"completed_at", completed_at},
                    {"app_data_id", APP_DATA_ID}};
    }
    // The queued calls and layouts of the interface thread, without waiting for the reads.
    static void events() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    QTemporaryDir cache;  // no summary in it: every view's read walks the archive
};

TEST_P(ViewsReopenedDuringRead, OpeningAgainNeverWaitsForTheReadLeftAndShowsTheArchiveInTheEnd) {
    const ReopenedView& view = GetParam();
    write_file(HISTORY_PATH, to_file_text(json::array({game_of("Вика", "2024-05-02T10:00:00"),
                                                       game_of("Аня", "2024-05-01T10:00:00")})));
    start();
    {
        HeldSummaryUpdate held;
        view.show(c());
        events();
        EXPECT_TRUE(view.loading(*this)) << "the read was not held up";
        c()._show_home();
        events();

        view.show(c());
        EXPECT_FALSE(held.timed_out()) << "opening the view again waited for the read left";
        events();
        EXPECT_TRUE(view.loading(*this));
        EXPECT_FALSE(view.shows_archive(*this));
    }
    pump();  // waits for every read
    EXPECT_FALSE(view.loading(*this));
    EXPECT_TRUE(view.shows_archive(*this));
}

TEST_P(ViewsReopenedDuringRead, ClosingWhileTheReadWaitsForAnUpdateNeverWaitsForTheUpdate) {
    const ReopenedView& view = GetParam();
    write_file(HISTORY_PATH, to_file_text(json::array({game_of("Аня", "2024-05-01T10:00:00")})));
    start();
    HeldSummaryUpdate held;
    view.show(c());
    events();
    ASSERT_TRUE(view.loading(*this)) << "the read was not held up";
    controller.reset();  // waits for the reads of every view
    EXPECT_FALSE(held.timed_out()) << "closing waited for the update the read was waiting for";
    EXPECT_EQ(BackgroundRead::running(), 0);
}

INSTANTIATE_TEST_SUITE_P(Views, ViewsReopenedDuringRead, ::testing::ValuesIn(REOPENED_VIEWS),
                         [](const ::testing::TestParamInfo<ReopenedView>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zirk::testing
