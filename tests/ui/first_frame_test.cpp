// Work put off until the first frame: it runs once, after the window and its children have
// been painted, never before and never for a window that went first.
#include <memory>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>
#include <string>

#include "ui/first_frame.h"

namespace zirk::ui {
namespace {

// A child that notes each time it is painted.
class PaintNoter : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
};

void spin_until(const std::function<bool()>& done, int ms = 2000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(AfterFirstFrame, RunsOnceTheWindowsChildrenArePaintedAndOnlyOnce) {
    QWidget window;
    window.resize(412, 915);
    auto* child = new PaintNoter(&window);
    child->setGeometry(10, 10, 100, 100);
    std::vector<int> paints_seen;  // the child's paints each time the work ran
    bool at_moment = false;
    after_first_frame(&window, [&] { paints_seen.push_back(child->paints); });
    at_first_frame(&window, [&] { at_moment = child->paints > 0; });
    QApplication::processEvents();
    EXPECT_TRUE(paints_seen.empty()) << "ran before the window was even shown";
    window.show();
    spin_until([&] { return !paints_seen.empty(); });
    ASSERT_EQ(paints_seen.size(), 1u) << "the work never ran after the first frame";
    EXPECT_GE(paints_seen[0], 1) << "the work ran before the frame was painted";
    EXPECT_TRUE(at_moment) << "the immediate call came before the frame was painted";
    // Later frames run nothing more.
    child->update();
    window.resize(600, 960);
    spin_until([&] { return child->paints >= paints_seen[0] + 1; });
    QApplication::processEvents();
    EXPECT_EQ(paints_seen.size(), 1u);
}

// A window on screen already paints its next frame through an update request to its
// top-level widget: that frame counts too, as soon as it is painted.
TEST(AfterFirstFrame, CountsAFrameOfAWindowAlreadyOnScreen) {
    QWidget window;
    window.resize(300, 400);
    auto* child = new PaintNoter(&window);
    child->setGeometry(10, 10, 100, 100);
    window.show();
    spin_until([&] { return child->paints > 0; });
    ASSERT_GE(child->paints, 1);
    const int before = child->paints;
    int seen = -1;
    at_first_frame(&window, [&] { seen = child->paints; });
    child->update();
    spin_until([&] { return seen >= 0; });
    EXPECT_EQ(seen, before + 1) << "the frame after the update was not seen, or not at its moment";
}

TEST(AfterFirstFrame, NothingRunsForAWindowDestroyedFirst) {
    int ran = 0;
    {
        auto window = std::make_unique<QWidget>();
        window->resize(200, 200);
        after_first_frame(window.get(), [&] { ++ran; });
        at_first_frame(window.get(), [&] { ++ran; });
    }
    QWidget other;
    other.resize(200, 200);
    bool other_ran = false;
    after_first_frame(&other, [&] { other_ran = true; });
    other.show();
    spin_until([&] { return other_ran; });
    EXPECT_TRUE(other_ran);
    EXPECT_EQ(ran, 0);
}

}  // namespace
}  // namespace zirk::ui
