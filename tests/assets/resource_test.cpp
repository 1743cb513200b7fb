// The compiled-in images and clips: every path the app asks for is there, with the size, shape
// and sound format the screens rely on.
#include <QColor>
#include <QFile>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

#include "ui/assets.h"

namespace {

// An asset that cannot be opened comes back as empty bytes. load_image then yields a null image
// and parse_wav returns false, so the tests report a missing file through those two.
QByteArray read_asset(const char* app_path) {
    QFile f(zirk::asset_path(QString::fromUtf8(app_path)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// ARGB32 gives every picture an alpha channel, with 255 throughout where the PNG has none, so the
// corner checks can read alpha the same way for all of them. A null image stays null through the
// conversion.
QImage load_image(const char* app_path) {
    return QImage::fromData(read_asset(app_path), "PNG").convertToFormat(QImage::Format_ARGB32);
}

struct ImageCase {
    const char* path;
    int width, height;
    bool transparent_corners;  // drawn on transparent ground (else an opaque picture)
};

const ImageCase IMAGES[] = {
    {"assets/ui/ui_bg.png", 1200, 1200, false},
    {"assets/ui/home_reference.png", 1236, 2745, false},
    {"assets/ui/home_tablet_portrait.png", 1600, 2560, false},
    {"assets/zirk_logo.png", 512, 512, true},
    {"assets/ui/icon_plus.png", 96, 96, true},
    {"assets/ui/icon_penalty.png", 96, 96, true},
    {"assets/ui/icon_next.png", 96, 96, true},
    {"assets/ui/icon_reverse.png", 96, 96, true},
    {"assets/ui/icon_undo.png", 96, 96, true},
    {"assets/ui/ball_black.png", 96, 96, true},
    {"assets/ui/ball_yellow.png", 96, 96, true},
    {"assets/ui/ball_green.png", 96, 96, true},
    {"assets/ui/ball_red.png", 96, 96, true},
    {"assets/ui/ball_blue.png", 96, 96, true},
    {"assets/ui/ball_purple.png", 96, 96, true},
    {"assets/ui/ball_orange.png", 96, 96, true},
    {"assets/ui/ball_burgundy.png", 96, 96, true},
    {"assets/ui/ball_turquoise.png", 96, 96, true},
    {"assets/ui/ball_pink.png", 96, 96, true},
    {"assets/ui/ball_brown.png", 96, 96, true},
};

const char* const CLIPS[] = {
    "assets/audio/ui_click.wav",
    "assets/audio/action_zirk_color.wav",
    "assets/audio/action_plus.wav",
    "assets/audio/action_penalty.wav",
    "assets/audio/action_next.wav",
};

// A relative name gains ":/", a name with a leading slash gains only the colon, and a path already
// in the resource comes back unchanged. A prefix added blindly would give "://assets" for the
// second form.
TEST(AssetPath, MapsTheAppsNamesIntoTheResource) {
    EXPECT_EQ(zirk::asset_path(u"assets/ui/ui_bg.png"), QStringLiteral(":/assets/ui/ui_bg.png"));
    EXPECT_EQ(zirk::asset_path(u"/assets/zirk_logo.png"), QStringLiteral(":/assets/zirk_logo.png"));
    EXPECT_EQ(zirk::asset_path(u":/assets/zirk_logo.png"), QStringLiteral(":/assets/zirk_logo.png"));
}

TEST(AssetImages, EveryImageLoadsWithItsSizeAndGround) {
    for (const ImageCase& c : IMAGES) {
        SCOPED_TRACE(c.path);
        const QImage img = load_image(c.path);
        // ASSERT leaves the whole test, so the images listed after a missing one go unchecked in
        // that run.
        ASSERT_FALSE(img.isNull()) << "the app would show an empty space instead of " << c.path;
        EXPECT_EQ(img.width(), c.width);
        EXPECT_EQ(img.height(), c.height);
        const QPoint corners[] = {{0, 0}, {img.width() - 1, 0}, {0, img.height() - 1}, {img.width() - 1, img.height() - 1}};
        for (const QPoint& pt : corners) {
            const int alpha = qAlpha(img.pixel(pt));
            if (c.transparent_corners)
                EXPECT_EQ(alpha, 0) << "a square patch would show around the image";
            else
                EXPECT_EQ(alpha, 255) << "the picture would let the window show through";
        }
        // Transparent corners alone would also pass for a blank image, so the middle half in each
        // direction must hold fully opaque pixels. For a 96 px icon that square has 48 × 48 = 2304
        // pixels, and more than 9216 / 40 = 230 of them must be opaque.
        if (c.transparent_corners) {
            int opaque_in_middle = 0;
            for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y)
                for (int x = img.width() / 4; x < img.width() * 3 / 4; ++x) opaque_in_middle += qAlpha(img.pixel(x, y)) == 255;
            EXPECT_GT(opaque_in_middle, img.width() * img.height() / 40) << "hardly anything is drawn in the middle";
        }
    }
}

TEST(AssetImages, IconsAreOneLightColour) {
    for (const char* path : {"assets/ui/icon_plus.png", "assets/ui/icon_penalty.png", "assets/ui/icon_next.png",
                             "assets/ui/icon_reverse.png", "assets/ui/icon_undo.png"}) {
        SCOPED_TRACE(path);
        const QImage img = load_image(path);
        // Counts the pixels of the glyph itself. A 96 px icon needs more than 9216 / 10 = 921 of
        // them. A missing icon has no pixels at all, and 0 > 0 fails the same check.
        int solid = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                // Soft edge pixels below half opacity are left out of both the colour check and
                // the count.
                if (qAlpha(c) < 128) continue;
                ++solid;
                // The darkest channel must pass 200, which puts the other two above it as well and
                // rules out a strong tint.
                EXPECT_GT(std::min({qRed(c), qGreen(c), qBlue(c)}), 200) << "icon pixel at " << x << "," << y << " is not light";
            }
        }
        // The glyph must be bold enough to read at 18 px: a good share of the square is covered.
        EXPECT_GT(solid, img.width() * img.height() / 10);
    }
}

// The sample points are shares of the image size. At 96 px they are pixel 55 for the hue, 36 for
// the lit side and 74 for the shaded side, all on the diagonal from upper left to lower right.
TEST(AssetImages, BallsWearTheirPaletteColour) {
    const struct {
        const char* path;
        const char* hex;
    } balls[] = {
        // clang-format off
        {"assets/ui/ball_yellow.png", "#d9b62f"}, {"assets/ui/ball_green.png", "#2bb56d"},
        {"assets/ui/ball_red.png", "#d64c45"},    {"assets/ui/ball_blue.png", "#3b75c4"},
        {"assets/ui/ball_purple.png", "#8c5ac7"}, {"assets/ui/ball_orange.png", "#d98832"},
        {"assets/ui/ball_burgundy.png", "#8f3447"}, {"assets/ui/ball_turquoise.png", "#2ca7a1"},
        {"assets/ui/ball_pink.png", "#d36c9e"},   {"assets/ui/ball_brown.png", "#805a3c"},
        // clang-format on
    };
    for (const auto& b : balls) {
        SCOPED_TRACE(b.path);
        const QImage img = load_image(b.path);
        // The lit side of the ball, away from the highlight, shows the palette colour.
        const QColor want(QString::fromLatin1(b.hex));
        // Only the hue is compared with the palette, because the shading changes how light the
        // colour is at each point.
        const QColor got = QColor::fromRgba(img.pixel(img.width() * 58 / 100, img.height() * 58 / 100));
        EXPECT_LT(std::abs(got.hslHue() - want.hslHue()) % 360, 18) << "hue " << got.hslHue() << " vs " << want.hslHue();
        // Shading: the upper left is brighter than the lower right.
        const QColor lit = QColor::fromRgba(img.pixel(img.width() * 38 / 100, img.height() * 38 / 100));
        const QColor dark = QColor::fromRgba(img.pixel(img.width() * 78 / 100, img.height() * 78 / 100));
        EXPECT_GT(lit.value(), dark.value());
    }
}

// The samples are read as 16-bit values whatever `bits` says, so they mean something only when the
// format checks in the clip test hold.
struct Wav {
    int format = 0, channels = 0, rate = 0, bits = 0;
    QList<qint16> samples;
};

// Walks the RIFF chunks one after another, keeps the fields of "fmt " and the samples of "data",
// and steps over other chunks. It returns false for a damaged frame, a missing "fmt " chunk or no
// samples.
bool parse_wav(const QByteArray& b, Wav& out) {
    // 44 bytes is the smallest usual header: 12 for RIFF and WAVE, 24 for the "fmt " chunk and 8
    // for the head of "data".
    if (b.size() < 44 || !b.startsWith("RIFF") || b.mid(8, 4) != "WAVE") return false;
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself.
    if (qFromLittleEndian<quint32>(b.constData() + 4) != quint32(b.size() - 8)) return false;
    int pos = 12;
    bool have_fmt = false;
    while (pos + 8 <= b.size()) {
        const QByteArray id = b.mid(pos, 4);
        const quint32 len = qFromLittleEndian<quint32>(b.constData() + pos + 4);
        const int body = pos + 8;
        // The sum is made in 64 bits, since a damaged length near 2^32 would wrap round in 32 bits
        // and pass as a small one.
        if (qint64(body) + len > b.size()) return false;
        if (id == "fmt ") {
            out.format = qFromLittleEndian<quint16>(b.constData() + body);
            out.channels = qFromLittleEndian<quint16>(b.constData() + body + 2);
            out.rate = int(qFromLittleEndian<quint32>(b.constData() + body + 4));
            out.bits = qFromLittleEndian<quint16>(b.constData() + body + 14);
            have_fmt = true;
        } else if (id == "data") {
            // `i + 1 < len` drops an odd last byte, which is only half a sample.
            for (quint32 i = 0; i + 1 < len; i += 2) out.samples.append(qFromLittleEndian<qint16>(b.constData() + body + i));
        }
        // Chunks start at even offsets, so a 5-byte chunk is followed by one padding byte and the
        // next begins at body + 6.
        pos = body + int(len) + int(len & 1);
    }
    return have_fmt && !out.samples.isEmpty();
}

TEST(AssetClips, EveryClipIsShortCleanMonoPcm) {
    for (const char* path : CLIPS) {
        SCOPED_TRACE(path);
        Wav w;
        ASSERT_TRUE(parse_wav(read_asset(path), w)) << "the sound player could not read " << path;
        EXPECT_EQ(w.format, 1);
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.rate, 44100);
        EXPECT_EQ(w.bits, 16);
        // Sample count over rate is the length only for a single channel, as checked above. At
        // 44100 Hz the limits lie at 882 and 17640 samples.
        const double seconds = double(w.samples.size()) / w.rate;
        EXPECT_GT(seconds, 0.02);
        EXPECT_LT(seconds, 0.4) << "a clip cut off by the next press would sound truncated";
        int peak = 0;
        for (qint16 s : w.samples) peak = std::max(peak, std::abs(int(s)));
        EXPECT_LE(peak, 29205) << "peak above -1 dBFS: it would distort on a phone speaker";
        EXPECT_GT(peak, 8000) << "the clip would be too quiet to hear at the table";
        // Fades at both ends: no click where the clip starts or stops.
        EXPECT_LE(std::abs(int(w.samples.first())), 64);
        EXPECT_LE(std::abs(int(w.samples.last())), 64);
        // 44100 / 500 gives 88 samples. Each must stay within a tenth of the peak, so a clip
        // peaking at 20000 may reach 2000 there.
        const int tail = w.rate / 500;  // the last 2 ms
        for (int i = int(w.samples.size()) - tail; i < int(w.samples.size()); ++i)
            EXPECT_LE(std::abs(int(w.samples[i])), peak / 10) << "sample " << i << " ends the clip abruptly";
    }
}

}  // namespace
