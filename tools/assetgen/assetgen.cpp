// Draws the app's images with QPainter and synthesises its clips sample by sample.
//
// Determinism: the noise comes from our own integer hash, the per-pixel shading and the audio
// use only +, -, *, / and sqrt on doubles (exact in IEEE arithmetic) plus our own sine and
// exponential series, text is drawn as unhinted glyph outlines, and the PNG writer gets fixed
// settings (no time stamps, fixed resolution).
#include "assetgen.h"

#include <QBuffer>
#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>
#include <cstdlib>
#include <initializer_list>

namespace zirk::assetgen {

namespace {

// ---------------------------------------------------------------------------------------------
// Small deterministic maths

constexpr double PI = 3.14159265358979323846;
// One full turn. The sine folds its argument by it, and the sound generators step and wrap their
// phases by the same constant, so a wrapped phase continues without a jump.
constexpr double TWO_PI = 2.0 * PI;

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }
double mix(double a, double b, double t) { return a + (b - a) * t; }
// Eases from 0 at e0 to 1 at e1 with zero slope at both ends, and holds those values outside. The
// two edges must differ, since their distance is the divisor. With edges 0.74 and 0.93, the
// midpoint 0.835 gives 0.5.
double smoothstep(double e0, double e1, double x) {
    const double t = clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0 - 2.0 * t);
}
// Raises to a whole power by repeated squaring, using multiplication alone to keep results
// repeatable. For n = 10, binary 1010, it multiplies x^2 by x^8. An exponent of zero or less
// returns 1.
double ipow(double x, int n) {
    double r = 1.0;
    while (n > 0) {
        if (n & 1) r *= x;
        x *= x;
        n >>= 1;
    }
    return r;
}

// Sine by range reduction and a Taylor series (error below 1e-9): the same bits everywhere.
double dsin(double x) {
    // Folds the angle into -PI to PI and then mirrors it into -PI/2 to PI/2, where sine has the
    // same value. The series below is cut off after the fifteenth power and is accurate only for
    // such small arguments, so skipping a fold would spoil the result for larger ones.
    x = std::fmod(x, TWO_PI);
    if (x < 0.0) x += TWO_PI;
    if (x > PI) x -= TWO_PI;
    if (x > PI / 2.0)
        x = PI - x;
    else if (x < -PI / 2.0)
        x = -PI - x;
    // Nested evaluation of the odd powers: factoring out x and working in x squared needs few
    // multiplications and a fixed order of operations, on which identical rounding depends.
    const double x2 = x * x;
    return x * (1.0 + x2 * (-1.0 / 6.0 + x2 * (1.0 / 120.0 + x2 * (-1.0 / 5040.0 + x2 * (1.0 / 362880.0 +
                                                                                         x2 * (-1.0 / 39916800.0 + x2 * (1.0 / 6227020800.0 - x2 / 1307674368000.0)))))));
}

// Cosine is sine a quarter turn ahead. Going through dsin gives it the same range reduction and
// the same repeatability.
double dcos(double x) { return dsin(x + PI / 2.0); }

// e^x for small |x| (per-sample decay factors).
double dexp_small(double x) {
    double term = 1.0, sum = 1.0;
    for (int k = 1; k < 12; ++k) {
        term *= x / k;
        sum += term;
    }
    return sum;
}

// Mixes all 64 bits, so neighbouring inputs give unrelated outputs. The unsigned arithmetic wraps
// in a defined way, which makes the result the same on every platform. Lattice noise and the
// random generator's seeding both rest on it.
std::uint64_t splitmix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// A small PRNG of our own (xorshift64*), seeded explicitly.
class Rng {
public:
    // The lowest bit is forced on because a state of zero would stay zero for ever under shifts
    // and exclusive-ors. Any seed, zero included, therefore works.
    explicit Rng(std::uint64_t seed) : s_(splitmix(seed) | 1) {}
    std::uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 2685821657736338717ULL;
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The
    // largest result is just below 1, so 1 itself does not occur.
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
    double signed_unit() { return uniform() * 2.0 - 1.0; }

private:
    std::uint64_t s_;
};

// Gives a grid point its fixed pseudo-random height in [0, 1). The coordinates are hashed first
// and the seed is mixed in before a second round, so another seed gives another pattern rather
// than a shifted one. Negative coordinates wrap to unsigned values and are fine.
double lattice(std::int64_t ix, std::int64_t iy, std::uint64_t seed) {
    const std::uint64_t h = splitmix(seed ^ splitmix(std::uint64_t(ix) * 0x632be59bd9b4e019ULL ^
                                                     std::uint64_t(iy) * 0x85157af5ULL));
    return double(h >> 11) * (1.0 / 9007199254740992.0);
}

// Smooth value noise in [0, 1).
double value_noise(double x, double y, std::uint64_t seed) {
    // Rounding down, not toward zero, keeps cells equal in size on both sides of the origin: -0.3
    // falls in cell -1 at fraction 0.7.
    const double fx = std::floor(x), fy = std::floor(y);
    const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
    double tx = x - fx, ty = y - fy;
    // Easing the fractions makes the slope vanish at the grid points. With plain linear blending
    // the cell borders would show as creases.
    tx = tx * tx * (3.0 - 2.0 * tx);
    ty = ty * ty * (3.0 - 2.0 * ty);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    // Blends the four corner heights along x first and then along y. Neighbouring cells share
    // their corners, so the noise is continuous across cell borders.
    return mix(mix(a, b, tx), mix(c, d, tx), ty);
}

// Adds layers of noise, each about twice as fine and half as strong as the last, and divides by
// the total strength so the result stays in the range of a single layer. Four layers weigh 0.5,
// 0.25, 0.125 and 0.0625, together 0.9375. At least one octave is needed, or the division is by
// zero.
double fbm(double x, double y, std::uint64_t seed, int octaves) {
    double sum = 0.0, amp = 0.5, norm = 0.0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * value_noise(x, y, seed + std::uint64_t(o) * 7919);
        norm += amp;
        // The factor is not exactly 2 and an offset is added, so the grid points of successive
        // layers do not fall on top of each other. Each layer also draws from its own seed.
        x = x * 2.03 + 17.0;
        y = y * 2.03 + 31.0;
        amp *= 0.5;
    }
    return sum / norm;
}

// Clamps before rounding, so shading that overshoots saturates at 0 or 255 instead of wrapping
// round to a wrong tone. Halves round up: 127.5 gives 128.
int to_byte(double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); }

// ---------------------------------------------------------------------------------------------
// Images, fonts, text

QImage new_image(int w, int h, QImage::Format format = QImage::Format_ARGB32_Premultiplied) {
    QImage img(w, h, format);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    // A new QImage has undefined pixels. Painters that cover only part of the picture need this
    // fill, both for a transparent background and for the same bytes on every run.
    img.fill(Qt::transparent);
    return img;
}

void prepare(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
}

QFont make_font(const QString& family, bool bold, double letter_spacing_percent = 100.0) {
    QFont f(family);
    // The size is only a working size for taking outlines, since text_outline rescales them to the
    // wanted capital height. A large one keeps the curves precise. Hinting is off because it would
    // bend the outlines to a pixel grid that no longer applies after scaling.
    f.setPixelSize(200);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    f.setKerning(true);
    if (letter_spacing_percent != 100.0) f.setLetterSpacing(QFont::PercentageSpacing, letter_spacing_percent);
    return f;
}
QFont sans(bool bold = false, double spacing = 100.0) { return make_font(QStringLiteral("DejaVu Sans"), bold, spacing); }
QFont serif(bool bold = true, double spacing = 100.0) { return make_font(QStringLiteral("DejaVu Serif"), bold, spacing); }

// Outline of a text line whose capital height is `cap` pixels; the origin is on the baseline at the
// left end of the text.
QPainterPath text_outline(const QString& text, const QFont& font, double cap) {
    QPainterPath raw;
    raw.addText(0.0, 0.0, font, text);
    QPainterPath h;
    h.addText(0.0, 0.0, font, QStringLiteral("H"));
    // Measures a capital H, which stands on the baseline at y = 0, so its top is negative and the
    // sign is turned. If H is 150 high and cap is 30, the scale is 0.2. Using H and not the text
    // itself keeps lines level whatever letters they contain.
    const double cap_raw = -h.boundingRect().top();
    QTransform t;
    t.scale(cap / cap_raw, cap / cap_raw);
    return t.map(raw);
}

// A text line placed with its capital height `cap`, horizontally aligned at x (align: -1 left,
// 0 centre, 1 right) and with its baseline at y; shrunk to max_w if it would be wider.
QPainterPath place_text(const QString& text, const QFont& font, double cap, double x, double baseline,
                        int align = 0, double max_w = 0.0) {
    QPainterPath path = text_outline(text, font, cap);
    QRectF b = path.boundingRect();
    double scale = 1.0;
    // Shrinking is uniform, so a line that is too wide also loses capital height. A text 200 wide
    // with max_w 100 is scaled by 0.5; centred at x = 256 it then starts at 206. A max_w of zero
    // or less means no limit.
    if (max_w > 0.0 && b.width() > max_w) scale = max_w / b.width();
    QTransform t;
    const double w = b.width() * scale;
    const double left = align < 0 ? x : (align == 0 ? x - w / 2.0 : x - w);
    // The calls take effect on the path from last to first: the left edge of the ink moves to 0,
    // then the text is scaled, then it is put in place. Shifting by the ink's own left edge makes
    // the alignment follow what is visible and not the font's side spacing.
    t.translate(left, baseline);
    t.scale(scale, scale);
    t.translate(-b.left(), 0.0);
    return t.map(path);
}

// Spans the given rectangle from its top to its bottom with a slight slant. Callers pass the
// bounds of the finished shape, so the whole range of golds shows at any size.
QLinearGradient gold_gradient(const QRectF& r) {
    QLinearGradient g(r.topLeft(), QPointF(r.left() + r.width() * 0.25, r.bottom()));
    g.setColorAt(0.0, QColor(0xfb, 0xea, 0xb0));
    g.setColorAt(0.28, QColor(0xe8, 0xc4, 0x6c));
    g.setColorAt(0.55, QColor(0xd0, 0xa2, 0x4a));
    g.setColorAt(0.8, QColor(0xb5, 0x86, 0x34));
    g.setColorAt(1.0, QColor(0xe2, 0xbe, 0x6a));
    return g;
}

