#include "first_window.h"

#include <algorithm>
#include <cmath>

namespace zirk::app {

QSize first_window_size(const QSize& available) {
    if (available.width() <= 0 || available.height() <= 0) return PHONE_WINDOW;
    const double scale = std::min({1.0, double(available.width()) / PHONE_WINDOW.width(),
                                   double(available.height()) / PHONE_WINDOW.height()});
    // Rounded down, so that the window never outgrows the area by a rounding.
    const int w = std::max(1, static_cast<int>(std::floor(PHONE_WINDOW.width() * scale + 1e-9)));
    const int h = std::max(1, static_cast<int>(std::floor(PHONE_WINDOW.height() * scale + 1e-9)));
    return {std::min(w, available.width()), std::min(h, available.height())};
}

}  // namespace zirk::app
