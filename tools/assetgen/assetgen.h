// The app's own artwork and sounds, drawn and synthesised from code.
//
// Everything here is deterministic: the same source gives the same bytes (no time stamps, no
// library random numbers, no hinting-dependent text rendering: text is drawn as unhinted outlines).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>

namespace zirk::assetgen {

// One generated file: its path below the assets folder ("ui/ui_bg.png") and its bytes.
struct Asset {
    QString path;
    QByteArray bytes;
};

// A menu choice of a home picture: its rectangle as fractions of the picture (left, top, right, bottom).
struct HotSpot {
    const char* name;
    double left, top, right, bottom;
    QRectF rect(double w, double h) const { return QRectF(left * w, top * h, (right - left) * w, (bottom - top) * h); }
};

// The home screens lay their touch areas over the pictures at exactly these fractions.
inline constexpr HotSpot PHONE_HOTSPOTS[6] = {
    // clang-format off
    {"zirk", 0.01, 0.27, 0.99, 0.38},       {"kolhoz", 0.01, 0.395, 0.99, 0.51},
    {"website", 0.085, 0.535, 0.915, 0.607}, {"donate", 0.085, 0.615, 0.915, 0.685},
    {"history", 0.085, 0.7, 0.485, 0.77},    {"settings", 0.515, 0.7, 0.915, 0.77},
    // clang-format on
};
inline constexpr HotSpot TABLET_HOTSPOTS[6] = {
    // clang-format off
    {"zirk", 0.005, 0.3, 0.995, 0.408},     {"kolhoz", 0.005, 0.425, 0.995, 0.54},
    {"website", 0.085, 0.6, 0.915, 0.678},  {"donate", 0.085, 0.687, 0.915, 0.764},
    {"history", 0.085, 0.775, 0.485, 0.855}, {"settings", 0.515, 0.775, 0.915, 0.855},
    // clang-format on
};
// The phone home screen covers this strip (fractions of the height) with its section band.
inline constexpr double PHONE_BAND_TOP = 0.507;
inline constexpr double PHONE_BAND_BOTTOM = 0.531;

// Pixel sizes of the generated images.
inline constexpr int PHONE_HOME_W = 1236, PHONE_HOME_H = 2745;    // 412 x 915 at 3x
inline constexpr int TABLET_HOME_W = 1600, TABLET_HOME_H = 2560;  // 600 x 960 at 2.67x
inline constexpr int BACKDROP_SIZE = 1200;
inline constexpr int LOGO_SIZE = 512;
inline constexpr int ICON_SIZE = 96;
inline constexpr int BALL_SIZE = 96;
// The desktop icon, installed into the hicolor theme at each of these sizes. The files live under
// assets/icons/, outside the app's compiled-in resources.
inline constexpr int APP_ICON_SIZES[5] = {48, 64, 128, 256, 512};
inline QString app_icon_path(int size) { return QStringLiteral("icons/zirk-dedora-%1.png").arg(size); }

// The ten coloured balls: palette name, colour, file name.
struct BallColour {
    const char* name;
    const char* hex;
    const char* file;
};
inline constexpr BallColour BALL_COLOURS[10] = {
    // clang-format off
    {"ЖЁЛТЫЙ", "#d9b62f", "ui/ball_yellow.png"},     {"ЗЕЛЁНЫЙ", "#2bb56d", "ui/ball_green.png"},
    {"КРАСНЫЙ", "#d64c45", "ui/ball_red.png"},       {"СИНИЙ", "#3b75c4", "ui/ball_blue.png"},
    {"ФИОЛЕТОВЫЙ", "#8c5ac7", "ui/ball_purple.png"}, {"ОРАНЖЕВЫЙ", "#d98832", "ui/ball_orange.png"},
    {"БОРДОВЫЙ", "#8f3447", "ui/ball_burgundy.png"}, {"БИРЮЗОВЫЙ", "#2ca7a1", "ui/ball_turquoise.png"},
    {"РОЗОВЫЙ", "#d36c9e", "ui/ball_pink.png"},      {"КОРИЧНЕВЫЙ", "#805a3c", "ui/ball_brown.png"},
    // clang-format on
};

// The five clips: 16-bit PCM, mono, this rate.
inline constexpr int SAMPLE_RATE = 44100;

// Individual pieces (exposed for the contact sheet and the tests).
QImage backdrop();
QImage logo();
QImage app_icon(int size);         // one of APP_ICON_SIZES
QImage icon(const QString& name);  // "plus", "penalty", "next", "reverse", "undo"
QImage ball(const QColor& colour);
QImage home_phone();
QImage home_tablet();
QByteArray wav_file(const QList<qint16>& samples);

// Every asset, in a fixed order. Needs a QGuiApplication (fonts).
QList<Asset> generate_all();

// The contact sheet: every image at its size of use and at twice that, both home pictures
// with their touch areas (and the phone band) outlined.
QImage contact_sheet(const QList<Asset>& assets);

// PNG bytes of an image, written the same way every time.
QByteArray png_bytes(const QImage& image);

}  // namespace zirk::assetgen
