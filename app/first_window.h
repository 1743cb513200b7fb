#pragma once
// The size of the first window: the upright phone shape the app is designed for, 412 x 915
// logical pixels, or smaller in the same proportions where the screen has less room.
#include <QSize>

namespace zirk::app {

inline constexpr QSize PHONE_WINDOW{412, 915};

// The largest size up to PHONE_WINDOW, in its proportions (to the nearest pixel), that fits
// `available` (the screen's area left free by panels and docks). An unknown area (empty)
// gives PHONE_WINDOW.
QSize first_window_size(const QSize& available);

}  // namespace zirk::app
