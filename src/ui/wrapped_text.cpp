#include "ui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zirk::ui {

namespace {

// Lays the text out at `width`; line positions follow the toolkit's own text drawing (the
// font's leading before each line, every line started on a whole pixel), so a text without
// an over-long word measures exactly what the toolkit measures for it.
double lay_out(QTextLayout& layout, const QFont& font, double width) {
    QString text = layout.text();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font).leading();
    double y = 0.0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(std::max(0.0, width));
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0.0, y));
        y += line.ascent() + line.descent();
    }
    layout.endLayout();
    return y;
}

QString layout_text(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

} // namespace

int wrapped_text_height(const QString& text, const QFont& font, double width) {
    QTextLayout layout(layout_text(text), font);
    return static_cast<int>(std::ceil(lay_out(layout, font, width) - 1e-9));
}

int widest_character(const QString& text, const QFont& font) {
    const QFontMetricsF fm(font);
    double widest = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) n = 2;
        widest = std::max(widest, fm.horizontalAdvance(text.mid(i, n)));
        i += n - 1;
    }
    return static_cast<int>(std::ceil(widest - 1e-9));
}

void draw_wrapped_text(QPainter& p, const QRectF& area, Qt::Alignment alignment, const QString& text,
                       const QFont& font) {
    QTextLayout layout(layout_text(text), font);
    const double height = lay_out(layout, font, area.width());
    double top = area.top();
    if (alignment & Qt::AlignBottom) top = area.bottom() - height;
    else if (alignment & Qt::AlignVCenter) top = area.top() + (area.height() - height) / 2.0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double left = area.left();
        const double room = area.width() - line.naturalTextWidth();
        if (alignment & Qt::AlignRight) left += room;
        else if (alignment & Qt::AlignHCenter) left += room / 2.0;
        line.draw(&p, QPointF(left, top));
    }
}

} // namespace zirk::ui
