/*
 * Reduces a Unix time to its second within the UTC day and formats that.
 */
#include "platform/clock.h"

#include <cstdio>

namespace zirk::platform {

std::string utc_hours_minutes(std::int64_t unix_seconds) {
    constexpr std::int64_t day = 24 * 60 * 60;
    std::int64_t in_day = unix_seconds % day;
    // The remainder keeps the sign: -60 becomes 86340, shown as 23:59.
    if (in_day < 0) in_day += day;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(in_day / 3600),
                  static_cast<int>((in_day % 3600) / 60));
    return text;
}

}  // namespace zirk::platform
