// The stage's pictures: the big home picture is decoded at the size it is shown at first
// (its full size would hold three times the phone's pixels in memory from the first frame),
// a later size still gets the whole picture, drawn to the new size, and a big picture drawn
// from the file of its copy gives the pixels of that copy drawn whole.
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QRgb>
#include <QSize>
#include <QTemporaryDir>
#include <QWidget>
#include <QtGlobal>
#include <QtMath>
#include <gtest/gtest.h>

#include "screens/stage_pictures.h"
#include "screens/stage_widgets.h"
#include "ui/picture_cache.h"

namespace zirk {
namespace {

// The widget as drawn, over magenta.
QImage rendered(QWidget& w) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// The colour at a point of the widget as drawn.
QColor drawn_at(QWidget& w, QPoint at) { return rendered(w).pixelColor(at); }

// A phone-sized window covered by `path`, drawn by a box that keeps its copy in `cache`.
ImageBox* picture_over(QWidget& window, const QString& cache, const QString& path) {
    auto* picture = new ImageBox(path, ImageBox::Fit::Stretch, &window);
    picture->keep_copy_in(cache);
    window.resize(412, 915);
    picture->setGeometry(window.rect());
    return picture;
}

TEST(StagePictures, HomePictureIsDecodedAtItsShownSizeThenFollowsAResize) {
    const QString path = QStringLiteral("assets/ui/home_reference.png");
    const QImage source(QStringLiteral(":/") + path);
    ASSERT_FALSE(source.isNull()) << "the home picture is missing from the resources";

    QWidget window;
    auto* picture = new ImageBox(path, ImageBox::Fit::Stretch, &window);
    window.resize(412, 915);
    picture->setGeometry(window.rect());
    EXPECT_EQ(picture->pixmap().size(), QSize(412, 915))
        << "the first home frame holds the picture at its full " << source.width() << "x" << source.height()
        << " pixels instead of the window's";
    // The bottom-right corner of the picture lands in the bottom-right corner of the window.
    const QColor corner = source.pixelColor(source.width() - 2, source.height() - 2);
    const QColor shown = drawn_at(window, QPoint(410, 913));
    EXPECT_NEAR(shown.red(), corner.red(), 24);
    EXPECT_NEAR(shown.green(), corner.green(), 24);

    // The window turns tablet-sized: the picture is redrawn whole for the new size.
    window.resize(600, 960);
    picture->setGeometry(window.rect());
    EXPECT_FALSE(picture->pixmap().isNull());
    const QColor resized = drawn_at(window, QPoint(598, 958));
    EXPECT_NEAR(resized.red(), corner.red(), 24) << "after a resize the picture no longer fills the window";
    EXPECT_NEAR(resized.green(), corner.green(), 24);
    EXPECT_NE(drawn_at(window, QPoint(300, 480)), QColor(Qt::magenta)) << "the resized picture was not drawn";
}

// The frames a painter gives when it draws `file` over `target`, under `dirty`, at `dpr` and
// `opacity`: `expected` from the whole copy as a pixmap, `got` from the file in bands.
struct TwoFrames {
    QImage expected, got;
    bool drawn = false;  // draw_picture_file said it drew
};

TwoFrames draw_both_ways(const ui::KeptPictureFile& file, QRectF target, QRect dirty, qreal dpr, qreal opacity) {
    const QPixmap whole = QPixmap::fromImage(file.read_whole());
    const QSize logical_frame(dirty.right() + 20, dirty.bottom() + 20);
    auto frame = [&] {
        QImage image(QSize(qCeil(logical_frame.width() * dpr), qCeil(logical_frame.height() * dpr)),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::darkCyan);
        return image;
    };
    TwoFrames out{frame(), frame()};
    auto painter = [&](QImage& on) {
        auto p = std::make_unique<QPainter>(&on);
        p->setRenderHint(QPainter::SmoothPixmapTransform);
        p->setOpacity(opacity);
        p->setClipRect(dirty);
        return p;
    };
    painter(out.expected)->drawPixmap(target, whole, QRectF(whole.rect()));
    out.drawn = draw_picture_file(*painter(out.got), target, file, dirty, dpr);
    return out;
}

// The logo decoded smaller than its file is kept with its alpha not premultiplied.
const char* const LOGO = "assets/zirk_logo.png";

// Drawn in bands from the file, at any pixel ratio, at an offset, under a part of the area
// or all of it, faint or not, its alpha premultiplied or not: the pixels of the whole copy
// drawn over the same area.
TEST(StagePictures, APictureDrawnFromItsFileGivesThePixelsOfTheWholeCopy) {
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    struct Case {
        qreal dpr;
        QRectF target;  // in logical pixels, a whole number of device pixels
        QRect dirty;
        qreal opacity;
        const char* picture = "assets/ui/home_reference.png";
    } cases[] = {
        {1.0, {40, 60, 300, 300}, {0, 0, 412, 415}, 0.055, LOGO}, {2.0, {1.5, 0, 150, 150}, {0, 7, 160, 100}, 1.0, LOGO},
        {1.0, {0, 0, 412, 915}, {0, 0, 412, 915}, 1.0},   {1.0, {0, 0, 412, 915}, {31, 100, 57, 45}, 1.0},
        {1.0, {13, 7, 300, 666}, {0, 650, 412, 40}, 0.4}, {2.0, {0, 0, 206, 457.5}, {0, 0, 206, 458}, 1.0},
        {2.0, {3.5, 0, 150, 333}, {10, 17, 60, 61}, 1.0}, {1.5, {0, 0, 274, 610}, {0, 0, 274, 610}, 1.0},
        {1.5, {2, 4, 274, 610}, {5, 99, 100, 201}, 0.7}, {2.625, {0, 0, 160, 360}, {0, 0, 160, 360}, 1.0},
        {2.625, {0, 0, 160, 360}, {20, 33, 41, 77}, 1.0}, {3.0, {0, 0, 137, 305}, {0, 0, 137, 305}, 1.0},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromLatin1(c.picture);
        const QSize device(qRound(c.target.width() * c.dpr), qRound(c.target.height() * c.dpr));
        SCOPED_TRACE(std::string(c.picture) + " " + std::to_string(c.dpr) + " " + std::to_string(device.width()) +
                     "x" + std::to_string(device.height()) + " under " + std::to_string(c.dirty.y()));
        ASSERT_FALSE(ui::load_scaled_picture(cache.path(), path, device, c.dpr).image.isNull());
        const auto file = ui::open_kept_picture(cache.path(), path, device, c.dpr);
        ASSERT_NE(file, nullptr);
        if (c.picture == LOGO) {
            ASSERT_EQ(file->format(), QImage::Format_ARGB32) << "the case is meant for a copy not premultiplied";
        }
        ASSERT_EQ(file->size(), device);
        const TwoFrames f = draw_both_ways(*file, c.target, c.dirty, c.dpr, c.opacity);
        EXPECT_TRUE(f.drawn);
        EXPECT_TRUE(f.got == f.expected) << "the bands drawn from the file differ from the whole copy";
    }
}

// How far a frame lies from the one expected: the largest step of any channel of any pixel,
// and the largest mean step over a row or a column of the frame (what a seam between two
// bands would show as).
struct FrameDistance {
    int most = 0;
    double worst_row = 0, worst_column = 0;
};

FrameDistance distance(const QImage& got, const QImage& expected) {
    const QImage a = got.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = expected.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    FrameDistance d;
    std::vector<double> columns(static_cast<std::size_t>(a.width()), 0.0);
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        double row = 0;
        for (int x = 0; x < a.width(); ++x) {
            const int step = std::max({std::abs(qRed(p[x]) - qRed(q[x])), std::abs(qGreen(p[x]) - qGreen(q[x])),
                                       std::abs(qBlue(p[x]) - qBlue(q[x])), std::abs(qAlpha(p[x]) - qAlpha(q[x]))});
            d.most = std::max(d.most, step);
            row += step;
            columns[static_cast<std::size_t>(x)] += step;
        }
        d.worst_row = std::max(d.worst_row, row / a.width());
    }
    for (const double column : columns) d.worst_column = std::max(d.worst_column, column / a.height());
    return d;
}

// A copy held at one size drawn stretched over another, as a resize's stand-in is, in bands
// from its file: at most a step of two in any channel from the whole copy drawn over the same
// area, and no row or column where the bands meet stands out.
struct StretchCase {
    const char* name;
    qreal dpr;
    QSize held;      // the copy's size in device pixels
    QRectF target;   // logical pixels
    QRect dirty;
    qreal opacity;
    const char* picture = "assets/ui/home_reference.png";
};

class StretchedFromFile : public ::testing::TestWithParam<StretchCase> {};

TEST_P(StretchedFromFile, StaysWithinAStepOfTheWholeCopyStretched) {
    const StretchCase& c = GetParam();
    const QString path = QString::fromLatin1(c.picture);
    QTemporaryDir cache;
    ASSERT_TRUE(cache.isValid());
    ASSERT_FALSE(ui::load_scaled_picture(cache.path(), path, c.held, c.dpr).image.isNull());
    const auto file = ui::open_kept_picture(cache.path(), path, c.held, c.dpr);
    ASSERT_NE(file, nullptr);
    const TwoFrames f = draw_both_ways(*file, c.target, c.dirty, c.dpr, c.opacity);
    ASSERT_TRUE(f.drawn);
    const FrameDistance d = distance(f.got, f.expected);
    EXPECT_LE(d.most, 2) << "a pixel of the bands lies far from the whole copy stretched";
    EXPECT_LE(d.worst_row, 0.5) << "a row of the bands stands out";
    EXPECT_LE(d.worst_column, 0.5) << "a column of the bands stands out";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StretchedFromFile,
    ::testing::Values(
        // A phone turned: narrower rows stretched wide, many rows squeezed into few.
        StretchCase{"turned", 1.0, {412, 915}, {0, 0, 915, 412}, {0, 0, 915, 412}, 1.0},
        StretchCase{"turned_at_2", 2.0, {824, 1830}, {0, 0, 457.5, 206}, {0, 0, 458, 206}, 1.0},
        // Grown to a tablet, under a part of the area, faint.
        StretchCase{"grown", 1.0, {412, 915}, {0, 0, 600, 960}, {37, 101, 300, 333}, 0.4},
        StretchCase{"grown_at_2", 2.0, {824, 1830}, {0, 0, 300, 480}, {0, 0, 300, 480}, 1.0},
        // Off whole pixels, and at a ratio whose bands do not meet on whole logical pixels.
        StretchCase{"offset", 1.0, {412, 915}, {3.25, 7.5, 410.5, 820.25}, {0, 0, 420, 830}, 1.0},
        StretchCase{"ratio_1_5", 1.5, {618, 1372}, {0, 0, 400, 640}, {0, 0, 400, 640}, 0.7},
        // Far smaller and far larger than the copy.
        StretchCase{"shrunk", 1.0, {412, 915}, {5, 5, 90, 130}, {0, 0, 100, 140}, 1.0},
        StretchCase{"enlarged", 2.0, {200, 300}, {0, 0, 640, 400}, {0, 0, 640, 400}, 1.0},
        // The game's faint logo, kept with its alpha not premultiplied, turned with the window.
        StretchCase{"logo", 1.0, {406, 400}, {20, 30, 274, 255}, {0, 0, 300, 300}, 0.055, LOGO},
        StretchCase{"logo_at_2", 2.0, {500, 480}, {0, 0, 137, 200.5}, {0, 0, 140, 210}, 1.0, LOGO}),
    [](const ::testing::TestParamInfo<StretchCase>& c) { return std::string(c.param.name); });

// A box whose window changed its size shows its picture stretched from the file of the copy
// at the old size, holding nothing of it in memory, until the copy at the new size comes.
// The home picture's copy at a phone's size, kept in a cache folder of the test's own.
class KeptHomeCopy : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(cache.isValid());
        forget_decoded_pictures();
        ASSERT_TRUE(ui::load_scaled_picture(cache.path(), path, QSize(412, 915), 1.0).stored);
    }
    void TearDown() override { forget_decoded_pictures(); }

    const QString path = QStringLiteral("assets/ui/home_reference.png");
    QTemporaryDir cache;
};

