// A start into a running game or a settlement painted from the kept picture of that view:
// the picture's frame is the live view's frame byte for byte, it is shown only for exactly
// what it was made for, and no input reaches the stage before the live view exists.
#include <functional>
#include <string>
#include <tuple>

#include <QBackingStore>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QPaintDevice>
#include <QPoint>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include "screens/support/controller_fixture.h"
#include "shell/first_view_picture.h"
#include "ui/first_frame.h"

namespace zirk::testing {
namespace {

json settlement_game(const char* mode = "kolhoz", int first_balance = 300) {
    json g = running_game();
    g["mode"] = mode;
    g["status"] = "settlement";
    g["players"] = json::array({{{"name", "Иван"}, {"balance", first_balance}}, {{"name", "Пётр"}, {"balance", -first_balance}}});
    return g;
}

json running_of(const char* mode, const char* first_name = "Иван") {
    json g = running_game();
    g["mode"] = mode;
    g["players"][0]["name"] = first_name;
    return g;
}

// The frame on screen, as the window's backing store holds it.
QImage frame_of(QWidget& window) {
    QBackingStore* store = window.backingStore();
    QPaintDevice* device = store != nullptr ? store->paintDevice() : nullptr;
    if (device == nullptr || device->devType() != QInternal::Image) return {};
    return static_cast<const QImage*>(device)->copy();
}

class FirstViewPictureTest : public ControllerTest {
protected:
    QTemporaryDir cache;

    void SetUp() override { cache_dir = cache.path(); }

    QString picture_file(FirstView view) const { return first_view_picture_file(cache_dir, view); }

    // What a start showed at its first frame, and its frames.
    struct Start {
        bool picture_at_first_frame = false;
        QImage first_frame;  // the first frame after start-up
        QImage live_frame;   // once everything is painted
    };

    // A start that fills the cache folder with the copies of the stage's pictures: its first
    // frame is painted while they are made, without them, and is not kept.
    void first_start_ever(int w = 412, int h = 915) {
        EXPECT_FALSE(start_run(w, h).picture_at_first_frame);
    }

