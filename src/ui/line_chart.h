#pragma once
// A chart of a few lines over numbered steps, painted by the kit: the lines in their colours,
// the zero line, the highest and the lowest value written at the left axis, the first and
// the last step under the plot, and a legend of the lines' names in their colours. It is as
// wide as its place and as high as that width needs (the legend wraps into rows).
#include <array>
#include <optional>
#include <vector>

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace zirk::ui {

// Five colours of the app that stay apart on a dark card: gold, sky blue, pink, green, white.
extern const std::array<QColor, 5> CHART_COLORS;

struct ChartLine {
    QString name;
    QColor color;
    std::vector<QPointF> points;  // x: the step (1 … steps), in order; y: the value
};

struct ChartData {
    int steps = 0;                // the x axis runs 1 … steps
    std::vector<ChartLine> lines;
    double highest = 0;           // the highest and the lowest value of all points
    double lowest = 0;
    QString highest_text;         // those values as the chart writes them, in their colours
    QString lowest_text;
    QColor highest_color{0xf2, 0xf0, 0xe9};
    QColor lowest_color{0xf2, 0xf0, 0xe9};
};

// The sizes the chart is built with, in logical pixels.
struct ChartLook {
    int font_px = 12;       // the values, the steps and the legend
    int plot_height = 160;  // the plot between its highest and its lowest value
    int line_width = 2;
    int gap = 8;            // between the plot, the step numbers and the legend
};

class LineChart : public QWidget {
public:
    LineChart(ChartData data, ChartLook look, QWidget* parent = nullptr);

    const ChartData& data() const { return data_; }
    // Where the plot lies for the chart's width: the lines are drawn inside it.
    QRectF plot_rect() const { return layout(width()).plot; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A new width may need another number of legend rows: the column is asked again.
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Layout {
        QFont value_font;  // the axis values, smaller where the widest would crowd the plot
        QRectF plot;
        double steps_y = 0;   // the top of the step numbers
        double legend_y = 0;  // the top of the legend
        std::vector<QRectF> legend;  // one entry per line
        int height = 0;
    };
    // The layout at `width`, worked out once per width and font: the layout asks the chart
    // for its height at the same width many times over.
    const Layout& layout(int width) const;
    Layout layout_at(int width) const;
    int text_row() const;  // the height of one line of text, with room for marks above the letters

    ChartData data_;
    ChartLook look_;
    mutable std::optional<Layout> laid_out_;
    mutable int laid_out_width_ = -1;
    mutable QFont laid_out_font_;
};

}  // namespace zirk::ui