TEST_F(KeptHomeCopy, AStandInIsStretchedFromTheFileOfTheOldCopy) {
    const auto old_copy = ui::open_kept_picture(cache.path(), path, QSize(412, 915), 1.0);
    ASSERT_NE(old_copy, nullptr);
    QWidget window;
    ImageBox* picture = picture_over(window, cache.path(), path);
    ASSERT_TRUE(picture->drawn_from_file());

    window.resize(915, 412);
    picture->setGeometry(window.rect());
    EXPECT_TRUE(picture->drawn_from_file() && picture->drawn_stretched()) << "the stand-in is held in memory";
    const QImage got = rendered(window);
    QImage expected(window.size(), QImage::Format_RGB32);
    {
        QPainter p(&expected);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage whole = old_copy->read_whole();
        p.drawImage(QRectF(expected.rect()), whole, QRectF(whole.rect()));
    }
    EXPECT_LE(distance(got, expected).most, 2) << "the stand-in is not the old copy stretched";

    finish_stage_pictures();
    EXPECT_TRUE(picture->drawn_from_file() && !picture->drawn_stretched())
        << "the copy at the new size did not take the stand-in's place";
}

// The file of a copy being drawn from is cut short from outside (the same file, not a new one
// in its place): the box stops drawing from it, and once the picture is made again it shows
// the same pixels as before.
TEST_F(KeptHomeCopy, AFileCutShortWhileDrawnFromIsMadeAgain) {
    QWidget window;
    ImageBox* picture = picture_over(window, cache.path(), path);
    ASSERT_TRUE(picture->drawn_from_file());
    auto frame = [&] { return rendered(window); };
    const QImage expected = frame();
    ASSERT_NE(expected.pixelColor(200, 800), QColor(Qt::magenta));

    ASSERT_TRUE(QFile::resize(ui::picture_cache_file(cache.path(), path), 120 + 412 * 4 * 100));
    (void)frame();  // its rows below the hundredth are no longer there
    EXPECT_FALSE(picture->drawn_from_file() && !picture->drawn_stretched()) << "still drawn from the cut file";
    finish_stage_pictures();
    EXPECT_EQ(frame(), expected) << "the picture made again is not the one drawn before";
}

}  // namespace
}  // namespace zirk