// Box blur of a premultiplied image, three passes each way (close to a Gaussian), integer maths.
QImage blurred(const QImage& src, int radius) {
    QImage img = src.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius < 1) return img;
    const int w = img.width(), h = img.height();
    std::vector<std::uint32_t> line(std::size_t(std::max(w, h)));
    // The window covers the pixel and radius neighbours on each side. Sums are divided by the full
    // window even near the borders, so whatever lies outside the picture counts as transparent and
    // shapes touching the edge fade there.
    const int win = 2 * radius + 1;
    auto pass = [&](bool horizontal) {
        const int n = horizontal ? w : h, lines = horizontal ? h : w;
        for (int l = 0; l < lines; ++l) {
            auto at = [&](int i) -> QRgb* {
                return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l)) + i
                                  : reinterpret_cast<QRgb*>(img.scanLine(i)) + l;
            };
            // The line is copied before it is changed, because the sums still need the old values
            // of pixels that have already been overwritten. One buffer as long as the longer side
            // serves rows and columns.
            for (int i = 0; i < n; ++i) line[std::size_t(i)] = *at(i);
            long sa = 0, sr = 0, sg = 0, sb = 0;
            auto add = [&](int i, int sign) {
                if (i < 0 || i >= n) return;
                const std::uint32_t c = line[std::size_t(i)];
                sa += sign * long(qAlpha(c));
                sr += sign * long(qRed(c));
                sg += sign * long(qGreen(c));
                sb += sign * long(qBlue(c));
            };
            // Preloads the window for the first pixel, except for its rightmost member, which the
            // loop adds itself. Each step then adds one pixel and drops one, so the cost does not
            // grow with the radius.
            for (int i = -radius; i < radius; ++i) add(i, 1);
            for (int i = 0; i < n; ++i) {
                add(i + radius, 1);
                *at(i) = qRgba(int((sr + win / 2) / win), int((sg + win / 2) / win), int((sb + win / 2) / win),
                               int((sa + win / 2) / win));
                add(i - radius, -1);
            }
        }
    };
    // All four premultiplied channels are averaged alike, so no dark fringe forms at transparent
    // edges. Repeating the box three times in both directions rounds its square footprint.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return img;
}

// The one place where pictures become bytes. Both png_bytes and generate_all go through it, so a
// picture encoded alone and the same picture in the full set come out with the same settings.
QByteArray encode_png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(30);  // zlib level 6: nearly the smallest files at a fraction of the time
    writer.write(image);
    return bytes;
}

// ---------------------------------------------------------------------------------------------
// Felt

struct FeltLook {
    double centre_x = 0.5, centre_y = 0.46;  // brightest point, fractions
    double lamp = 0.0;                       // extra light from a lamp above the top
    double grain_px = 1.0;                   // size of the finest grain in pixels
    std::uint64_t seed = 1;
};

// Dark billiard-cloth green with soft mottling, fine grain and a vignette. Drawn in fractions of
// the image, so a picture stretched to another shape keeps an even look.
QImage felt(int w, int h, const FeltLook& look) {
    QImage img = new_image(w, h, QImage::Format_RGB32);
    const double centre[3] = {17.0, 64.0, 45.0};
    const double edge[3] = {3.0, 17.0, 11.0};
    const double lamp_col[3] = {10.0, 26.0, 17.0};
    // Clouds and mottling are measured against the shorter side, so their number per picture stays
    // similar at any size. The nap and the fine grain are measured in pixels through grain_px,
    // which callers raise for pictures with more pixels per logical pixel.
    const double shortest = double(std::min(w, h));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        const double v = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            const double dx = (u - look.centre_x) / 0.62, dy = (v - look.centre_y) / 0.66;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The distance is measured in an ellipse round the brightest point. With the default
            // centre, a bottom corner lies at about 1.15, beyond 1.12, and so takes the full edge
            // colour, while everything within 0.15 keeps the centre colour.
            const double vig = smoothstep(0.15, 1.12, d);
            const double t = vig * (0.8 + 0.2 * vig);
            // Large soft clouds in the cloth (a few per image) and the grain of the nap.
            const double cloud = fbm(x / (shortest * 0.22), y / (shortest * 0.22), look.seed, 4) - 0.5;
            // The noise layers use separate seed offsets; sharing one seed would make their
            // patterns repeat each other. Subtracting 0.5 centres them on zero, so they vary the
            // cloth without making it brighter on average.
            const double nap = value_noise(x / (1.7 * look.grain_px), y / (1.7 * look.grain_px), look.seed + 101) - 0.5;
            const double fine = value_noise(x / (0.9 * look.grain_px), y / (0.9 * look.grain_px), look.seed + 202) - 0.5;
            const double mottle = value_noise(x / (shortest * 0.03), y / (shortest * 0.03), look.seed + 303) - 0.5;
            const double ly = (v + 0.08) / 0.55, lx = (u - 0.5) / 0.55;
            // The lamp sits at v = -0.08, a little above the picture, and its light falls off with
            // the squared distance. At strength 0.55 it adds about 0.52 of the lamp colour in the
            // middle of the top edge but only about 0.04 at the bottom.
            const double lamp = look.lamp / (1.0 + 3.0 * (lx * lx + ly * ly));
            const double shade = 1.0 + 0.10 * cloud;
            double c[3];
            for (int k = 0; k < 3; ++k) {
                const double base = mix(centre[k], edge[k], t) * shade + lamp_col[k] * lamp;
                // The grain multiplies the colour and is not added to it, so it weakens in the
                // dark corners together with the cloth.
                c[k] = base * (1.0 + 0.085 * nap + 0.05 * fine + 0.05 * mottle);
            }
            row[x] = qRgb(to_byte(c[0]), to_byte(c[1]), to_byte(c[2]));
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Balls

// A shaded ball (key light from the upper left, a sharp highlight, bounce light from the cloth
// below and a thin rim), 4x4 supersampled for a clean edge.
//
// A dark ball sits on near-black faces (the ZIRK button, the ZIRK block of the home pictures),
// where its own shading would vanish: it gets a silver rim along its whole edge, brightest where
// the key light grazes it and never dimmer than a grey that stands out from black, and a broad
// soft highlight around the sharp one, so that its outline and roundness read at 18 px.
QImage render_ball(int size, const QColor& colour) {
    QImage img = new_image(size, size);
    const double base[3] = {colour.red() / 255.0, colour.green() / 255.0, colour.blue() / 255.0};
    const double lum = 0.3 * base[0] + 0.59 * base[1] + 0.11 * base[2];
    // Chooses the silver-rim treatment by perceived brightness. The near-black 1a1b1d comes out at
    // about 0.11 and gets it; the limit of 0.15 keeps coloured balls on the plain shading unless
    // they are that dark.
    const bool dark = lum < 0.15;
    // The radius stops 1.5 pixels short of the picture's edge, which leaves room for a soft
    // outline all round. Very small sizes must keep it positive, because the samples are divided
    // by it.
    const double cx = size / 2.0, cy = size / 2.0, r = size / 2.0 - 1.5;
    double L[3] = {-0.42, -0.62, 0.66};
    {
        const double n = std::sqrt(L[0] * L[0] + L[1] * L[1] + L[2] * L[2]);
        // The light direction is brought to unit length, or the dot products below would not be
        // cosines. Its negative y points up, since y grows downward on the screen.
        for (double& c : L) c /= n;
    }
    // The half-way vector between the light and a viewer looking straight on. Highlights peak
    // where the surface faces it.
    double H[3] = {L[0], L[1], L[2] + 1.0};
    {
        const double n = std::sqrt(H[0] * H[0] + H[1] * H[1] + H[2] * H[2]);
        for (double& c : H) c /= n;
    }
    const double light_xy = std::sqrt(L[0] * L[0] + L[1] * L[1]);
    const int ss = 4;
    for (int y = 0; y < size; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < size; ++x) {
            double acc[3] = {0, 0, 0};
            int covered = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const double px = (x + (sx + 0.5) / ss - cx) / r;
                    const double py = (y + (sy + 0.5) / ss - cy) / r;
                    const double rr = px * px + py * py;
                    // Samples outside the disc contribute nothing. This also guarantees that the
                    // square root below never sees a negative number.
                    if (rr > 1.0) continue;
                    ++covered;
                    const double nz = std::sqrt(1.0 - rr);
                    const double diff = std::max(0.0, px * L[0] + py * L[1] + nz * L[2]);
                    const double nh = std::max(0.0, px * H[0] + py * H[1] + nz * H[2]);
                    // A tight strong lobe gives the sharp glint and a wide weak one the sheen
                    // around it. The higher the power, the smaller the spot.
                    const double specular = 0.95 * ipow(nh, 64) + 0.10 * ipow(nh, 12);
                    const double bounce = std::max(0.0, py * 0.8 + nz * 0.2) * ipow(std::sqrt(rr), 2);
                    const double rim = ipow(1.0 - nz, 3);
                    // Dark balls only: the edge band and how strongly the light catches it there
                    // (1 toward the key light, 0 on the far side).
                    const double rho = std::sqrt(rr);
                    // The silver band is absent up to 0.74 of the radius, half there at 0.835 and
                    // complete from 0.93 outward.
                    const double band = dark ? smoothstep(0.74, 0.93, rho) : 0.0;
                    const double toward_light =
                        rho > 0.0 ? 0.5 + 0.5 * (px * L[0] + py * L[1]) / (rho * light_xy) : 0.5;
                    const double soft = dark ? 0.30 * ipow(nh, 10) : 0.0;
                    for (int k = 0; k < 3; ++k) {
                        double c = base[k] * (0.1 + 0.78 * diff + 0.32 * ipow(diff, 4)) + base[k] * 0.4 * bounce;
                        if (dark)
                            c += 0.05 * diff + 0.32 * rim * (0.6 + 0.4 * (k == 1 ? 1.0 : 0.85));
                        else
                            c += 0.10 * rim * base[k];
                        c = c * (1.0 - 0.28 * ipow(rho, 6)) + specular + soft;
                        if (dark) {
                            static constexpr double SILVER[3] = {0.80, 0.82, 0.86};
                            const double lit = 0.70 + 0.26 * toward_light;
                            // The silver replaces the shading and comes after the edge darkening,
                            // so that step cannot dim it. Its strength runs from 0.70 on the far
                            // side to 0.96 toward the light, so red goes no lower than 0.80 * 0.70
                            // = 0.56.
                            c = mix(c, SILVER[k] * lit, band);
                        }
                        acc[k] += c;
                    }
                }
            }
            if (covered == 0) {
                row[x] = 0;
                continue;
            }
            // Coverage becomes the alpha: 8 of 16 samples inside give 0.5, or 128 in the byte.
            // Colour sums are divided by all 16 samples too, which is what the premultiplied
            // format expects.
            const double a = double(covered) / (ss * ss);
            // Premultiplied: the sum over covered samples divided by all samples.
            row[x] = qRgba(to_byte(acc[0] / (ss * ss) * 255.0), to_byte(acc[1] / (ss * ss) * 255.0),
                           to_byte(acc[2] / (ss * ss) * 255.0), to_byte(a * 255.0));
        }
    }
    return img;
}

// ---------------------------------------------------------------------------------------------
// Icons (drawn in a 96-unit box, one light colour)

const QColor ICON_COLOUR(0xf6, 0xf3, 0xea);

QPainterPath stroked(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap,
                     Qt::PenJoinStyle join = Qt::RoundJoin) {
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(join);
    return s.createStroke(path);
}

