#pragma once
// The pieces of the players' statistics: a player's panel, the card of the running totals
// and the stack the panels stand in.
#include <cstddef>
#include <vector>

#include <QSize>
#include <QString>
#include <QWidget>

#include "core/statistics.h"
#include "core/totals_chart.h"
#include "ui/kit.h"
#include "ui/line_chart.h"

class QEvent;
class QResizeEvent;

namespace zirk {

class StageKit;
namespace ui {
class PanelVBox;
}

// A player's panel: the name, then the games and the games in plus, the total, the average,
// the best and the worst result, and the day of the newest game.
ui::PanelVBox* player_panel(StageKit& kit, QWidget* parent, const PlayerStats& p, ui::Accent accent);
// The most columns of steps a chart of running totals keeps a few points of: more than any
// chart of the app is wide in pixels.
constexpr std::size_t CHART_COLUMNS = 2048;

// What the card of the running totals shows of a mode's chart, made off the interface thread.
struct ChartPicture {
    ui::ChartData data;   // the lines in their colours, each of a few points per column at most
    QString description;  // for a screen reader
};
ChartPicture chart_picture(const TotalsChart& chart);

// The card of the running totals: its title, the chart and the chart's legend.
ui::PanelVBox* chart_card(StageKit& kit, QWidget* parent, const ChartPicture& chart, ui::Accent accent);

// The players' panels one under the other with the column's gap, each as high as its lines
// need at the list's width. The list is as high as its panels; more panels may be added to
// its end. (A column that keeps its items at the top sizes them by their hints: the list
// tells it when its width changes its height.)
class PanelStack : public QWidget {
public:
    explicit PanelStack(int gap);
    // The panels go to the end and are placed once, with the ones there already.
    void add(const std::vector<QWidget*>& panels);
    std::size_t count() const { return panels_.size(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    static int panel_height(const QWidget* panel, int width);
    void place();

    int gap_;
    std::vector<QWidget*> panels_;
};

}  // namespace zirk
