// A burst of size changes, as a window being turned or dragged gives them: the view is built
// once for the last size, its pictures are stretched from the copies held until the copies
// at the new size have been made, and the frame it settles on is the one a fresh start at
// that size paints.
#include <functional>
#include <string>
#include <vector>

#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include "screens/game_test_support.h"
#include "screens/stage_widgets.h"
#include "screens/support/controller_fixture.h"

namespace zirk::testing {
namespace {

json running_game() { return new_game("zirk", first_names(2)); }

// Counts the layers laid on the stage: each build of a view lays its own.
class LayerCount : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent*>(event)->child()->isWidgetType()) ++added;
        return false;
    }
    int added = 0;
};

struct BurstCase {
    const char* name;
    std::function<void(ControllerHarness&)> show;
    double gap_seconds;     // between two changes of the burst
    double settle_seconds;  // what the view waits after the last change before it is built
    std::vector<QSize> sizes;  // the burst, after a start at 412×915
};

class SizeBurst : public ::testing::TestWithParam<BurstCase> {};

int stretched_pictures(ControllerHarness& h) {
    int n = 0;
    for (const ImageBox* box : h.c().findChildren<ImageBox*>()) n += box->isVisible() && box->drawn_stretched();
    return n;
}

TEST_P(SizeBurst, IsBuiltOnceAndEndsAsAFreshStartAtTheLastSize) {
    const BurstCase& burst = GetParam();
    forget_decoded_pictures();  // only what this run uses is held
    ControllerHarness resized;
    resized.start(412, 915);
    burst.show(resized);
    resized.pump();

    LayerCount burst_builds;
    resized.c().installEventFilter(&burst_builds);
    bool stretched = false;
    for (const QSize& size : burst.sizes) {
        // The change and the frame painted at once at the new size, with nothing between.
        resized.c().resize(size);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        stretched = stretched || stretched_pictures(resized) > 0;
        if (burst.gap_seconds > 0) resized.advance(burst.gap_seconds);
    }
    // The view built for the last size, painted before its pictures at that size come in.
    resized.scheduler.advance(burst.settle_seconds);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    stretched = stretched || stretched_pictures(resized) > 0;
    EXPECT_TRUE(stretched) << "the pictures at a new size are stretched from the copies held meanwhile";
    resized.advance(1.0);
    resized.c().removeEventFilter(&burst_builds);
    EXPECT_EQ(stretched_pictures(resized), 0) << "every picture came in at its own size";
    const QImage after_burst = resized.grab();

    // What one build of the view lays on the stage at that size.
    LayerCount one_build;
    resized.c().installEventFilter(&one_build);
    burst.show(resized);
    resized.pump();
    resized.c().removeEventFilter(&one_build);
    ASSERT_GT(one_build.added, 0);
    EXPECT_EQ(burst_builds.added, one_build.added) << "the burst built the view once";

    // A fresh start at the last size, with no picture of the first run held.
    forget_decoded_pictures();
    ControllerHarness fresh;
    const QSize last = burst.sizes.back();
    fresh.start(last.width(), last.height());
    burst.show(fresh);
    fresh.pump();
    const QImage fresh_start = fresh.grab();
    ASSERT_EQ(after_burst.size(), fresh_start.size());
    EXPECT_TRUE(after_burst == fresh_start) << "the settled frame differs from a fresh start's";
}

const std::vector<QSize> TURNED = {{915, 412}, {600, 960}, {412, 820}, {915, 412}};

INSTANTIATE_TEST_SUITE_P(
    Views, SizeBurst,
    ::testing::Values(BurstCase{"home", [](ControllerHarness& h) { h.c()._show_home(); }, 0.0, 0.0, TURNED},
                      BurstCase{"game", [](ControllerHarness& h) { h.c()._show_game(running_game()); }, 0.0,
                                MainController::GAME_LAYOUT_SETTLE_SECONDS, TURNED},
                      BurstCase{"game_dragged", [](ControllerHarness& h) { h.c()._show_game(running_game()); }, 0.05,
                                MainController::GAME_LAYOUT_SETTLE_SECONDS,
                                {{430, 915}, {470, 900}, {520, 880}, {600, 860}}}),
    [](const ::testing::TestParamInfo<BurstCase>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace zirk::testing
