#pragma once
// Small helpers the kit's own files share (not for use outside src/ui).
#include <algorithm>

#include <QColor>
#include <QLatin1String>
#include <QMarginsF>
#include <QPalette>
#include <QWidget>

#include "ui/box_style.h"

namespace zirk::ui {

inline QColor hex(const char* h) { return QColor(QLatin1String(h)); }

inline void set_palette_color(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

// Inner margins of a style as drawn (unset or negative: 0).
inline QMarginsF drawn_margins(const BoxStyle& s) {
    return QMarginsF(std::max(0.0, s.margin_or_zero(BoxStyle::Left)), std::max(0.0, s.margin_or_zero(BoxStyle::Top)),
                     std::max(0.0, s.margin_or_zero(BoxStyle::Right)),
                     std::max(0.0, s.margin_or_zero(BoxStyle::Bottom)));
}

}  // namespace zirk::ui
