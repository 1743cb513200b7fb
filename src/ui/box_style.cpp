/*
 * Computes colours from red, green and blue as fractions clamped to 0..1; lightened and darkened
 * first convert to RGB, so colours stored in another form work too.
 */
#include "ui/box_style.h"

#include <algorithm>

namespace zirk::ui {

namespace {
double clamp01(double x) { return std::clamp(x, 0.0, 1.0); }
}  // namespace

QColor lightened(const QColor& c, double f) {
    const QColor s = c.toRgb();
    // A component of 0.2 with f = 0.13 becomes 0.2 + 0.8 * 0.13 = 0.304.
    auto up = [f](float v) { return clamp01(v + (1.0 - v) * f); };
    return QColor::fromRgbF(float(up(s.redF())), float(up(s.greenF())), float(up(s.blueF())), s.alphaF());
}

QColor darkened(const QColor& c, double f) {
    const QColor s = c.toRgb();
    auto down = [f](float v) { return clamp01(v * (1.0 - f)); };
    return QColor::fromRgbF(float(down(s.redF())), float(down(s.greenF())), float(down(s.blueF())), s.alphaF());
}

QColor rgba_f(double r, double g, double b, double a) {
    return QColor::fromRgbF(float(clamp01(r)), float(clamp01(g)), float(clamp01(b)), float(clamp01(a)));
}

}  // namespace zirk::ui