// Builds a filled triangle whose tip is at the given point and whose base lies length behind it.
// The angle is in degrees in screen coordinates, so 0 points right, 90 down and 180 left.
QPainterPath arrow_head(QPointF tip, double angle_deg, double length, double half_width) {
    const double a = angle_deg * PI / 180.0;
    const double c = dcos(a), s = dsin(a);
    const QPointF back(tip.x() - c * length, tip.y() - s * length);
    const QPointF n(-s * half_width, c * half_width);
    QPainterPath p;
    p.moveTo(tip);
    p.lineTo(back + n);
    p.lineTo(back - n);
    p.closeSubpath();
    return p;
}

// Returns the icon's outline in 96-unit coordinates. A name that matches no branch yields an empty
// path, so render_icon then produces a fully transparent picture without any message.
QPainterPath icon_shape(const QString& name) {
    QPainterPath shape;
    if (name == QLatin1String("plus")) {
        QPainterPath p;
        p.moveTo(48, 14);
        p.lineTo(48, 82);
        p.moveTo(14, 48);
        p.lineTo(82, 48);
        shape = stroked(p, 17);
    } else if (name == QLatin1String("penalty")) {
        QPainterPath tri;
        tri.moveTo(48, 13);
        tri.lineTo(85, 80);
        tri.lineTo(11, 80);
        tri.closeSubpath();
        // The stroke adds 6 units all round and rounds the corners, taking the base from 80 to 86.
        // The exclamation mark is cut out only after that, so its edges stay exact and the button
        // shows through.
        shape = tri.united(stroked(tri, 12));
        QPainterPath mark;
        mark.addRoundedRect(QRectF(43, 35, 10, 27), 5, 5);
        mark.addEllipse(QPointF(48, 71), 5.8, 5.8);
        shape = shape.subtracted(mark);
    } else if (name == QLatin1String("next")) {
        QPainterPath p;
        p.moveTo(12, 48);
        p.lineTo(72, 48);
        QPainterPath head;
        head.moveTo(50, 22);
        head.lineTo(80, 48);
        head.lineTo(50, 74);
        shape = stroked(p, 15).united(stroked(head, 15));
    } else if (name == QLatin1String("reverse")) {
        // Two arcs chasing each other round a circle.
        const QRectF ring(16, 16, 64, 64);
        // Each arc covers 125 of its 180 degrees, leaving 55 for the arrow head and a gap. The
        // second is the first turned by half a circle.
        for (int k = 0; k < 2; ++k) {
            const double start = k == 0 ? 20.0 : 200.0;  // Qt angles: counter-clockwise from 3 o'clock
            QPainterPath arc;
            arc.arcMoveTo(ring, start);
            arc.arcTo(ring, start, 125.0);
            shape = shape.united(stroked(arc, 11, Qt::FlatCap));
            // Arrow head at the end of the arc, pointing along the counter-clockwise direction.
            const double end = (start + 125.0) * PI / 180.0;
            // Qt's arc angles run counter-clockwise while y grows downward, hence the minus before
            // the sine. Direction and offset follow the tangent at the arc's end; the tip goes 10
            // units past it, so the 20-unit head straddles the flat end and hides it.
            const QPointF at(48 + 32 * dcos(end), 48 - 32 * dsin(end));
            const double dir = -(start + 125.0) - 90.0;  // the tangent, counter-clockwise
            QPainterPath head = arrow_head(at + QPointF(-dsin(end) * 10.0, -dcos(end) * 10.0), dir, 20, 14);
            shape = shape.united(head.united(stroked(head, 3)));
        }
    } else if (name == QLatin1String("undo")) {
        QPainterPath p;
        p.moveTo(36, 34);
        p.lineTo(54, 34);
        p.cubicTo(72, 34, 84, 46, 84, 60);
        p.cubicTo(84, 74, 72, 84, 56, 84);
        p.lineTo(40, 84);
        shape = stroked(p, 12);
        // Pointing left from x = 10 with a length of 30, the head's base lies at x = 40. The shaft
        // starts at 36, so the two overlap and join without a gap.
        QPainterPath head = arrow_head(QPointF(10, 34), 180.0, 30, 19);
        shape = shape.united(head.united(stroked(head, 4)));
    }
    return shape;
}

QImage render_icon(const QString& name, int size) {
    QImage img = new_image(size, size);
    QPainter p(&img);
    prepare(p);
    p.scale(size / 96.0, size / 96.0);
    p.setPen(Qt::NoPen);
    p.setBrush(ICON_COLOUR);
    // Merging the overlapping pieces first gives one outline, so no inner edges are filled
    // separately or show up as seams.
    p.drawPath(icon_shape(name).simplified());
    return img;
}

// ---------------------------------------------------------------------------------------------
// Logo

