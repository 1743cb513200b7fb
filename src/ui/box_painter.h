// The one painter for any BoxStyle: rounded corners per corner, borders per side and a soft
// shadow outside the box. Shadows are nine-slice images computed once per (radii, size,
// colour) and cached for the life of the process.
#pragma once

#include "ui/box_style.h"

#include <QMarginsF>
#include <QRectF>

class QPainter;
class QWidget;

namespace zirk::ui {

// Fill and border of the box in `box` (no shadow).
void paint_box(QPainter& p, const QRectF& box, const BoxStyle& style);
// The soft shadow of a box whose rectangle is `box` (drawn around it, shifted by the offset).
void paint_box_shadow(QPainter& p, const QRectF& box, const BoxStyle& style);
// Shadow, then fill and border.
void paint_box_with_shadow(QPainter& p, const QRectF& box, const BoxStyle& style);

// The rectangle the shadow of `box` covers (box itself when there is no shadow).
QRectF shadow_rect(const QRectF& box, const BoxStyle& style);

// How many distinct shadow images are cached (for tests and benchmarks).
int shadow_cache_count();
void clear_shadow_cache();

// Shadows of kit widgets are drawn outside the widget, into the nearest ancestor that holds the
// whole shadow or is a kit box painting its own fill (Card, PanelVBox), stopping at a layer laid
// over a window (a direct child of one), a window or a scroll area's content; after that
// ancestor has painted itself and before its children, so that the shadow lies under the
// widget and its siblings. ShadowCaster does this for one widget: the widget keeps its box
// filling its own rect and reports its current style through the callback.
class ShadowCaster {
public:
    using StyleFn = const BoxStyle& (*)(const QWidget*);
    // Attach to `w`; `style_of(w)` gives the style whose shadow is drawn right now.
    static void attach(QWidget* w, StyleFn style_of);
    // Stop casting (a kit widget calls this from its destructor, while it is still whole).
    static void detach(QWidget* w);
    // Call after the widget's shadow may have changed (state or style change).
    static void refresh(QWidget* w);
    // For containers that paint a box of their own (Card, PanelVBox): call at the end of
    // paintEvent to draw the shadows of the descendants hosted on this widget over that box.
    // Such a container marks itself with mark_self_painting_host() in its constructor.
    static void paint_hosted(QWidget* host, QPainter& p);
    static void mark_self_painting_host(QWidget* host);
    // The widget the shadow of `w` is drawn into right now (null when none yet).
    static QWidget* host_of(const QWidget* w);
};

}  // namespace zirk::ui
