// Colours and the BoxStyle value that describes every drawn box of the app.
#pragma once

#include <QColor>
#include <QPointF>
#include <array>
#include <optional>

namespace zirk::ui {

// Named colours of the kit.
inline const QColor GREEN{0x11, 0xc9, 0x79};
inline const QColor GOLD{0xd6, 0xad, 0x52};
inline const QColor TEXT{0xf2, 0xf0, 0xe9};
inline const QColor MUTED{0x9d, 0xa7, 0x9f};
inline const QColor RED{0xd4, 0x3d, 0x38};

// Each of red, green and blue moves toward 1 by the fraction f: c + (1 - c) * f. Alpha kept.
QColor lightened(const QColor& c, double f);
// Each of red, green and blue becomes c * (1 - f). Alpha kept.
QColor darkened(const QColor& c, double f);
// A colour from real components 0..1.
QColor rgba_f(double r, double g, double b, double a = 1.0);

// A drawn box. A state variant is a copy with a few fields changed.
struct BoxStyle {
    enum Side {
        Left = 0,
        Top = 1,
        Right = 2,
        Bottom = 3
    };
    enum Corner {
        TopLeft = 0,
        TopRight = 1,
        BottomRight = 2,
        BottomLeft = 3
    };

    QColor fill{0, 0, 0, 0};
    QColor border_color{0, 0, 0, 0};
    std::array<int, 4> border_width{0, 0, 0, 0};    // left, top, right, bottom
    std::array<int, 4> corner_radius{0, 0, 0, 0};   // top-left, top-right, bottom-right, bottom-left
    std::array<std::optional<double>, 4> margin{};  // left, top, right, bottom; unset = none
    QColor shadow_color{0, 0, 0, 0};
    int shadow_size = 0;  // how far the shadow reaches; 0 = none
    QPointF shadow_offset{0, 0};

    // Conveniences for the common "all sides equal" styles.
    BoxStyle& set_border_width_all(int w) {
        border_width = {w, w, w, w};
        return *this;
    }
    BoxStyle& set_corner_radius_all(int r) {
        corner_radius = {r, r, r, r};
        return *this;
    }
    BoxStyle& set_margins(double left_right, double top_bottom) {
        margin = {left_right, top_bottom, left_right, top_bottom};
        return *this;
    }
    BoxStyle& set_margins(double l, double t, double r, double b) {
        margin = {l, t, r, b};
        return *this;
    }
    BoxStyle& set_shadow(const QColor& c, int size, QPointF offset) {
        shadow_color = c;
        shadow_size = size;
        shadow_offset = offset;
        return *this;
    }
    // The inner margin on a side, with an unset margin read as 0 (negative values are kept).
    double margin_or_zero(Side s) const { return margin[s].value_or(0.0); }
    bool has_shadow() const { return shadow_size > 0 && shadow_color.alpha() > 0; }

    bool operator==(const BoxStyle&) const = default;
};

}  // namespace zirk::ui