// Puts `mask` (any colour, its alpha is what counts) in gold with a soft bevel.
QImage gild(const QImage& mask_in, double bevel_px) {
    const QImage mask = mask_in.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = mask.width(), h = mask.height();
    QImage gold = new_image(w, h);
    {
        QPainter p(&gold);
        p.drawImage(0, 0, mask);
        // Source-in keeps the mask's alpha and takes only the colour from the gradient, so the
        // mask's own colour does not matter and its soft edges survive.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(gold.rect(), gold_gradient(QRectF(0, 0, w, h)));
    }
    // The blurred alpha serves as a height map for the bevel. Blur radius and sampling distance
    // stay at one pixel or more, so small crests are treated too: at 512 pixels the bevel is 3,
    // giving a radius of 3 and a distance of 2.
    const QImage soft = blurred(mask, std::max(1, int(bevel_px)));
    const int d = std::max(1, int(bevel_px * 0.8));
    QImage out = new_image(w, h);
    for (int y = 0; y < h; ++y) {
        const auto* g = reinterpret_cast<const QRgb*>(gold.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* up = reinterpret_cast<const QRgb*>(soft.constScanLine(std::max(0, y - d)));
        const auto* dn = reinterpret_cast<const QRgb*>(soft.constScanLine(std::min(h - 1, y + d)));
        for (int x = 0; x < w; ++x) {
            const int a = qAlpha(g[x]);
            if (a == 0) {
                o[x] = 0;
                continue;
            }
            // Light where the surface rises from the upper left, shade where it falls to the lower right.
            const double slope = (qAlpha(dn[std::min(w - 1, x + d)]) - qAlpha(up[std::max(0, x - d)])) / 255.0;
            double f = 1.0 - 0.42 * slope;
            const double hi = slope < 0.0 ? -slope * 0.35 : 0.0;
            const double r = qRed(g[x]) * f + hi * a, gg = qGreen(g[x]) * f + hi * a * 0.95,
                         b = qBlue(g[x]) * f + hi * a * 0.7;
            // In a premultiplied picture no channel may exceed the alpha. The highlight can push a
            // channel above it, so each one is capped.
            o[x] = qRgba(std::min(a, to_byte(r)), std::min(a, to_byte(gg)), std::min(a, to_byte(b)), a);
        }
    }
    return out;
}

QPainterPath ring(QPointF c, double r_outer, double r_inner) {
    QPainterPath p;
    p.addEllipse(c, r_outer, r_outer);
    p.addEllipse(c, r_inner, r_inner);
    // With odd-even filling the area inside both circles counts twice and stays empty, which makes
    // the ring. Without it the inner circle could be filled in.
    p.setFillRule(Qt::OddEvenFill);
    return p;
}

// Walks round the centre, alternating outer tips and inner notches. Five points make ten corners
// 36 degrees apart, and the default rotation of -90 puts the first tip at the top.
QPainterPath star(QPointF c, double r_outer, double r_inner, int points = 5, double rotation_deg = -90.0) {
    QPainterPath p;
    for (int i = 0; i < points * 2; ++i) {
        const double r = (i % 2 == 0) ? r_outer : r_inner;
        const double a = (rotation_deg + i * 180.0 / points) * PI / 180.0;
        const QPointF pt(c.x() + r * dcos(a), c.y() + r * dsin(a));
        if (i == 0)
            p.moveTo(pt);
        else
            p.lineTo(pt);
    }
    p.closeSubpath();
    return p;
}

// Letters set along a circle: on the top arc reading clockwise, on the bottom arc reading
// counter-clockwise (so both read upright).
QPainterPath arc_text(const QString& text, const QFont& font, double cap, QPointF c, double radius, bool top,
                      double spacing_deg) {
    QPainterPath out;
    const int n = int(text.size());
    // Letters sit at equal angles, whatever their widths, centred on the top or bottom of the
    // circle. Four letters 15 degrees apart span 45 and stand at -112.5, -97.5, -82.5 and -67.5.
    // The bottom arc runs through falling angles, which is left to right there.
    const double total = spacing_deg * (n - 1);
    for (int i = 0; i < n; ++i) {
        QPainterPath g = text_outline(text.mid(i, 1), font, cap);
        const QRectF b = g.boundingRect();
        const double offset = -total / 2.0 + i * spacing_deg;
        const double angle = top ? -90.0 + offset : 90.0 - offset;  // degrees, screen coordinates
        const double a = angle * PI / 180.0;
        QTransform t;
        t.translate(c.x() + radius * dcos(a), c.y() + radius * dsin(a));
        t.rotate(top ? angle + 90.0 : angle - 90.0);
        // Centres the glyph sideways and drops its baseline by half the capital height, so the
        // middle of the capitals lies on the given radius.
        t.translate(-b.center().x(), cap / 2.0);
        out.addPath(t.map(g));
    }
    return out;
}

QImage render_logo(int size) {
    // All coordinates below are on a 512-unit grid and the painter scales them. The bevel passed
    // to gild works on finished pixels, so it has to be scaled by hand.
    const double s = size / 512.0;
    QImage mask = new_image(size, size);
    {
        QPainter p(&mask);
        prepare(p);
        p.scale(s, s);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        const QPointF c(256, 256);
        // Outer rim, then the lettered band, then a fine inner ring.
        p.drawPath(ring(c, 252, 238));
        p.drawPath(ring(c, 231, 174));
        p.drawPath(ring(c, 166, 159));
        // Cut the lettering and the two stars out of the band.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        const QFont band_font = serif(true);
        // The radius 202.5 is the middle of the band between 174 and 231. The letters erase the
        // mask and are not painted, so the background shows through them; the normal mode must
        // come back before the monogram is drawn.
        p.drawPath(arc_text(QStringLiteral("ZIRK"), band_font, 34, c, 202.5, true, 15.0));
        p.drawPath(arc_text(QStringLiteral("DEDORA"), band_font, 34, c, 202.5, false, 12.5));
        p.drawPath(star(QPointF(256 - 202.5, 256), 15, 6.5));
        p.drawPath(star(QPointF(256 + 202.5, 256), 15, 6.5));
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The monogram: a serif Z crossed by a cue.
        QPainterPath z = place_text(QStringLiteral("Z"), serif(true), 196, 256, 256 + 98, 0);
        QPainterPath cue;
        cue.moveTo(142, 256);
        cue.lineTo(356, 256);
        QPainterPath cue_body = stroked(cue, 15, Qt::RoundCap);
        // The wider copy of the cue is cut out of the Z first. With widths of 33 and 15, a clear
        // strip of 9 units remains on each side of the cue, and without it the two would merge
        // into one gold shape.
        QPainterPath gap = stroked(cue, 33, Qt::RoundCap);
        p.drawPath(z.subtracted(gap));
        p.drawPath(cue_body);
        p.drawEllipse(QPointF(377, 256), 14, 14);  // the cue ball
        // Small ornaments above and below the monogram.
        p.drawPath(star(QPointF(256, 112), 11, 4.6));
        p.drawEllipse(QPointF(226, 402), 4.5, 4.5);
        p.drawEllipse(QPointF(256, 404), 6, 6);
        p.drawEllipse(QPointF(286, 402), 4.5, 4.5);
    }
    return gild(mask, 3.0 * s);
}

// ---------------------------------------------------------------------------------------------
// Desktop icon

// The logo on a rounded tile of felt with a thin gold edge, so that it stands out on light and
// dark desktops alike. Drawn at each size rather than scaled, so small icons stay sharp.
QImage render_app_icon(int size) {
    const double s = size;
    QImage img = new_image(size, size);
    QPainter p(&img);
    prepare(p);
    // A small margin, as the desktop icon themes leave around their tiles.
    const QRectF tile(s * 0.045, s * 0.045, s * 0.91, s * 0.91);
    const double radius = s * 0.2;
    QPainterPath shape;
    shape.addRoundedRect(tile, radius, radius);
    FeltLook look;
    look.centre_y = 0.42;
    look.grain_px = std::max(1.0, s / 256.0);
    look.seed = 11;
    // The clip gives the square cloth its rounded corners. It is lifted again before the edge is
    // drawn, so that the line gets its own smooth outline.
    p.setClipPath(shape);
    p.drawImage(tile, felt(size, size, look));
    p.setClipping(false);
    const double edge = std::max(1.0, s * 0.014);
    QPen pen(QBrush(gold_gradient(tile)), edge);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen paints half its width on either side of the path. Moving the path in by that half, and
    // reducing the radius to match, keeps the gold line inside the tile.
    const QRectF inner = tile.adjusted(edge / 2.0, edge / 2.0, -edge / 2.0, -edge / 2.0);
    p.drawRoundedRect(inner, radius - edge / 2.0, radius - edge / 2.0);
    // The crest is rendered at a whole number of pixels, so it is not resampled when drawn. A
    // 256-pixel icon gets a 200-pixel crest placed 28 pixels in.
    const int logo_px = int(std::lround(s * 0.78));
    const double at = (s - logo_px) / 2.0;
    p.drawImage(QPointF(at, at), render_logo(logo_px));
    return img;
}

// ---------------------------------------------------------------------------------------------
// Home pictures

const QColor TEXT_COLOUR(0xf2, 0xf0, 0xe9);
const QColor MUTED_COLOUR(0x9d, 0xa7, 0x9f);
const QColor GREEN_COLOUR(0x11, 0xc9, 0x79);

// Everything that differs between the phone and tablet pictures. Logo centre, baselines, ornament
// and divider are fractions of the height, while logo_size is in logical pixels and is multiplied
// by unit. The layouts are filled by position, so a field added or moved here changes what the
// later numbers mean.
struct HomeLayout {
    int w, h;
    double unit;                                                                  // pixels per logical pixel
    const HotSpot* spots;                                                         // six rectangles
    bool band;                                                                    // the phone picture: keep the band strip empty
    double logo_centre, logo_size, title_baseline, tagline_baseline, ornament_y;  // fractions / logical px
    double divider_y;                                                             // where the tablet draws its own section divider (0: none)
    std::uint64_t seed;
};

// The ZIRK block's card, inside its touch area.
QRectF zirk_card_rect(const HomeLayout& layout) {
    // The insets leave the shadow and the gaps between cards inside the touch area. At 3 pixels
    // per logical pixel they are 18 at the sides and 10.5 above and below.
    const double u = layout.unit;
    return layout.spots[0].rect(layout.w, layout.h).adjusted(6.0 * u, 3.5 * u, -6.0 * u, -3.5 * u);
}

// The artwork of a game block: a square at the left of its card.
struct GameArt {
    QPointF centre;
    double side;
};
GameArt game_art(const QRectF& card, double u) {
    // The artwork follows the card's height up to 78 logical pixels, a limit reached by a card 100
    // high. Taller cards get more space around it, not a larger picture.
    const double side = std::min(card.height() * 0.78, 78.0 * u);
    return {QPointF(card.left() + 18 * u + side / 2.0, card.center().y()), side};
}

// The black ball of the ZIRK block, in pixels of the picture: the square its image is drawn in.
QRectF zirk_ball_rect(const HomeLayout& layout) {
    const GameArt art = game_art(zirk_card_rect(layout), layout.unit);
    // Rounded to whole pixels because render_home turns this width into an int and scales the ball
    // to it. A square of side 234 gives 201.24, hence a ball of 201.
    const double d = double(std::lround(art.side * 0.86));
    return QRectF(art.centre.x() - d / 2.0, art.centre.y() - d / 2.0, d, d);
}

void fill_soft_shadow(QPainter& p, const QList<QPainterPath>& shapes, int w, int h, double blur, QPointF offset,
                      double alpha) {
    // All shapes go into one transparent layer that is blurred once. The blur works on the whole
    // picture, so calling this separately for every card would repeat that cost. The radius is
    // half the given blur: 36 becomes 18.
    QImage layer = new_image(w, h);
    {
        QPainter lp(&layer);
        prepare(lp);
        lp.setPen(Qt::NoPen);
        lp.setBrush(QColor(0, 0, 0, to_byte(alpha * 255.0)));
        lp.translate(offset);
        for (const QPainterPath& s : shapes) lp.drawPath(s);
    }
    p.drawImage(0, 0, blurred(layer, int(blur / 2.0)));
}

// The glyph drawn at the left of a row or above a tile, in a box of `size` pixels at `c`.
QPainterPath row_glyph(const QString& which, QPointF c, double size) {
    // Draws in 96-unit coordinates and then scales and centres the result on c. The caller
    // supplies the brush. An unknown name leaves the path empty and draws nothing.
    const double k = size / 96.0;
    QPainterPath g;
    if (which == QLatin1String("globe")) {
        QPainterPath outline;
        outline.addEllipse(QPointF(48, 48), 38, 38);
        g = stroked(outline, 7);
        QPainterPath lines;
        lines.addEllipse(QPointF(48, 48), 16, 38);
        lines.moveTo(10, 48);
        lines.lineTo(86, 48);
        lines.moveTo(18, 28);
        lines.lineTo(78, 28);
        lines.moveTo(18, 68);
        lines.lineTo(78, 68);
        g = g.united(stroked(lines, 5));
    } else if (which == QLatin1String("heart")) {
        QPainterPath h;
        h.moveTo(48, 84);
        h.cubicTo(20, 64, 8, 48, 10, 32);
        h.cubicTo(12, 16, 34, 8, 48, 26);
        h.cubicTo(62, 8, 84, 16, 86, 32);
        h.cubicTo(88, 48, 76, 64, 48, 84);
        h.closeSubpath();
        g = h.united(stroked(h, 4));
    } else if (which == QLatin1String("history")) {
        QPainterPath face;
        face.addEllipse(QPointF(50, 50), 34, 34);
        QPainterPath rim;
        rim.arcMoveTo(QRectF(16, 16, 68, 68), 150);
        // The rim starts at 150 degrees and sweeps 300 clockwise, leaving a 60-degree opening on
        // the left where the arrow head sits.
        rim.arcTo(QRectF(16, 16, 68, 68), 150, -300);
        g = stroked(rim, 8, Qt::FlatCap);
        g = g.united(arrow_head(QPointF(10, 40), 115, 20, 12));
        QPainterPath hands;
        hands.moveTo(50, 30);
        hands.lineTo(50, 52);
        hands.lineTo(64, 60);
        g = g.united(stroked(hands, 8));
    } else if (which == QLatin1String("gear")) {
        QPainterPath teeth;
        for (int i = 0; i < 8; ++i) {
            QPainterPath tooth;
            // Each tooth reaches from 44 down to 24 units from the centre, well inside the body's
            // radius of 30, so rotated copies fuse with it. The hole is cut last, after everything
            // is joined.
            tooth.addRoundedRect(QRectF(-8, -44, 16, 20), 3, 3);
            QTransform t;
            t.translate(48, 48);
            t.rotate(i * 45.0);
            teeth.addPath(t.map(tooth));
        }
        QPainterPath body;
        body.addEllipse(QPointF(48, 48), 30, 30);
        QPainterPath hole;
        hole.addEllipse(QPointF(48, 48), 12, 12);
        g = body.united(teeth).subtracted(hole);
    } else if (which == QLatin1String("external")) {
        QPainterPath p;
        p.moveTo(28, 68);
        p.lineTo(68, 28);
        g = stroked(p, 9);
        QPainterPath corner;
        corner.moveTo(38, 26);
        corner.lineTo(70, 26);
        corner.lineTo(70, 58);
        g = g.united(stroked(corner, 9));
    } else if (which == QLatin1String("chevron")) {
        QPainterPath p;
        p.moveTo(36, 18);
        p.lineTo(66, 48);
        p.lineTo(36, 78);
        g = stroked(p, 12);
    }
    QTransform t;
    t.translate(c.x() - size / 2.0, c.y() - size / 2.0);
    t.scale(k, k);
    return t.map(g.simplified());
}

struct CardLook {
    QColor fill_top, fill_bottom, border, inner_line, accent_glow;
    double border_w;  // logical
};

// Paints from back to front: fill, accent glow, sheen, border, inner line. Each layer covers the
// one before, so the order matters. A fully transparent glow or inner line switches that layer
// off, which is how the rows and tiles get a plainer card.
void draw_card(QPainter& p, const QRectF& r, double radius, const CardLook& look, double unit) {
    QPainterPath outer;
    outer.addRoundedRect(r, radius, radius);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0.0, look.fill_top);
    fill.setColorAt(1.0, look.fill_bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(outer);
    // A soft glow of the accent colour from the left, where the artwork sits.
    if (look.accent_glow.alpha() > 0) {
        QRadialGradient glow(QPointF(r.left() + r.height() * 0.62, r.center().y()), r.height() * 1.25);
        glow.setColorAt(0.0, look.accent_glow);
        // The glow ends in its own colour at zero alpha, so it fades out without drifting toward
        // another hue.
        QColor clear = look.accent_glow;
        clear.setAlpha(0);
        glow.setColorAt(1.0, clear);
        p.setBrush(glow);
        p.drawPath(outer);
    }
    // Top sheen.
    QLinearGradient sheen(r.topLeft(), QPointF(r.left(), r.top() + r.height() * 0.5));
    sheen.setColorAt(0.0, QColor(255, 255, 255, 20));
    sheen.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(sheen);
    p.drawPath(outer);
    // Border and a fine inner line.
    const double bw = look.border_w * unit;
    QPen pen(look.border, bw);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2), radius - bw / 2, radius - bw / 2);
    if (look.inner_line.alpha() > 0) {
        // The inner line lies 3 logical pixels inside the border and its corner radius shrinks by
        // the same inset, so the curves stay parallel. At unit 3 with a 2.6 border that is 7.8 + 9
        // = 16.8, taking a radius of 54 to 37.2.
        const double in = bw + 3.0 * unit;
        p.setPen(QPen(look.inner_line, 1.0 * unit));
        p.drawRoundedRect(r.adjusted(in, in, -in, -in), radius - in, radius - in);
    }
}

