// The stage's pictures: the big home picture is decoded at the size it is shown at first
// (its full size would hold three times the phone's pixels in memory from the first frame),
// and a later size still gets the whole picture, drawn to the new size.
#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>

#include "screens/stage_widgets.h"

namespace zirk {
namespace {

// The colour at a point of the widget as drawn.
QColor drawn_at(QWidget& w, QPoint at) {
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(Qt::magenta);
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img.pixelColor(at);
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

}  // namespace
}  // namespace zirk
