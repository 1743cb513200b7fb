#pragma once
// The players' statistics: over the archive, or over its ZIRK or KOLHOZ games alone, one
// panel per player with the games, the games in plus, the total, the average, the best and
// the worst result and the day of the newest game; and the statistics shared as a text.
#include <array>

#include "core/statistics.h"
#include "screens/screen.h"

namespace zirk {

class StatisticsScreen : public Screen {
public:
    using Screen::Screen;
    // Reads the archive and shows the statistics of all its games.
    void show();

private:
    // Builds the view of one mode from what show() read.
    void build(StatsMode mode);
    void share(const Statistics& stats);

    bool archive_empty_ = true;  // the archive lists no entry (missing, unreadable, damaged or [])
    std::array<Statistics, 3> by_mode_;
};

}  // namespace zirk