    // Makes the window, then starts (as a new run of the app) and waits for its frames.
    Start start_run(int w, int h, const std::function<void()>& at_first_frame = {}) {
        destroy();
        forget_stage_pictures();
        make(w, h);
        Start out;
        bool framed = false;
        ui::at_first_frame(controller.get(), [&] {
            out.picture_at_first_frame = c().showing_first_view_picture();
            out.first_frame = frame_of(c());
            framed = true;
            if (at_first_frame) at_first_frame();
        });
        controller->start();
        QElapsedTimer waited;
        waited.start();
        while (!framed && waited.elapsed() < 5000) QTest::qWait(1);
        EXPECT_TRUE(framed) << "no frame after start-up";
        // The live view's own frame follows.
        bool live = false;
        ui::at_first_frame(controller.get(), [&] { live = true; });
        controller->update();
        while (!live && waited.elapsed() < 10000) QTest::qWait(1);
        pump();
        c().wait_for_first_view_picture();
        out.live_frame = frame_of(c());
        return out;
    }
};

using Case = std::tuple<FirstView, QSize>;

class EveryWindow : public FirstViewPictureTest, public ::testing::WithParamInterface<Case> {};

// The core of it: a start that shows the picture paints the live view's very pixels, at
// every reference size (and at the ratio the run is given: the suite runs it at 1 and 2).
TEST_P(EveryWindow, ThePictureFrameIsTheLiveViewsFrame) {
    const auto [view, size] = GetParam();
    write_state(view == FirstView::Resume ? running_of("kolhoz") : settlement_game());
    first_start_ever(size.width(), size.height());
    ASSERT_FALSE(QFileInfo::exists(picture_file(view))) << "a frame without the stage's pictures was kept";
    const Start made = start_run(size.width(), size.height());
    ASSERT_FALSE(made.picture_at_first_frame) << "no picture is kept before the first start";
    // In device pixels, at the ratio the run asks for.
    const qreal ratio = qEnvironmentVariableIsSet("QT_SCALE_FACTOR") ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble() : 1.0;
    ASSERT_EQ(c().devicePixelRatioF(), ratio);
    ASSERT_EQ(made.first_frame.size(), size * ratio);
    // The backing store holds exactly what the stage paints.
    QImage rendered = c().grab().toImage().convertToFormat(made.live_frame.format());
    rendered.setDevicePixelRatio(made.live_frame.devicePixelRatio());
    EXPECT_TRUE(rendered == made.live_frame) << "the backing store's frame is not the stage's rendering";
    ASSERT_TRUE(QFileInfo::exists(picture_file(view))) << "the live view's first frame was not kept";

    const Start shown = start_run(size.width(), size.height());
    ASSERT_TRUE(shown.picture_at_first_frame) << "the kept picture was not shown";
    ASSERT_FALSE(shown.first_frame.isNull());
    EXPECT_EQ(shown.first_frame.size(), made.first_frame.size());
    EXPECT_TRUE(shown.first_frame == made.first_frame) << "the picture's frame differs from the live view's first frame";
    EXPECT_TRUE(shown.live_frame == shown.first_frame) << "the live view that followed painted other pixels";
    EXPECT_FALSE(c().showing_first_view_picture());
    EXPECT_EQ(c().current_view(), view == FirstView::Resume ? "resume" : "settlement");
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
    const QSize size = std::get<1>(info.param);
    return std::string(std::get<0>(info.param) == FirstView::Resume ? "resume_" : "settlement_") +
           std::to_string(size.width()) + "x" + std::to_string(size.height());
}

INSTANTIATE_TEST_SUITE_P(
    ReferenceSizes, EveryWindow,
    ::testing::Combine(::testing::Values(FirstView::Resume, FirstView::Settlement),
                       ::testing::Values(QSize(412, 915), QSize(360, 780), QSize(600, 960), QSize(915, 412),
                                         QSize(800, 450), QSize(960, 600), QSize(1280, 800))),
    case_name);

// A picture made for anything else is never shown; one made for another game of the same
// mode is (the resume view shows only the mode).
TEST_F(FirstViewPictureTest, APictureIsShownOnlyForWhatItWasMadeFor) {
    struct Row {
        const char* what;
        json made_for, started_with;
        QSize made_at, started_at;
        json settings;  // stored before the second start; null: none
        bool shown;
    };
    const QSize phone(412, 915);
    const Row rows[] = {
        {"another running game of the same mode", running_of("zirk"), running_of("zirk", "Олег"), phone, phone, nullptr,
         true},
        {"a running game of another mode", running_of("zirk"), running_of("kolhoz"), phone, phone, nullptr, false},
        {"another settlement", settlement_game("kolhoz", 300), settlement_game("kolhoz", 400), phone, phone, nullptr,
         false},
        {"a running game where a settlement was kept", settlement_game(), running_of("kolhoz"), phone, phone, nullptr,
         false},
        {"another window size", running_of("zirk"), running_of("zirk"), phone, QSize(360, 780), nullptr, false},
        {"other settings", settlement_game(), settlement_game(), phone, phone, json{{"ui_sounds", false}}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QDir(cache_dir).removeRecursively();
        QFile::remove(path_of(SETTINGS_PATH));
        write_state(row.made_for);
        first_start_ever(row.made_at.width(), row.made_at.height());
        (void)start_run(row.made_at.width(), row.made_at.height());
        if (!row.settings.is_null()) write_settings(row.settings);
        write_state(row.started_with);
        const Start second = start_run(row.started_at.width(), row.started_at.height());
        EXPECT_EQ(second.picture_at_first_frame, row.shown);
        EXPECT_FALSE(c().showing_first_view_picture());
        EXPECT_EQ(c().current_view(), row.started_with["status"] == "running" ? "resume" : "settlement");
    }
}

// A damaged or short picture is not shown, and the start that builds the live view instead
// makes it again; with no cache folder the start is as it always was and keeps nothing.
TEST_F(FirstViewPictureTest, ADamagedPictureIsMadeAgainAndNoCacheFolderKeepsNone) {
    const std::function<void(QByteArray&)> damages[] = {
        [](QByteArray& bytes) { bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10); },
        [](QByteArray& bytes) { bytes.chop(4); },
        [](QByteArray& bytes) { bytes = "not a picture"; },
    };
    write_state(settlement_game());
    first_start_ever();
    for (const auto& damage : damages) {
        (void)start_run(412, 915);
        QFile file(picture_file(FirstView::Settlement));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        damage(bytes);
        ASSERT_TRUE(file.resize(0));
        ASSERT_TRUE(file.seek(0));
        file.write(bytes);
        file.close();
        // With what a write cut off before its rename left beside it.
        const QString stray = QFileInfo(file).absolutePath() + QStringLiteral("/.settlement.pixels.tmp-Ab12Cd");
        QFile(stray).open(QIODevice::WriteOnly);
        EXPECT_FALSE(start_run(412, 915).picture_at_first_frame) << "a damaged picture was shown";
        EXPECT_FALSE(QFileInfo::exists(stray)) << "the folder of the pictures grows";
        EXPECT_TRUE(start_run(412, 915).picture_at_first_frame) << "the damaged picture was not made again";
    }

    QDir(cache_dir).removeRecursively();
    cache_dir.clear();
    const Start without = start_run(412, 915);
    EXPECT_FALSE(without.picture_at_first_frame);
    EXPECT_EQ(c().current_view(), "settlement");
    EXPECT_FALSE(QFileInfo::exists(cache.path())) << "something was kept with no cache folder";
}

// A file that could not be read is told over the live view: no picture is shown or kept.
TEST_F(FirstViewPictureTest, AToldUnreadableFileShowsAndKeepsNoPicture) {
    write_state(running_of("zirk"));
    first_start_ever();
    (void)start_run(412, 915);
    ASSERT_TRUE(QFileInfo::exists(picture_file(FirstView::Resume)));
    QFile::remove(picture_file(FirstView::Resume));
    QFile::remove(path_of(SETTINGS_PATH));
    ASSERT_TRUE(QDir().mkpath(path_of(SETTINGS_PATH)));  // a folder in its place: it cannot be read
    const Start start = start_run(412, 915);
    EXPECT_FALSE(start.picture_at_first_frame);
    EXPECT_FALSE(QFileInfo::exists(picture_file(FirstView::Resume)));
    EXPECT_FALSE(toast_and_close().isEmpty());
}

// A press and a key that arrive right after the picture's frame reach the live view, built
// at that frame: the press on "ПРОДОЛЖИТЬ" opens the game.
TEST_F(FirstViewPictureTest, InputRightAfterThePictureReachesTheLiveView) {
    write_state(running_of("zirk"));
    first_start_ever();
    (void)start_run(412, 915);
    QAbstractButton* resume = button(QStringLiteral("ПРОДОЛЖИТЬ"));
    ASSERT_NE(resume, nullptr);
    const QPoint at = resume->mapTo(controller.get(), resume->rect().center());

    // What the window's widgets get while the picture is still up.
    struct Watch : QObject {
        MainController* stage = nullptr;
        int early = 0, keys = 0, presses = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            const QEvent::Type t = event->type();
            if ((t == QEvent::KeyPress || t == QEvent::MouseButtonPress) && watched->isWidgetType()) {
                if (stage->showing_first_view_picture() ||
                    watched->objectName() == QLatin1String(FIRST_VIEW_PICTURE_NAME)) {
                    ++early;
                }
                (t == QEvent::KeyPress ? keys : presses) += 1;
            }
            return false;
        }
    } watch;
    QCoreApplication::instance()->installEventFilter(&watch);
    const Start start = start_run(412, 915, [&] {
        watch.stage = controller.get();
        // Queued, as the window system's next events come: the key, then the press.
        QPointer<QWindow> window(controller->windowHandle());
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window, at] {
                if (window.isNull()) return;
                QTest::keyClick(window.data(), Qt::Key_Tab);
                QTest::mouseClick(window.data(), Qt::LeftButton, Qt::NoModifier, at);
            },
            Qt::QueuedConnection);
    });
    QCoreApplication::instance()->removeEventFilter(&watch);
    ASSERT_TRUE(start.picture_at_first_frame);
    EXPECT_GE(watch.keys, 1) << "the key was lost";
    EXPECT_GE(watch.presses, 1) << "the press was lost";
    EXPECT_EQ(watch.early, 0) << "input reached the stage before its live view was built";
    EXPECT_EQ(c().current_view(), "game") << "the press did not reach the live view's button";
}

// A resize while the picture is up builds the live view at once, at the new size.
TEST_F(FirstViewPictureTest, AResizeBeforeThePictureFrameBuildsTheLiveView) {
    write_state(settlement_game());
    first_start_ever();
    (void)start_run(412, 915);
    destroy();
    make(412, 915);
    controller->start();
    ASSERT_TRUE(c().showing_first_view_picture());
    resize(600, 960);
    EXPECT_FALSE(c().showing_first_view_picture());
    EXPECT_EQ(c().current_view(), "settlement");
    EXPECT_EQ(by_name(QString::fromLatin1(FIRST_VIEW_PICTURE_NAME), false), nullptr);
}

}  // namespace
}  // namespace zirk::testing
