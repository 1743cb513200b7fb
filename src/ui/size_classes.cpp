/*
 * Sorts a window by its width and proportions, and shrinks the kit's heights, font sizes and gaps
 * to suit. The yes-or-no questions feed scale_class, which picks one class, and rh, rf and rg each
 * apply their own factor or step for it. Nothing is stored, so a resized window is judged afresh
 * at the next call.
 */
#include "ui/size_classes.h"

#include <algorithm>
#include <cmath>

namespace zirk::ui {

bool compact_phone(Viewport v) { return v.w <= 390; }
bool phone_layout(Viewport v) { return v.w <= 520; }

// The shorter side over the longer one, so turning the device changes nothing: 800 by 1280 gives
// 0.625, a tablet, and 390 by 844 gives 0.46, not one.
bool device_is_tablet(Viewport v) {
    if (v.w <= 0 || v.h <= 0) return false;
    return std::min(v.w, v.h) / std::max(v.w, v.h) >= 0.58;
}

bool tablet_portrait(Viewport v) { return !is_landscape(v) && device_is_tablet(v); }
bool short_layout(Viewport v) { return v.h <= 820; }
bool is_landscape(Viewport v) { return v.w > v.h; }
double landscape_aspect(Viewport v) { return v.h <= 0 ? 1.0 : v.w / v.h; }
bool landscape_compact(Viewport v) { return is_landscape(v) && landscape_aspect(v) >= 1.9; }
// Aspects from 1.72 up to 1.9 are neither this nor compact: 1280 by 720 (1.78) answers no to both.
bool landscape_tablet(Viewport v) { return is_landscape(v) && landscape_aspect(v) < 1.72; }

int round_half_away(double x) {
    // std::round rounds halves away from zero; clamp so that absurd inputs cannot overflow.
    const double r = std::round(x);
    if (r >= 2147483647.0) return 2147483647;
    if (r <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(r);
}

namespace {
enum class ScaleClass {
    TabletUpright,
    CompactPhone,
    Phone,
    None
};

// The order matters: an upright 400 by 600 window is a tablet although its width also fits a
// phone, and compact widths pass the phone test too.
ScaleClass scale_class(Viewport v) {
    if (tablet_portrait(v)) return ScaleClass::TabletUpright;
    if (compact_phone(v)) return ScaleClass::CompactPhone;
    if (phone_layout(v)) return ScaleClass::Phone;
    return ScaleClass::None;
}

// The floor also lifts small values: on a compact phone rh turns 50 into 43, but 20 into 30 rather
// than 17.
int scaled(int v, double factor, int floor) {
    return std::max(floor, round_half_away(static_cast<double>(v) * factor));
}
}  // namespace

int rh(Viewport vp, int v) {
    switch (scale_class(vp)) {
        case ScaleClass::TabletUpright: return scaled(v, 0.74, 28);
        case ScaleClass::CompactPhone: return scaled(v, 0.86, 30);
        case ScaleClass::Phone: return scaled(v, 0.93, 32);
        case ScaleClass::None: break;
    }
    return v;
}

// Steps down by one or two instead of scaling: on a compact phone 16 becomes 14, while 10 stops at
// 9.
int rf(Viewport vp, int v) {
    // v - 1 / v - 2 saturate instead of wrapping for the smallest ints.
    const long long x = v;
    switch (scale_class(vp)) {
        case ScaleClass::TabletUpright:
        case ScaleClass::CompactPhone: return static_cast<int>(std::max<long long>(9, x - 2));
        case ScaleClass::Phone: return static_cast<int>(std::max<long long>(10, x - 1));
        case ScaleClass::None: break;
    }
    return v;
}

int rg(Viewport vp, int v) {
    switch (scale_class(vp)) {
        case ScaleClass::TabletUpright: return scaled(v, 0.62, 4);
        case ScaleClass::CompactPhone: return scaled(v, 0.7, 4);
        case ScaleClass::Phone: return scaled(v, 0.85, 5);
        case ScaleClass::None: break;
    }
    return v;
}

// Undoes the factor rh will apply: on a compact phone 48 becomes 56, which rh brings back to 48.
// Heights below rh's floor still come out at that floor.
int game_action_h(Viewport vp, int d) {
    if (compact_phone(vp)) return round_half_away(d / 0.86);
    if (phone_layout(vp)) return round_half_away(d / 0.93);
    return d;
}

int game_secondary_h(Viewport vp, int d) { return game_action_h(vp, d); }

}  // namespace zirk::ui
