// The check behind --quit-after-first-frame: it acts right after the watched window has painted
// a frame, never before, and only for frames after arm(). (That the program then ends with
// status 0 is tried on the real program in command_line_test.)
#include <QEventLoop>
#include <QPainter>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <functional>

#include "first_frame.h"

namespace {

class CountingWindow : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkGreen);
    }
};

// The app ends its event loop with status 0 after the frame; here the watch ends this loop so.
QEventLoop* running_loop = nullptr;
void end_loop_with_0() {
    if (running_loop != nullptr) running_loop->exit(0);
}

// Runs an event loop that ends by itself with status 7 after `ms`.
int run_loop_for_at_most(int ms) {
    QEventLoop loop;
    running_loop = &loop;
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(7); });
    const int status = loop.exec();
    running_loop = nullptr;
    return status;
}

TEST(QuitAfterFirstFrame, EndsRightAfterTheFirstFrameOnceArmed) {
    CountingWindow window;
    window.resize(200, 300);
    zirk::app::QuitAfterFirstFrame watch(&window, end_loop_with_0);
    window.show();
    // Not armed: the frames of showing the window do not end anything.
    EXPECT_EQ(run_loop_for_at_most(300), 7);
    ASSERT_GE(window.paints, 1);
    EXPECT_FALSE(watch.painted());

    const int before = window.paints;
    watch.arm();
    window.update();
    EXPECT_EQ(run_loop_for_at_most(5000), 0) << "the loop did not end after the frame";
    EXPECT_TRUE(watch.painted());
    EXPECT_EQ(window.paints, before + 1) << "the loop must end after the frame is painted, not before";
}

TEST(QuitAfterFirstFrame, AnotherWindowsFrameDoesNotCount) {
    CountingWindow watched, other;
    watched.resize(100, 100);
    other.resize(100, 100);
    zirk::app::QuitAfterFirstFrame watch(&watched, end_loop_with_0);
    watch.arm();
    other.show();
    EXPECT_EQ(run_loop_for_at_most(300), 7);
    EXPECT_GE(other.paints, 1);
    EXPECT_FALSE(watch.painted());
    watched.show();
    EXPECT_EQ(run_loop_for_at_most(5000), 0);
    EXPECT_GE(watched.paints, 1);
}

// A frame painted from the kept picture of the first view (a child named "ViewPicture") is
// not the view's own: the loop ends after the first frame painted once the picture is gone.
TEST(QuitAfterFirstFrame, AFramePaintedFromTheViewsPictureDoesNotCount) {
    CountingWindow window;
    window.resize(200, 300);
    auto* picture = new CountingWindow;
    picture->setParent(&window);
    picture->setObjectName(QStringLiteral("ViewPicture"));
    picture->setGeometry(window.rect());
    zirk::app::QuitAfterFirstFrame watch(&window, end_loop_with_0);
    watch.arm();
    window.show();
    EXPECT_EQ(run_loop_for_at_most(300), 7);
    ASSERT_GE(picture->paints, 1);
    EXPECT_FALSE(watch.painted());
    const int before = window.paints;
    delete picture;
    window.update();
    EXPECT_EQ(run_loop_for_at_most(5000), 0) << "the loop did not end after the live frame";
    EXPECT_TRUE(watch.painted());
    EXPECT_GT(window.paints, before);
}

}  // namespace
