// The two home pictures carry the whole menu: each of the six choices must be drawn inside the
// rectangle where the home screen lays its touch area, and on the phone picture nothing may be
// drawn under the section band that the screen lays across it.
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/assets.h"

namespace {

struct Spot {
    const char* name;
    double left, top, right, bottom;
};

const Spot PHONE[6] = {
    // clang-format off
    {"ZIRK", 0.01, 0.27, 0.99, 0.38},        {"KOLHOZ", 0.01, 0.395, 0.99, 0.51},
    {"website", 0.085, 0.535, 0.915, 0.607}, {"donation", 0.085, 0.615, 0.915, 0.685},
    {"history", 0.085, 0.7, 0.485, 0.77},    {"settings", 0.515, 0.7, 0.915, 0.77},
    // clang-format on
};
const Spot TABLET[6] = {
    // clang-format off
    {"ZIRK", 0.005, 0.3, 0.995, 0.408},      {"KOLHOZ", 0.005, 0.425, 0.995, 0.54},
    {"website", 0.085, 0.6, 0.915, 0.678},   {"donation", 0.085, 0.687, 0.915, 0.764},
    {"history", 0.085, 0.775, 0.485, 0.855}, {"settings", 0.515, 0.775, 0.915, 0.855},
    // clang-format on
};

QImage load(const char* path) {
    QFile f(zirk::asset_path(QString::fromLatin1(path)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QImage::fromData(f.readAll(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Text, borders and artwork: anything clearly lighter than the dark cloth.
bool bright(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) >= 150; }

QRect pixels(const QImage& img, double l, double t, double r, double b) {
    return QRect(QPoint(int(l * img.width()), int(t * img.height())),
                 QPoint(int(r * img.width()) - 1, int(b * img.height()) - 1));
}

void expect_choices_inside_their_spots(const QImage& img, const Spot (&spots)[6]) {
    const int margin = img.width() / 80;  // look a little beyond each rectangle
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.name);
        const QRect r = pixels(img, s.left, s.top, s.right, s.bottom);
        const QRect around = r.adjusted(-margin, -margin, margin, margin).intersected(img.rect());
        long inside = 0;
        QRect drawn;
        for (int y = around.top(); y <= around.bottom(); ++y) {
            for (int x = around.left(); x <= around.right(); ++x) {
                if (!bright(img.pixel(x, y))) continue;
                if (r.contains(x, y)) ++inside;
                drawn |= QRect(x, y, 1, 1);
            }
        }
        // Its title and frame are drawn there...
        EXPECT_GT(inside, long(r.width()) * r.height() / 100) << "the touch area would lie over an empty patch";
        // ...and nothing of it spills out, so the picture and the touch area agree.
        EXPECT_TRUE(r.contains(drawn)) << "drawn from (" << drawn.left() << "," << drawn.top() << ") to ("
                                       << drawn.right() << "," << drawn.bottom() << "), touch area from ("
                                       << r.left() << "," << r.top() << ") to (" << r.right() << "," << r.bottom() << ")";
    }
}

TEST(HomePictures, PhoneChoicesLieInsideTheirTouchAreas) {
    const QImage img = load("assets/ui/home_reference.png");
    ASSERT_FALSE(img.isNull());
    expect_choices_inside_their_spots(img, PHONE);
}

TEST(HomePictures, TabletChoicesLieInsideTheirTouchAreas) {
    const QImage img = load("assets/ui/home_tablet_portrait.png");
    ASSERT_FALSE(img.isNull());
    expect_choices_inside_their_spots(img, TABLET);
}

TEST(HomePictures, NothingReadableUnderThePhoneSectionBand) {
    const QImage img = load("assets/ui/home_reference.png");
    ASSERT_FALSE(img.isNull());
    // The band spans 0.507 to 0.531 of the height; check the full width, band edges included.
    const QRect strip = pixels(img, 0.0, 0.507, 1.0, 0.531);
    int offending = 0;
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
            const QRgb c = img.pixel(x, y);
            // Only dark cloth: dim and green (text, gold and frames are light or warm).
            const bool cloth = std::max({qRed(c), qGreen(c), qBlue(c)}) < 100 && qGreen(c) >= qRed(c) && qGreen(c) >= qBlue(c);
            if (!cloth && ++offending <= 5)
                ADD_FAILURE() << "pixel (" << x << "," << y << ") = " << qRed(c) << "," << qGreen(c) << "," << qBlue(c)
                              << " would be hidden by the band";
        }
    }
    EXPECT_EQ(offending, 0);
}

}  // namespace
