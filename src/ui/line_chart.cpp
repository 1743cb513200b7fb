#include "ui/line_chart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QResizeEvent>

#include "ui/box_style.h"

namespace zirk::ui {

const std::array<QColor, 5> CHART_COLORS = {
    GOLD,                     // the leader
    QColor(0x43, 0xaa, 0xf0), // the border of the "next player" button
    QColor(0xd3, 0x6c, 0x9e), // the pink coloured ball
    GREEN,
    TEXT,
};

namespace {

constexpr int MIN_VALUE_FONT = 8;
// The axis values take at most this part of the width; a wider value gets a smaller font.
constexpr double VALUE_SHARE = 0.4;

const QColor GUIDE{0x9d, 0xa7, 0x9f, 0x8c};  // MUTED, partly seen through: the axis and the zero line

QFont with_px(QFont f, int px) {
    f.setPixelSize(std::max(px, 1));
    return f;
}

// The points of a line as drawn: where more points than pixels fall into one column of
// pixels, only the first, the lowest, the highest and the last of them are kept, which
// draws the same picture from a few points per column whatever the number of steps.
QPolygonF thinned(const QPolygonF& in) {
    if (in.size() < 8) return in;
    QPolygonF out;
    out.reserve(std::min<qsizetype>(in.size(), 4096));
    qsizetype i = 0;
    while (i < in.size()) {
        const double column = std::floor(in[i].x());
        qsizetype low = i, high = i, last = i;
        for (qsizetype j = i + 1; j < in.size() && std::floor(in[j].x()) == column; ++j) {
            if (in[j].y() < in[low].y()) low = j;
            if (in[j].y() > in[high].y()) high = j;
            last = j;
        }
        out << in[i];
        const qsizetype a = std::min(low, high), b = std::max(low, high);
        if (a != i && a != last) out << in[a];
        if (b != a && b != i && b != last) out << in[b];
        if (last != i) out << in[last];
        i = last + 1;
    }
    return out;
}

}  // namespace

LineChart::LineChart(ChartData data, ChartLook look, QWidget* parent)
    : QWidget(parent), data_(std::move(data)), look_(look) {
    setObjectName(QStringLiteral("LineChart"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFont(with_px(font(), look_.font_px));
}

int LineChart::text_row() const {
    const QFontMetricsF fm(font());
    // Marks above capitals ("Й", "Ё") may rise over the ascent at small sizes.
    return static_cast<int>(std::ceil(fm.height())) + 2;
}

const LineChart::Layout& LineChart::layout(int width) const {
    if (!laid_out_ || laid_out_width_ != width || laid_out_font_ != font()) {
        laid_out_ = layout_at(width);
        laid_out_width_ = width;
        laid_out_font_ = font();
    }
    return *laid_out_;
}

LineChart::Layout LineChart::layout_at(int width) const {
    Layout out;
    const QFont base = font();
    const int row = text_row();
    const double dot = look_.line_width + 1.5;

    // The axis values, at a smaller font where they would take too much of the width.
    int px = look_.font_px;
    const auto widest = [this](const QFont& f) {
        const QFontMetricsF fm(f);
        return std::max(fm.horizontalAdvance(data_.highest_text), fm.horizontalAdvance(data_.lowest_text));
    };
    while (px > MIN_VALUE_FONT && widest(with_px(base, px)) > width * VALUE_SHARE) --px;
    out.value_font = with_px(base, px);
    const double gutter = std::min(widest(out.value_font), width * VALUE_SHARE) + look_.gap * 0.75;

    const double top = std::max(row / 2.0, dot + 1);
    out.plot = QRectF(gutter, top, std::max(1.0, width - gutter - dot - 1), look_.plot_height);
    out.steps_y = out.plot.bottom() + dot + 2;
    out.legend_y = out.steps_y + row + look_.gap;

    // The legend: a swatch and a name per line, flowing into rows.
    const QFontMetricsF fm(base);
    const double swatch = look_.font_px * 1.6, between = look_.font_px * 0.5, apart = look_.font_px * 1.3;
    double x = 0, y = out.legend_y;
    for (const ChartLine& line : data_.lines) {
        const double w = std::min<double>(width, swatch + between + std::ceil(fm.horizontalAdvance(line.name)) + 1);
        if (x > 0 && x + w > width) {
            x = 0;
            y += row;
        }
        out.legend.emplace_back(x, y, w, row);
        x += w + apart;
    }
    out.height = static_cast<int>(std::ceil(data_.lines.empty() ? out.steps_y + row : y + row));
    return out;
}

int LineChart::heightForWidth(int width) const { return layout(width).height; }

QSize LineChart::sizeHint() const {
    const int w = width() > 0 ? width() : 360;
    return QSize(w, heightForWidth(w));
}

QSize LineChart::minimumSizeHint() const { return QSize(0, heightForWidth(width() > 0 ? width() : 360)); }

void LineChart::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (event->oldSize().width() != width() && heightForWidth(width()) != heightForWidth(event->oldSize().width())) {
        updateGeometry();
    }
}

void LineChart::paintEvent(QPaintEvent*) {
    const Layout l = layout(width());
    const QRectF plot = l.plot;
    const int row = text_row();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // The values span the plot; zero always lies on it.
    double top = std::max(data_.highest, 0.0), bottom = std::min(data_.lowest, 0.0);
    if (top == bottom) {
        top += 1;
        bottom -= 1;
    }
    const auto y_of = [&](double v) { return plot.bottom() - (v - bottom) / (top - bottom) * plot.height(); };
    // The first step stands clear of the axis, so that its dot is not drawn over it.
    const double dot = look_.line_width + 1.5;
    const double from = plot.left() + dot + 2;
    const auto x_of = [&](double step) {
        if (data_.steps <= 1) return (from + plot.right()) / 2;
        return from + (step - 1) / (data_.steps - 1) * (plot.right() - from);
    };

    // The axis and the zero line.
    p.setPen(QPen(GUIDE, 1));
    p.drawLine(QPointF(plot.left(), plot.top()), QPointF(plot.left(), plot.bottom()));
    p.drawLine(QPointF(plot.left(), y_of(0)), QPointF(plot.right(), y_of(0)));

    // The highest and the lowest value beside the axis, each at its height, never one over the other.
    p.setFont(l.value_font);
    const QFontMetricsF vm(l.value_font);
    const double value_w = plot.left() - look_.gap * 0.75;
    const auto value_at = [&](const QString& text, const QColor& color, double y) {
        const QRectF r(0, y - row / 2.0, value_w, row);
        p.setPen(color);
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, vm.elidedText(text, Qt::ElideRight, value_w));
    };
    if (!data_.lines.empty()) {
        double y_high = y_of(data_.highest), y_low = y_of(data_.lowest);
        if (data_.highest_text == data_.lowest_text) {
            value_at(data_.highest_text, data_.highest_color, y_high);
        } else {
            if (y_low - y_high < row) {
                const double mid = (y_high + y_low) / 2;
                y_high = mid - row / 2.0;
                y_low = mid + row / 2.0;
            }
            value_at(data_.highest_text, data_.highest_color, y_high);
            value_at(data_.lowest_text, data_.lowest_color, y_low);
        }
    }

    // The first and the last step under the plot.
    p.setFont(font());
    p.setPen(MUTED);
    const QString first = QStringLiteral("1"), last = QString::number(data_.steps);
    const QFontMetricsF sm(font());
    const auto step_at = [&](const QString& text, double x, Qt::Alignment side) {
        const double w = sm.horizontalAdvance(text) + 2;
        const double left = side == Qt::AlignLeft ? x - 1 : side == Qt::AlignRight ? x - w + 1 : x - w / 2;
        p.drawText(QRectF(std::clamp(left, 0.0, width() - w), l.steps_y, w, row), Qt::AlignHCenter | Qt::AlignTop, text);
    };
    if (data_.steps <= 1) {
        step_at(first, x_of(1), Qt::AlignHCenter);
    } else {
        step_at(first, x_of(1), Qt::AlignHCenter);
        step_at(last, x_of(data_.steps), Qt::AlignRight);
    }

    // The lines, the first one over the others; a point alone, and the end of every line, as a dot.
    for (auto it = data_.lines.rbegin(); it != data_.lines.rend(); ++it) {
        const ChartLine& line = *it;
        if (line.points.empty()) continue;
        QPolygonF points;
        points.reserve(static_cast<qsizetype>(line.points.size()));
        for (const QPointF& pt : line.points) points << QPointF(x_of(pt.x()), y_of(pt.y()));
        if (points.size() > 1) {
            QPen pen(line.color, look_.line_width);
            pen.setJoinStyle(Qt::RoundJoin);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(thinned(points));
        }
        p.setPen(Qt::NoPen);
        p.setBrush(line.color);
        p.drawEllipse(points.back(), dot, dot);
    }

    // The legend.
    const QFontMetricsF fm(font());
    const double swatch = look_.font_px * 1.6, between = look_.font_px * 0.5;
    for (std::size_t i = 0; i < data_.lines.size() && i < l.legend.size(); ++i) {
        const ChartLine& line = data_.lines[i];
        const QRectF r = l.legend[i];
        const double mid = r.center().y();
        p.setPen(QPen(line.color, look_.line_width, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(r.left() + 1, mid), QPointF(r.left() + swatch - 1, mid));
        p.setPen(Qt::NoPen);
        p.setBrush(line.color);
        p.drawEllipse(QPointF(r.left() + swatch / 2, mid), dot - 0.5, dot - 0.5);
        const QRectF text(r.left() + swatch + between, r.top(), std::max(0.0, r.width() - swatch - between), r.height());
        p.setPen(line.color);
        const bool fits = fm.horizontalAdvance(line.name) <= text.width();
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fits ? line.name : fm.elidedText(line.name, Qt::ElideRight, text.width()));
    }
}

}  // namespace zirk::ui