void fill_text(QPainter& p, const QPainterPath& path, const QBrush& brush, double unit, double shadow_alpha = 0.55) {
    p.setPen(Qt::NoPen);
    // The shadow is the same outline moved down 1.5 logical pixels and painted first. An alpha of
    // zero leaves it out.
    if (shadow_alpha > 0.0) {
        p.setBrush(QColor(0, 0, 0, to_byte(shadow_alpha * 255.0)));
        p.drawPath(path.translated(0, 1.5 * unit));
    }
    p.setBrush(brush);
    p.drawPath(path);
}

QImage render_home(const HomeLayout& layout, const QImage& logo_img, const QImage& black_ball,
                   const QList<QImage>& rack) {
    FeltLook look;
    look.centre_y = 0.42;
    look.lamp = 0.55;
    look.grain_px = layout.unit * 0.75;
    look.seed = layout.seed;
    // The cloth comes without an alpha channel. It is converted to the premultiplied format for
    // blending the translucent layers and goes back to plain RGB at the end.
    QImage img = felt(layout.w, layout.h, look).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const double W = layout.w, Hh = layout.h, u = layout.unit;
    QPainter p(&img);
    prepare(p);

    // ---- The head: crest, name, tagline, ornament.
    const double logo_px = layout.logo_size * u;
    const QPointF logo_c(W / 2.0, layout.logo_centre * Hh);
    {
        QRadialGradient halo(logo_c, logo_px * 0.95);
        halo.setColorAt(0.0, QColor(214, 173, 82, 46));
        halo.setColorAt(0.55, QColor(214, 173, 82, 14));
        halo.setColorAt(1.0, QColor(214, 173, 82, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(halo);
        p.drawEllipse(logo_c, logo_px * 0.95, logo_px * 0.95);
        // A dark disc under the crest so the gold stands out from the cloth.
        QRadialGradient disc(logo_c, logo_px * 0.5);
        disc.setColorAt(0.0, QColor(0, 0, 0, 90));
        disc.setColorAt(0.9, QColor(0, 0, 0, 60));
        disc.setColorAt(1.0, QColor(0, 0, 0, 0));
        p.setBrush(disc);
        p.drawEllipse(logo_c, logo_px * 0.5, logo_px * 0.5);
        const QImage scaled = logo_img.scaled(int(std::lround(logo_px)), int(std::lround(logo_px)),
                                              Qt::KeepAspectRatio, Qt::SmoothTransformation);
        p.drawImage(QPointF(logo_c.x() - scaled.width() / 2.0, logo_c.y() - scaled.height() / 2.0), scaled);
    }
    {
        const QFont title_font = serif(true, 102);
        QPainterPath zirk = text_outline(QStringLiteral("ZIRK"), title_font, 28 * u);
        QPainterPath dedora = text_outline(QStringLiteral("Dedora"), serif(false, 102), 28 * u);
        const double gap = 9.0 * u;
        const QRectF zb = zirk.boundingRect(), db = dedora.boundingRect();
        // Both words are measured and placed as one centred line. Subtracting each word's own left
        // edge makes the gap exactly 9 logical pixels between visible ink. One gradient over the
        // joint bounds colours the first word.
        const double total = zb.width() + gap + db.width();
        const double left = W / 2.0 - total / 2.0, base = layout.title_baseline * Hh;
        zirk.translate(left - zb.left(), base);
        dedora.translate(left + zb.width() + gap - db.left(), base);
        const QRectF tb = zirk.boundingRect().united(dedora.boundingRect());
        fill_text(p, zirk, gold_gradient(tb), u, 0.6);
        fill_text(p, dedora, QColor(0xf2, 0xe6, 0xc4), u, 0.6);
        const QPainterPath tagline = place_text(QStringLiteral("СЧЁТ  •  ШТРАФЫ  •  РАСЧЁТ ЗА СТОЛ"), sans(false, 112),
                                                8.6 * u, W / 2.0, layout.tagline_baseline * Hh, 0, W * 0.86);
        fill_text(p, tagline, MUTED_COLOUR, u, 0.5);
        // Ornament: two gold rules with a diamond.
        const double oy = layout.ornament_y * Hh;
        QLinearGradient rule_l(QPointF(W * 0.22, oy), QPointF(W * 0.47, oy));
        rule_l.setColorAt(0.0, QColor(214, 173, 82, 0));
        rule_l.setColorAt(1.0, QColor(214, 173, 82, 190));
        QLinearGradient rule_r(QPointF(W * 0.53, oy), QPointF(W * 0.78, oy));
        rule_r.setColorAt(0.0, QColor(214, 173, 82, 190));
        rule_r.setColorAt(1.0, QColor(214, 173, 82, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(rule_l);
        p.drawRect(QRectF(W * 0.22, oy - 0.6 * u, W * 0.25, 1.2 * u));
        p.setBrush(rule_r);
        p.drawRect(QRectF(W * 0.53, oy - 0.6 * u, W * 0.25, 1.2 * u));
        QPainterPath diamond;
        const double ds = 4.2 * u;
        diamond.moveTo(W / 2.0, oy - ds);
        diamond.lineTo(W / 2.0 + ds, oy);
        diamond.lineTo(W / 2.0, oy + ds);
        diamond.lineTo(W / 2.0 - ds, oy);
        diamond.closeSubpath();
        p.setBrush(QColor(0xd6, 0xad, 0x52));
        p.drawPath(diamond);
    }

    // ---- Card rectangles (inside their touch areas).
    auto spot = [&](int i) { return layout.spots[i].rect(W, Hh); };
    const double game_inset_x = 6.0 * u, game_inset_y = 3.5 * u;
    const QRectF zirk_r = zirk_card_rect(layout);
    QRectF kolhoz_r = spot(1).adjusted(game_inset_x, game_inset_y, -game_inset_x, -game_inset_y);
    // On the phone the second block must end 3 logical pixels above the band strip, even if its
    // touch area reaches further, so nothing is painted into the strip that has to stay empty.
    if (layout.band) kolhoz_r.setBottom(std::min(kolhoz_r.bottom(), PHONE_BAND_TOP * Hh - 3.0 * u));
    const double row_inset_y = 3.0 * u, row_inset_x = 2.0 * u;
    QRectF row_r[4];
    // Spots 2 and 3 are the link rows, 4 and 5 the history and settings tiles. The order of the
    // hot spot table therefore decides which card is drawn where.
    for (int i = 0; i < 4; ++i) row_r[i] = spot(i + 2).adjusted(row_inset_x, row_inset_y, -row_inset_x, -row_inset_y);

    {
        QList<QPainterPath> shadows;
        const double game_radius = 18 * u, row_radius = 15 * u;
        for (const QRectF& r : {zirk_r, kolhoz_r}) {
            QPainterPath s;
            s.addRoundedRect(r, game_radius, game_radius);
            shadows << s;
        }
        for (const QRectF& r : row_r) {
            QPainterPath s;
            s.addRoundedRect(r, row_radius, row_radius);
            shadows << s;
        }
        // Shadows are laid down before any card. Drawn together with the cards, the shadow of a
        // later one would darken its finished neighbour.
        fill_soft_shadow(p, shadows, layout.w, layout.h, 12 * u, QPointF(0, 4 * u), 0.62);
    }

    // ---- The two game blocks.
    struct Game {
        QRectF r;
        CardLook look;
        QString title, subtitle;
        QBrush title_brush;
        bool zirk;
    };
    const CardLook zirk_look{QColor(0x1c, 0x16, 0x0b), QColor(0x06, 0x05, 0x03), QColor(0xf0, 0xc4, 0x5e),
                             QColor(240, 196, 94, 56), QColor(240, 196, 94, 34), 2.6};
    const CardLook kolhoz_look{QColor(0x07, 0x3d, 0x28), QColor(0x02, 0x16, 0x0e), QColor(0x28, 0xdb, 0x90),
                               QColor(40, 219, 144, 56), QColor(40, 219, 144, 30), 2.6};
    QLinearGradient green_title(QPointF(0, kolhoz_r.top()), QPointF(0, kolhoz_r.bottom()));
    green_title.setColorAt(0.0, QColor(0xb8, 0xff, 0xdc));
    green_title.setColorAt(0.5, QColor(0x4c, 0xe6, 0xa2));
    green_title.setColorAt(1.0, QColor(0x11, 0xc9, 0x79));
    // The first title's brush stays empty because its gold gradient needs the bounds of the placed
    // text, which are known only inside the loop.
    const Game games[2] = {
        {zirk_r, zirk_look, QStringLiteral("ЗИРК"), QStringLiteral("Классическая игра  •  штрафной банк"), QBrush(),
         true},
        {kolhoz_r, kolhoz_look, QStringLiteral("КОЛХОЗ"), QStringLiteral("Белые и выбранные цветные шары"),
         QBrush(green_title), false},
    };
    for (const Game& g : games) {
        draw_card(p, g.r, 18 * u, g.look, u);
        const GameArt game_art_box = game_art(g.r, u);
        const double art = game_art_box.side;
        const QPointF art_c = game_art_box.centre;
        if (g.zirk) {
            QRadialGradient halo(art_c, art * 0.75);
            halo.setColorAt(0.0, QColor(240, 196, 94, 60));
            halo.setColorAt(1.0, QColor(240, 196, 94, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(halo);
            p.drawEllipse(art_c, art * 0.75, art * 0.75);
            // Uses the shared rectangle and not the local artwork box, so whoever asks
            // zirk_ball_rect for the ball's place gets what is painted here.
            const QRectF ball_r = zirk_ball_rect(layout);
            const QImage b = black_ball.scaled(int(ball_r.width()), int(ball_r.height()), Qt::KeepAspectRatio,
                                               Qt::SmoothTransformation);
            p.drawImage(QPointF(art_c.x() - b.width() / 2.0, art_c.y() - b.height() / 2.0), b);
        } else {
            // Three coloured balls racked in a triangle.
            const double d = art * 0.52;
            const QPointF centres[3] = {{art_c.x(), art_c.y() - d * 0.45},
                                        {art_c.x() - d * 0.52, art_c.y() + d * 0.45},
                                        {art_c.x() + d * 0.52, art_c.y() + d * 0.45}};
            for (int i = 0; i < 3; ++i) {
                const QImage b = rack[i].scaled(int(std::lround(d)), int(std::lround(d)), Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation);
                p.drawImage(QPointF(centres[i].x() - b.width() / 2.0, centres[i].y() - b.height() / 2.0), b);
            }
        }
        // Chevron in a ring at the right end.
        const double cs = std::min(g.r.height() * 0.42, 40.0 * u);
        const QPointF chev_c(g.r.right() - 16 * u - cs / 2.0, g.r.center().y());
        QColor ring_c = g.look.border;
        ring_c.setAlpha(150);
        p.setPen(QPen(ring_c, 1.6 * u));
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawEllipse(chev_c, cs / 2.0, cs / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(g.look.border);
        p.drawPath(row_glyph(QStringLiteral("chevron"), chev_c + QPointF(1.2 * u, 0), cs * 0.62));
        // Title and subtitle, between the artwork and the chevron.
        const double text_left = art_c.x() + art / 2.0 + 16 * u;
        // The width left for text is what remains between the artwork and the chevron after
        // margins. place_text shrinks a longer title or subtitle to fit it, so wording can change
        // without running into the chevron.
        const double text_w = chev_c.x() - cs / 2.0 - 12 * u - text_left;
        const double title_cap = std::min(g.r.height() * 0.27, 27.0 * u);
        const double sub_cap = 8.8 * u;
        // Title, gap and subtitle are centred as one block. At unit 3 with the title at its limit
        // that is 81 + 39 + 26.4 = 146.4 pixels. Text is placed by baseline, so the title sits at
        // top + title_cap and the subtitle at top + block.
        const double block = title_cap + 13 * u + sub_cap;
        const double top = g.r.center().y() - block / 2.0;
        const QPainterPath title = place_text(g.title, sans(true, 108), title_cap, text_left, top + title_cap, -1, text_w);
        fill_text(p, title, g.zirk ? QBrush(gold_gradient(title.boundingRect())) : g.title_brush, u, 0.7);
        const QPainterPath sub = place_text(g.subtitle, sans(false), sub_cap, text_left, top + block, -1, text_w);
        fill_text(p, sub, QColor(0xc4, 0xcc, 0xc5), u, 0.6);
    }

    // ---- Website and donation rows.
    const CardLook row_look{QColor(0x10, 0x1a, 0x16), QColor(0x05, 0x09, 0x08), QColor(214, 173, 82, 150),
                            QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 1.6};
    struct Row {
        QString glyph, title, subtitle;
    };
    const Row rows[2] = {
        {QStringLiteral("globe"), QStringLiteral("САЙТ ZIRK DEDORA"), QStringLiteral("Правила игр и новости")},
        {QStringLiteral("heart"), QStringLiteral("ПОДДЕРЖАТЬ ПРОЕКТ"), QStringLiteral("Добровольное пожертвование")},
    };
    for (int i = 0; i < 2; ++i) {
        const QRectF r = row_r[i];
        draw_card(p, r, 15 * u, row_look, u);
        const double gs = std::min(r.height() * 0.56, 34.0 * u);
        const QPointF gc(r.left() + 14 * u + gs / 2.0, r.center().y());
        p.setPen(QPen(QColor(214, 173, 82, 120), 1.3 * u));
        p.setBrush(QColor(214, 173, 82, 26));
        p.drawEllipse(gc, gs / 2.0, gs / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0xc4, 0x6c));
        p.drawPath(row_glyph(rows[i].glyph, gc, gs * 0.6));
        const double ext = 15 * u;
        const QPointF ec(r.right() - 14 * u - ext / 2.0, r.center().y());
        p.setBrush(QColor(214, 173, 82, 200));
        p.drawPath(row_glyph(QStringLiteral("external"), ec, ext));
        const double tl = gc.x() + gs / 2.0 + 12 * u, tw = ec.x() - ext / 2.0 - 10 * u - tl;
        // The text heights follow the row's height up to a limit, so a low row gets smaller text
        // instead of lines that touch.
        const double tcap = std::min(r.height() * 0.19, 11.5 * u), scap = std::min(r.height() * 0.12, 7.4 * u);
        const double block = tcap + 9 * u + scap, top = r.center().y() - block / 2.0;
        fill_text(p, place_text(rows[i].title, sans(true, 106), tcap, tl, top + tcap, -1, tw), TEXT_COLOUR, u);
        fill_text(p, place_text(rows[i].subtitle, sans(false), scap, tl, top + block, -1, tw), MUTED_COLOUR, u);
    }

    // ---- History and settings tiles: the glyph above the label.
    const CardLook tile_look{QColor(0x0d, 0x17, 0x13), QColor(0x05, 0x09, 0x08), QColor(0x70, 0x7a, 0x74),
                             QColor(0, 0, 0, 0), QColor(0, 0, 0, 0), 1.6};
    const Row tiles[2] = {{QStringLiteral("history"), QStringLiteral("ИСТОРИЯ ИГР"), QString()},
                          {QStringLiteral("gear"), QStringLiteral("НАСТРОЙКИ"), QString()}};
    for (int i = 0; i < 2; ++i) {
        const QRectF r = row_r[i + 2];
        draw_card(p, r, 15 * u, tile_look, u);
        const double gs = std::min(r.height() * 0.36, 24.0 * u);
        const double cap = std::min(r.height() * 0.16, 10.5 * u);
        // Glyph, gap and label are centred as one block: the glyph's centre is half its size below
        // the top, and the label's baseline is the bottom of the block.
        const double block = gs + 8 * u + cap, top = r.center().y() - block / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xe8, 0xc4, 0x6c));
        p.drawPath(row_glyph(tiles[i].glyph, QPointF(r.center().x(), top + gs / 2.0), gs));
        fill_text(p, place_text(tiles[i].title, sans(true, 106), cap, r.center().x(), top + block, 0, r.width() - 20 * u),
                  TEXT_COLOUR, u);
    }

    // ---- Tablet: a divider of its own between the games and the links.
    if (layout.divider_y > 0.0) {
        const double dy = layout.divider_y * Hh;
        const QPainterPath label = place_text(QStringLiteral("ССЫЛКИ И СЕРВИС"), sans(false, 130), 7.5 * u, W / 2.0,
                                              dy + 3.75 * u, 0);
        // Half the label plus 14 logical pixels stays free on either side of the middle. Both
        // rules start there and fade out toward the edges of the picture, which is why the
        // gradient stops swap between the two sides.
        const double half = label.boundingRect().width() / 2.0 + 14 * u;
        for (int side = 0; side < 2; ++side) {
            const double x0 = side == 0 ? W * 0.2 : W / 2.0 + half, x1 = side == 0 ? W / 2.0 - half : W * 0.8;
            QLinearGradient g(QPointF(x0, dy), QPointF(x1, dy));
            g.setColorAt(side == 0 ? 0.0 : 1.0, QColor(214, 173, 82, 0));
            g.setColorAt(side == 0 ? 1.0 : 0.0, QColor(214, 173, 82, 170));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(QRectF(x0, dy - 0.6 * u, x1 - x0, 1.2 * u));
        }
        fill_text(p, label, QColor(0xc9, 0xa8, 0x5c), u, 0.5);
    }

    // ---- Footer.
    {
        // Rack and footer share the space below the last tile, at 30 and 70 percent of it. If that
        // tile moves, both move with it.
        const double bottom_of_tiles = spot(5).bottom();
        const double fy = mix(bottom_of_tiles, Hh, 0.7);
        // A faint rack of ten balls, drawn in fine gold lines.
        const double br = 7.0 * u, rack_y = mix(bottom_of_tiles, Hh, 0.3);
        p.setBrush(Qt::NoBrush);
        for (int row = 0; row < 4; ++row) {
            for (int i = 0; i <= row; ++i) {
                // Row r holds r + 1 balls, shifted left by half a step per row so that the
                // triangle stays centred: 1 + 2 + 3 + 4 = 10.
                const QPointF c(W / 2.0 + (i - row / 2.0) * 2.05 * br, rack_y + (row - 1.5) * 1.8 * br);
                p.setPen(QPen(QColor(214, 173, 82, row == 0 && i == 0 ? 90 : 52), 1.1 * u));
                p.drawEllipse(c, br, br);
            }
        }
        const QPainterPath foot = place_text(QStringLiteral("Все данные хранятся только на этом устройстве"),
                                             sans(false), 7.2 * u, W / 2.0, fy, 0, W * 0.8);
        fill_text(p, foot, QColor(0x7e, 0x8a, 0x82), u, 0.4);
    }
    // The painter must be finished before the picture is read for the conversion.
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------------------------
// Sounds

struct Clip {
    std::vector<double> s;
    explicit Clip(double seconds) : s(std::size_t(std::lround(seconds * SAMPLE_RATE)), 0.0) {}
    std::size_t size() const { return s.size(); }
};

// A decaying partial: amplitude a, frequency f (with an optional glide to f_end), attack and
// exponential decay time constant, starting at t0.
void add_partial(Clip& c, double t0, double f, double f_end, double a, double attack, double tau) {
    const std::size_t start = std::size_t(std::lround(t0 * SAMPLE_RATE));
    // Decay and glide are applied as one multiplication per sample, which avoids calling an
    // exponential function in the loop. After tau seconds the level is down to about 37 percent.
    // tau must be above zero.
    const double k = dexp_small(-1.0 / (tau * SAMPLE_RATE));
    const double glide = dexp_small(-1.0 / (0.03 * SAMPLE_RATE));
    double env = 1.0, phase = 0.0, freq = f;
    for (std::size_t i = start; i < c.size(); ++i) {
        const double t = double(i - start) / SAMPLE_RATE;
        const double att = attack > 0.0 && t < attack ? t / attack : 1.0;
        // The sample is added before the phase advances, so the partial starts at sine zero.
        // Adding instead of assigning lets partials and noise overlap. A start beyond the clip's
        // end adds nothing.
        c.s[i] += a * env * att * dsin(phase);
        phase += TWO_PI * freq / SAMPLE_RATE;
        if (phase > TWO_PI) phase -= TWO_PI;
        // The frequency closes in on f_end with a time constant of 30 ms. A glide from 2100 to
        // 1700 Hz is still near 1847 Hz after that time, so in a short click only part of the
        // glide is heard.
        freq = f_end + (freq - f_end) * glide;
        env *= k;
    }
}

void add_noise_burst(Clip& c, double t0, double a, double tau, double lowpass, double highpass, std::uint64_t seed) {
    Rng rng(seed);
    const std::size_t start = std::size_t(std::lround(t0 * SAMPLE_RATE));
    const double k = dexp_small(-1.0 / (tau * SAMPLE_RATE));
    const double al = lowpass, ah = highpass;  // one-pole coefficients (0..1)
    double env = 1.0, lp = 0.0, hp_prev_in = 0.0, hp = 0.0;
    // Stops once the level falls below 0.00001, about 11.5 time constants in. With tau at 2.5 ms
    // that is roughly 29 ms, and the rest of the clip is left alone.
    for (std::size_t i = start; i < c.size() && env > 1e-5; ++i) {
        const double n = rng.signed_unit();
        // The low-pass follows the noise at a rate set by its coefficient, and the high-pass then
        // removes slow drift from that result. The high-pass needs the previous low-pass output,
        // so it must be stored after use and not before.
        lp += al * (n - lp);
        hp = ah * (hp + lp - hp_prev_in);
        hp_prev_in = lp;
        c.s[i] += a * env * hp;
        env *= k;
    }
}

// Short raised fades at both ends (no clicks), then scaling so the peak sits at about -1 dBFS.
std::vector<qint16> finish(Clip& c, double fade_in, double fade_out, double peak_level = 0.88) {
    const std::size_t n = c.size();
    const std::size_t fi = std::size_t(std::lround(fade_in * SAMPLE_RATE));
    const std::size_t fo = std::size_t(std::lround(fade_out * SAMPLE_RATE));
    for (std::size_t i = 0; i < fi && i < n; ++i) {
        const double t = double(i) / double(fi);
        // The fade starts at exactly zero with zero slope, so there is no step at the beginning;
        // the loop below mirrors it at the end. The i < n tests keep a fade longer than the clip
        // within bounds.
        c.s[i] *= t * t * (3.0 - 2.0 * t);
    }
    for (std::size_t i = 0; i < fo && i < n; ++i) {
        const double t = double(i) / double(fo);
        c.s[n - 1 - i] *= t * t * (3.0 - 2.0 * t);
    }
    double peak = 0.0;
    for (double v : c.s) peak = std::max(peak, std::abs(v));
    // The loudest sample lands at peak_level of full scale, 28835 for 0.88, so the conversion to
    // 16 bits cannot overflow. A silent clip gets a gain of zero and avoids a division by zero.
    const double gain = peak > 0.0 ? peak_level * 32767.0 / peak : 0.0;
    std::vector<qint16> out(n);
    for (std::size_t i = 0; i < n; ++i) out[i] = qint16(std::lround(c.s[i] * gain));
    if (n > 0) {
        // Pins both ends to zero even if a fade rounds to no samples at all. The check above keeps
        // an empty clip from being indexed.
        out[0] = 0;
        out[n - 1] = 0;
    }
    return out;
}

// Three short partials and a noise burst all start at zero and overlap. The levels are relative to
// each other only, because finish rescales the sum; raising one changes the timbre and not the
// peak.
std::vector<qint16> sound_click() {
    Clip c(0.05);
    add_partial(c, 0.0, 2100.0, 1700.0, 0.55, 0.0004, 0.0045);
    add_partial(c, 0.0, 3900.0, 3900.0, 0.18, 0.0003, 0.002);
    add_partial(c, 0.0, 900.0, 800.0, 0.25, 0.0006, 0.006);
    add_noise_burst(c, 0.0, 0.5, 0.0025, 0.55, 0.75, 11);
    return finish(c, 0.0006, 0.012);
}

std::vector<qint16> sound_zirk_colour() {
    Clip c(0.38);
    // Two bell strokes a fifth apart, each with slightly inharmonic overtones.
    const double notes[2][2] = {{0.0, 1318.51}, {0.055, 1975.53}};
    for (const auto& n : notes) {
        add_partial(c, n[0], n[1], n[1], 0.55, 0.002, 0.13);
        add_partial(c, n[0], n[1] * 2.0, n[1] * 2.0, 0.18, 0.0015, 0.06);
        add_partial(c, n[0], n[1] * 2.76, n[1] * 2.76, 0.12, 0.001, 0.035);
        add_partial(c, n[0], n[1] * 5.4, n[1] * 5.4, 0.05, 0.001, 0.015);
    }
    return finish(c, 0.001, 0.05);
}

std::vector<qint16> sound_plus() {
    Clip c(0.15);
    // The clack of two balls: a bright body, a hollow low knock, a tiny transient.
    add_partial(c, 0.0, 1250.0, 1150.0, 0.6, 0.0005, 0.016);
    add_partial(c, 0.0, 2650.0, 2600.0, 0.28, 0.0004, 0.008);
    add_partial(c, 0.0, 520.0, 430.0, 0.5, 0.0008, 0.03);
    add_noise_burst(c, 0.0, 0.35, 0.0015, 0.6, 0.6, 23);
    return finish(c, 0.0005, 0.03);
}

std::vector<qint16> sound_penalty() {
    Clip c(0.34);
    // A low, rough buzz: two detuned band-limited saw tones with a fast tremble.
    const double f0[2] = {98.0, 103.6};
    const std::size_t n = c.size();
    for (int v = 0; v < 2; ++v) {
        double phase = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            double x = 0.0;
            for (int k = 1; k <= 18; ++k) {
                // Harmonics fall as 1/k, as in a saw wave, and are damped further above about 900
                // Hz. Stopping at 18 keeps the highest below 1.9 kHz. The two voices lie 5.6 Hz
                // apart at the start, which gives the rough beating.
                const double roll = 1.0 / (1.0 + (k * f0[v] / 900.0) * (k * f0[v] / 900.0));
                x += dsin(phase * k) * roll / k;
            }
            c.s[i] += 0.5 * x;
            // The pitch sinks by 6 percent over the clip, so 98 Hz ends near 92. Taking a whole
            // turn off the phase is harmless for every harmonic, since k is an integer.
            phase += TWO_PI * f0[v] * (1.0 - 0.06 * double(i) / double(n)) / SAMPLE_RATE;
            if (phase > TWO_PI) phase -= TWO_PI;
        }
    }
    double lfo = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = double(i) / SAMPLE_RATE;
        const double att = t < 0.012 ? t / 0.012 : 1.0;
        // The release starts at 0.24 s and reaches silence at 0.34 s, the clip's length. Changing
        // the clip's duration means changing these times too. The tremble moves the level between
        // 0.6 and 1.0 at 22 Hz.
        const double rel = t > 0.24 ? std::max(0.0, 1.0 - (t - 0.24) / 0.1) : 1.0;
        c.s[i] *= att * rel * (0.8 + 0.2 * dsin(lfo));
        lfo += TWO_PI * 22.0 / SAMPLE_RATE;
    }
    return finish(c, 0.003, 0.02, 0.6);  // the buzz is dense: keep it level with the others
}

std::vector<qint16> sound_next() {
    Clip c(0.36);
    // Two soft tones, a fourth up: D5 then G5 leading on to the next player.
    const double tones[2][3] = {{0.0, 587.33, 0.13}, {0.12, 880.0, 0.16}};
    // The third value in each row is the decay time. Overtones take a half and three tenths of it,
    // so they die away first and the tone softens as it rings.
    for (const auto& t : tones) {
        add_partial(c, t[0], t[1], t[1], 0.55, 0.006, t[2]);
        add_partial(c, t[0], t[1] * 2.0, t[1] * 2.0, 0.14, 0.005, t[2] * 0.5);
        add_partial(c, t[0], t[1] * 3.0, t[1] * 3.0, 0.05, 0.004, t[2] * 0.3);
    }
    return finish(c, 0.002, 0.05, 0.74);
}

QList<qint16> to_list(const std::vector<qint16>& v) { return QList<qint16>(v.begin(), v.end()); }

// Writes the bytes lowest first whatever the machine's own order, as the WAV format requires.
void put_u32(QByteArray& b, quint32 v) {
    char raw[4];
    qToLittleEndian(v, raw);
    b.append(raw, 4);
}
void put_u16(QByteArray& b, quint16 v) {
    char raw[2];
    qToLittleEndian(v, raw);
    b.append(raw, 2);
}

}  // namespace

// Writes a 44-byte header followed by 16-bit mono samples. The size after RIFF leaves out the
// first 8 bytes, hence 36 plus the data: 1000 samples give 2000 data bytes, a size field of 2036
// and a file of 2044 bytes.
QByteArray wav_file(const QList<qint16>& samples) {
    const quint32 data_bytes = quint32(samples.size()) * 2u;
    QByteArray b;
    b.append("RIFF", 4);
    put_u32(b, 36u + data_bytes);
    b.append("WAVE", 4);
    b.append("fmt ", 4);
    put_u32(b, 16);
    put_u16(b, 1);  // PCM
    put_u16(b, 1);  // mono
    put_u32(b, SAMPLE_RATE);
    put_u32(b, SAMPLE_RATE * 2);
    put_u16(b, 2);
    put_u16(b, 16);
    b.append("data", 4);
    put_u32(b, data_bytes);
    for (qint16 s : samples) put_u16(b, quint16(s));
    return b;
}

QByteArray png_bytes(const QImage& image) { return encode_png(image); }

QImage backdrop() {
    FeltLook look;
    look.centre_y = 0.45;
    look.lamp = 0.25;
    look.grain_px = 1.6;
    look.seed = 7;
    return felt(BACKDROP_SIZE, BACKDROP_SIZE, look);
}

QImage logo() { return render_logo(LOGO_SIZE); }
QImage app_icon(int size) { return render_app_icon(size); }
QImage icon(const QString& name) { return render_icon(name, ICON_SIZE); }
QImage ball(const QColor& colour) { return render_ball(BALL_SIZE, colour); }

namespace {
// The three balls for the second game block, in drawing order: top, lower left, lower right. They
// are rendered at twice the asset size so that render_home has enough pixels to scale from. The
// indices tie the picture to the order of BALL_COLOURS.
QList<QImage> rack_balls() {
    return {render_ball(BALL_SIZE * 2, QColor(BALL_COLOURS[0].hex)), render_ball(BALL_SIZE * 2, QColor(BALL_COLOURS[2].hex)),
            render_ball(BALL_SIZE * 2, QColor(BALL_COLOURS[3].hex))};
}
const QColor BLACK_BALL(0x1a, 0x1b, 0x1d);
HomeLayout phone_home_layout() {
    // A unit of 3 means three picture pixels per logical pixel. The tablet layout derives its unit
    // from a logical width of 600, so its picture can change resolution without touching the other
    // numbers.
    return {PHONE_HOME_W, PHONE_HOME_H, 3.0, PHONE_HOTSPOTS, true, 0.092, 122, 0.198, 0.226, 0.250, 0.0, 31};
}
HomeLayout tablet_home_layout() {
    return {TABLET_HOME_W, TABLET_HOME_H, TABLET_HOME_W / 600.0, TABLET_HOTSPOTS, false,
            0.105, 150, 0.222, 0.250, 0.275, 0.571, 37};
}
}  // namespace

QImage home_phone() {
    // Crest and balls are rendered large and scaled into place by render_home. The phone and
    // tablet pictures differ only in the layout passed here.
    return render_home(phone_home_layout(), render_logo(512), render_ball(BALL_SIZE * 3, BLACK_BALL), rack_balls());
}

QImage home_tablet() {
    return render_home(tablet_home_layout(), render_logo(512), render_ball(BALL_SIZE * 3, BLACK_BALL), rack_balls());
}

QList<Asset> generate_all() {
    // Asks which font Qt really uses, since a missing family is silently replaced by another.
    // Generation goes on after the warning, but all lettering then comes from the substitute. Only
    // the sans family is checked.
    const QFontInfo info(sans());
    if (info.family() != QLatin1String("DejaVu Sans"))
        qWarning("assetgen: the font DejaVu Sans is missing (got %s); the pictures will differ",
                 qPrintable(info.family()));
    // Collects every asset in memory as a relative path with its encoded bytes; nothing is written
    // to disk here. contact_sheet looks pictures up by these same path strings, so a renamed file
    // has to be renamed there too.
    QList<Asset> out;
    out.append({QStringLiteral("ui/ui_bg.png"), encode_png(backdrop())});
    out.append({QStringLiteral("zirk_logo.png"), encode_png(logo())});
    out.append({QStringLiteral("ui/home_reference.png"), encode_png(home_phone())});
    out.append({QStringLiteral("ui/home_tablet_portrait.png"), encode_png(home_tablet())});
    for (const char* name : {"plus", "penalty", "next", "reverse", "undo"})
        out.append({QStringLiteral("ui/icon_%1.png").arg(QLatin1String(name)), encode_png(icon(QLatin1String(name)))});
    out.append({QStringLiteral("ui/ball_black.png"), encode_png(ball(BLACK_BALL))});
    for (const BallColour& b : BALL_COLOURS) out.append({QString::fromUtf8(b.file), encode_png(ball(QColor(b.hex)))});
    out.append({QStringLiteral("audio/ui_click.wav"), wav_file(to_list(sound_click()))});
    out.append({QStringLiteral("audio/action_zirk_color.wav"), wav_file(to_list(sound_zirk_colour()))});
    out.append({QStringLiteral("audio/action_plus.wav"), wav_file(to_list(sound_plus()))});
    out.append({QStringLiteral("audio/action_penalty.wav"), wav_file(to_list(sound_penalty()))});
    out.append({QStringLiteral("audio/action_next.wav"), wav_file(to_list(sound_next()))});
    for (int size : APP_ICON_SIZES) out.append({app_icon_path(size), encode_png(app_icon(size))});
    return out;
}

// ---------------------------------------------------------------------------------------------
// Contact sheet

QImage contact_sheet(const QList<Asset>& assets) {
    // Decodes the encoded bytes again instead of redrawing, so the sheet shows what the asset
    // files really contain. A path that is not in the list gives a null image and leaves its place
    // on the sheet empty.
    auto find = [&](const QString& path) {
        for (const Asset& a : assets)
            if (a.path == path) return QImage::fromData(a.bytes, "PNG");
        return QImage();
    };
    const int W = 2110, H = 1160;
    QImage sheet = new_image(W, H, QImage::Format_RGB32);
    QPainter p(&sheet);
    prepare(p);
    p.drawImage(QRect(0, 0, W, H), find(QStringLiteral("ui/ui_bg.png")));
    p.fillRect(sheet.rect(), QColor(0, 0, 0, 20));
    QFont label_font(QStringLiteral("DejaVu Sans"));
    label_font.setPixelSize(13);
    label_font.setHintingPreference(QFont::PreferNoHinting);
    auto label = [&](int x, int y, const QString& t, const QColor& c = MUTED_COLOUR) {
        p.setPen(c);
        p.setFont(label_font);
        p.drawText(QPointF(x, y), t);
    };
    auto heading = [&](int x, int y, const QString& t) {
        QFont f = label_font;
        f.setPixelSize(17);
        f.setBold(true);
        p.setPen(QColor(0xd6, 0xad, 0x52));
        p.setFont(f);
        p.drawText(QPointF(x, y), t);
    };
    // Resamples smoothly to the target size in whole pixels before drawing, so the small samples
    // resemble a scaled-down icon in use. Proportions are not kept, which the stretched backdrops
    // rely on.
    auto put = [&](const QImage& img, QRectF r) {
        p.drawImage(r, img.scaled(r.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };

    int x = 24, y = 36;
    heading(x, y, QStringLiteral("Логотип: 15, 46, 140 px и вдвое больше"));
    const QImage logo_img = find(QStringLiteral("zirk_logo.png"));
    int lx = x;
    // Sizes come in pairs, each with its double for dense screens. The captions share one line
    // below the tallest sample, 280 pixels.
    for (int s : {15, 30, 46, 92, 140, 280}) {
        put(logo_img, QRectF(lx, y + 14, s, s));
        label(lx, y + 14 + 280 + 18, QString::number(s));
        lx += s + 18;
    }
    // The watermark look: the crest in white at 5.5 %.
    {
        QImage tinted = logo_img.scaled(180, 180, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter tp(&tinted);
        // Replaces the crest's colours with white at alpha 14 of 255, about 5.5 percent, shaped by
        // its own alpha. The inner painter is ended before the picture is drawn onto the sheet.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), QColor(255, 255, 255, 14));
        tp.end();
        p.drawImage(QPointF(lx + 10, y + 60), tinted);
        label(lx + 10, y + 14 + 280 + 18, QStringLiteral("водяной знак"));
    }

    y += 350;
    heading(x, y, QStringLiteral("Значки на кнопках: 18 и 28 px и вдвое больше"));
    const struct {
        const char* file;
        QColor fill, border;
        const char* text;
    } buttons[5] = {
        {"ui/icon_plus.png", QColor(0x05, 0x4c, 0x30), QColor(0x27, 0xe2, 0x93), "ПЛЮС"},
        {"ui/icon_penalty.png", QColor(0x38, 0x10, 0x10), QColor(0xd0, 0x5a, 0x50), "ШТРАФ"},
        {"ui/icon_next.png", QColor(0x04, 0x19, 0x2a), QColor(0x43, 0xaa, 0xf0), "ДАЛЬШЕ"},
        {"ui/icon_reverse.png", QColor(0x08, 0x0e, 0x0d), QColor(0x70, 0x7a, 0x74), "РЕВЕРС"},
        {"ui/icon_undo.png", QColor(0x08, 0x0e, 0x0d), QColor(0x70, 0x7a, 0x74), "ОТМЕНА"},
    };
    int by = y + 16;
    for (const auto& b : buttons) {
        const QImage ic = find(QString::fromLatin1(b.file));
        int bx = x;
        for (int s : {18, 28, 36, 56}) {
            QFont f = label_font;
            f.setPixelSize(std::max(12, s * 2 / 3));
            f.setBold(true);
            // Button widths follow the measured text, rounded up, so longer captions push the next
            // sample to the right instead of overlapping it.
            const int text_w = int(std::ceil(QFontMetricsF(f).horizontalAdvance(QString::fromUtf8(b.text))));
            const int bh = s + 18, bw = 10 + s + 8 + text_w + 14;
            p.setPen(QPen(b.border, 2));
            p.setBrush(b.fill);
            p.drawRoundedRect(QRectF(bx, by, bw, bh), 12, 12);
            put(ic, QRectF(bx + 10, by + 9, s, s));
            p.setFont(f);
            p.setPen(QColor(0xf2, 0xf0, 0xe9));
            p.drawText(QRectF(bx + 10 + s + 8, by, text_w + 4, bh), Qt::AlignVCenter | Qt::AlignLeft,
                       QString::fromUtf8(b.text));
            bx += bw + 14;
        }
        by += 56 + 18 + 10;
    }

    y = by + 30;
    heading(x, y, QStringLiteral("Шары: 14, 20, 28 px и вдвое больше"));
    QStringList ball_files{QStringLiteral("ui/ball_black.png")};
    for (const BallColour& b : BALL_COLOURS) ball_files << QString::fromUtf8(b.file);
    int bx = x;
    const int row_y = y + 14;
    for (const QString& f : ball_files) {
        const QImage b = find(f);
        if (f == QLatin1String("ui/ball_black.png")) {
            // The black ball is used on the ZIRK button: show it on that face.
            p.setPen(QPen(QColor(0xf6, 0xca, 0x63), 2));
            p.setBrush(QColor(0x02, 0x03, 0x02));
            // Height of the dark face: the six sample sizes, six gaps of 6 and a margin, 186 + 36
            // + 6 = 228. A size added to the loop below must be added here as well.
            p.drawRoundedRect(QRectF(bx - 2, row_y - 6, 60, 14 + 20 + 28 + 28 + 40 + 56 + 6 * 6 + 6), 10, 10);
        }
        int yy = row_y;
        for (int s : {14, 20, 28, 28, 40, 56}) {
            // Each sample is centred in a column 56 wide, the largest size, so the sizes line up
            // below one another.
            put(b, QRectF(bx + (56 - s) / 2.0, yy, s, s));
            yy += s + 6;
        }
        bx += 62;
    }

    // The backdrop stretched to a tall and a wide window (quarter size).
    const QImage bg = find(QStringLiteral("ui/ui_bg.png"));
    heading(730, y, QStringLiteral("Фон: 412×915 и 915×412, ¼"));
    put(bg, QRectF(730, row_y, 103, 229));
    put(bg, QRectF(730 + 103 + 14, row_y, 229 / 1.0 * 0.8, 103 * 0.8));

    // The home pictures at their logical sizes with the touch areas and the band strip outlined.
    auto home = [&](const QString& file, const HotSpot* spots, QRectF r, bool band) {
        put(find(file), r);
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 6; ++i) {
            // The touch areas are computed for the drawn size and then moved to the picture's
            // corner. They come from the same tables that render_home uses, so a card out of line
            // with its dashed frame points to a difference in drawing and not in the table.
            const QRectF s = spots[i].rect(r.width(), r.height()).translated(r.topLeft());
            p.setPen(QPen(QColor(255, 60, 200, 220), 1.5, Qt::DashLine));
            p.drawRect(s);
        }
        if (band) {
            const QRectF s(r.left() + 0.055 * r.width(), r.top() + PHONE_BAND_TOP * r.height(), 0.89 * r.width(),
                           (PHONE_BAND_BOTTOM - PHONE_BAND_TOP) * r.height());
            p.setPen(QPen(QColor(80, 200, 255, 230), 1.5));
            p.drawRect(s);
        }
    };
    heading(1070, 36, QStringLiteral("Главный экран: телефон 412×915, планшет 600×960"));
    home(QStringLiteral("ui/home_reference.png"), PHONE_HOTSPOTS, QRectF(1070, 56, 412, 915), true);
    home(QStringLiteral("ui/home_tablet_portrait.png"), TABLET_HOTSPOTS, QRectF(1500, 56, 600, 960), false);
    label(1070, 995, QStringLiteral("пунктир: зоны нажатия; голубая рамка: полоса разделителя"));
    p.end();
    return sheet;
}

}  // namespace zirk::assetgen
