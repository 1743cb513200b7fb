// The black ball lies on near-black faces: the ZIRK button of the game screen and the ZIRK block
// of the home pictures. Its rim has to stand out from the face all the way round, at the sizes it
// is drawn at; otherwise the player sees a dark blot with no outline and no ball.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "ui/assets.h"

// The generator's drawing code, for where it puts the ball on the home pictures.
#include "../../tools/assetgen/assetgen.cpp"

namespace {

// The least contrast at which a graphic's outline can be made out against its ground (the
// usual figure for controls and meaningful graphics).
constexpr double OUTLINE_CONTRAST = 3.0;

double linear(int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(QRgb c) { return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c)); }
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

QImage load_asset(const char* path) {
    QFile f(zirk::asset_path(QString::fromLatin1(path)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QImage::fromData(f.readAll(), "PNG");
}

// The luminance at a point between pixel centres, interpolated from the four nearest pixels (a
// line that runs diagonally between two lit pixels still sees them).
double luminance_at(const QImage& img, QPointF at) {
    const double fx = at.x() - 0.5, fy = at.y() - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    auto lum = [&](int x, int y) {
        return luminance(img.pixel(std::clamp(x, 0, img.width() - 1), std::clamp(y, 0, img.height() - 1)));
    };
    return (lum(x0, y0) * (1 - tx) + lum(x0 + 1, y0) * tx) * (1 - ty) +
           (lum(x0, y0 + 1) * (1 - tx) + lum(x0 + 1, y0 + 1) * tx) * ty;
}

// The brightest point between two radii along one direction from the centre.
double brightest_along(const QImage& img, QPointF centre, double angle, double from, double to) {
    double best = 0.0;
    const double dx = std::cos(angle), dy = std::sin(angle);
    for (double t = from; t <= to; t += 0.25) best = std::max(best, luminance_at(img, centre + QPointF(dx * t, dy * t)));
    return best;
}

struct RimReading {
    double weakest = 1e9;  // the lowest contrast between rim and face over all directions
    double angle_deg = 0.0;
};

// Walks round the ball in 5° steps: in each direction the rim is the brightest pixel of the
// ball's outer fifth, the face the brightest pixel of a ring just outside the ball (so a lit
// face counts against the ball), or the given face colour when there is one.
RimReading read_rim(const QImage& img, QPointF centre, double radius, const QColor& face = QColor()) {
    RimReading r;
    for (int step = 0; step < 72; ++step) {
        const double a = step * 5.0 * 3.14159265358979 / 180.0;
        const double rim = brightest_along(img, centre, a, radius * 0.8, radius - 0.25);
        const double ground = face.isValid() ? luminance(face.rgb())
                                             : brightest_along(img, centre, a, radius + 1.5, radius * 1.2 + 1.5);
        const double c = contrast(rim, ground);
        if (c < r.weakest) r = {c, step * 5.0};
    }
    return r;
}

// The ball drawn the way a kit button draws its icon: smoothly scaled into a square of `side`
// pixels on the button's face.
QImage ball_on_face(const QImage& ball, int side, const QColor& face) {
    QImage img(side + 8, side + 8, QImage::Format_RGB32);
    img.fill(face);
    QPainter p(&img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(QRectF(4, 4, side, side), ball, QRectF(ball.rect()));
    p.end();
    return img;
}

TEST(BlackBall, RimStandsOutFromTheZirkButtonAtEverySizeOfUse) {
    const QImage ball = load_asset("assets/ui/ball_black.png");
    ASSERT_FALSE(ball.isNull());
    // The ball is drawn with a radius 1.5 px short of half its image.
    const double radius_share = 0.5 - 1.5 / ball.width();
    // The "zirk" button's face at rest and hovered (fill lightened by 0.13).
    const struct {
        const char* name;
        QColor face;
    } faces[] = {{"resting", QColor(0x02, 0x03, 0x02)}, {"hovered", QColor(0x23, 0x24, 0x23)}};
    // 28: the kit's icon width; 20 and 18: the narrower icons of the tablet layouts; 96: the image itself.
    for (int side : {96, 28, 20, 18}) {
        for (const auto& f : faces) {
            SCOPED_TRACE(::testing::Message() << side << " px on the " << f.name << " face");
            const QImage img = ball_on_face(ball, side, f.face);
            const RimReading r = read_rim(img, QPointF(4 + side / 2.0, 4 + side / 2.0), side * radius_share, f.face);
            EXPECT_GE(r.weakest, OUTLINE_CONTRAST)
                << "the rim fades into the button at " << r.angle_deg << "° (0° points right, 90° down)";
        }
    }
}

TEST(BlackBall, RimStandsOutFromTheZirkBlockOfBothHomePictures) {
    using namespace zirk::assetgen;
    const struct {
        const char* path;
        HomeLayout layout;
    } pictures[] = {{"assets/ui/home_reference.png", phone_home_layout()},
                    {"assets/ui/home_tablet_portrait.png", tablet_home_layout()}};
    for (const auto& pic : pictures) {
        SCOPED_TRACE(pic.path);
        const QImage img = load_asset(pic.path).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(img.isNull());
        const QRectF square = zirk_ball_rect(pic.layout);
        const double radius = square.width() * (0.5 - 1.5 / (BALL_SIZE * 3));
        // The ball really is where the generator says: its centre is dark.
        EXPECT_LT(luminance(img.pixel(square.center().toPoint() + QPoint(int(radius * 0.3), int(radius * 0.3)))),
                  0.02);
        const RimReading r = read_rim(img, square.center(), radius);
        EXPECT_GE(r.weakest, OUTLINE_CONTRAST)
            << "the rim fades into the block at " << r.angle_deg << "° (0° points right, 90° down)";
    }
}

}  // namespace
