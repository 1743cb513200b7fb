// Size classes and scale functions: every builder asks these questions about the window at
// the moment it builds, and picks its heights, font sizes and gaps from the answers.
#pragma once

namespace zirk::ui {

// The window's logical size (width W, height H), in the unit the window reports.
struct Viewport {
    double w = 0;
    double h = 0;
};

bool compact_phone(Viewport v);       // W <= 390
bool phone_layout(Viewport v);        // W <= 520
bool device_is_tablet(Viewport v);    // W > 0, H > 0 and min/max >= 0.58 (any orientation)
bool tablet_portrait(Viewport v);     // upright and a tablet
bool short_layout(Viewport v);        // H <= 820
bool is_landscape(Viewport v);        // W > H (a square is upright)
double landscape_aspect(Viewport v);  // W / H, 1.0 when H <= 0
bool landscape_compact(Viewport v);   // landscape with aspect >= 1.9
bool landscape_tablet(Viewport v);    // landscape with aspect < 1.72

// Scale functions; the first class that holds decides: tablet upright, compact phone, phone,
// otherwise the value comes back unchanged.
int rh(Viewport vp, int v);  // heights of buttons, fields and rows
int rf(Viewport vp, int v);  // font sizes
int rg(Viewport vp, int v);  // gaps between the items of a box

// The height to hand to a kit button (which applies rh itself) so that it comes out about d high.
int game_action_h(Viewport vp, int d);
int game_secondary_h(Viewport vp, int d);  // same as game_action_h

// Nearest whole number, halves away from zero (std::lround on the double value).
int round_half_away(double x);

}  // namespace zirk::ui
