#pragma once
// The local clock, as the game record stamps it.
#include <cstdint>
#include <string>

#include "core/game.h"

namespace zirk::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Local date and time "YYYY-MM-DDTHH:MM:SS", local time of day "HH:MM:SS" and the Unix
    // time in seconds with fraction, all read at one moment.
    virtual Now now() const = 0;

    std::string local_iso() const { return now().local_iso; }
    std::string time_text() const { return now().time_text; }
    double unix_time() const { return now().unix_time; }
};

// Hours and minutes of a Unix time in UTC, with no time-zone offset, as "HH:MM".
std::string utc_hours_minutes(std::int64_t unix_seconds);

}  // namespace zirk::platform
