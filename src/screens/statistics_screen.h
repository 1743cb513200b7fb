#pragma once
// The players' statistics: over the archive, or over its ZIRK or KOLHOZ games alone, a chart
// of the leading players' running totals game by game, then one panel per player with the
// games, the games in plus, the total, the average, the best and the worst result and the
// day of the newest game; and the statistics shared as a text.
#include <array>

#include <QPointer>
#include <QWidget>

#include "core/statistics.h"
#include "core/totals_chart.h"
#include "screens/statistics_panels.h"
#include "screens/background_read.h"
#include "screens/screen.h"

class QVBoxLayout;

namespace zirk {

class StatisticsScreen : public Screen {
public:
    using Screen::Screen;
    // Shows the view at once, then the statistics of all the archive's games once the
    // archive, read on a thread of its own, has been summed up.
    void show();

private:
    // Builds the view of one mode from what show() read. `keep_focus`: the mode was chosen
    // with a button that showed the focus, which the new chosen button takes over, so that
    // the keyboard goes on from where it was.
    void build(StatsMode mode, bool keep_focus = false);
    // What the view shows of the archive under its header, into `column`.
    void add_content(QVBoxLayout* column, StatsMode mode, bool keep_focus);
    void share(const Statistics& stats);

    bool archive_empty_ = true;        // the archive lists no entry (missing, not a list or [])
    bool archive_unreadable_ = false;  // the archive could not be opened or read
    std::array<Statistics, 3> by_mode_;
    std::array<ChartPicture, 3> charts_;  // of each mode, as by_mode_
    bool loading_ = false;               // the archive is being read
    QPointer<QWidget> loading_place_;    // the line that says so
    BackgroundRead read_;
};

}  // namespace zirk
