#include "ui/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QHash>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace zirk::ui {

namespace {

// A word longer than this many lines counts as very long (see lay_out).
constexpr int LONG_WORD_LINES = 4;

// Where the text may be broken: at a line-break opportunity (after a space, a hyphen...) or,
// inside a word, between two characters as the user sees them (never inside a pair of
// surrogates or before a combining mark). Found once for the whole text.
struct BreakPoints {
    std::vector<bool> line;      // a line may start at i (i = 0..size)
    std::vector<bool> grapheme;  // i starts a character as the user sees it
};

BreakPoints break_points(const QString& text) {
    const qsizetype n = text.size();
    BreakPoints b{std::vector<bool>(n + 1, false), std::vector<bool>(n + 1, false)};
    QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
    for (qsizetype at = lines.toNextBoundary(); at >= 0; at = lines.toNextBoundary()) b.line[at] = true;
    QTextBoundaryFinder chars(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype at = 0; at >= 0; at = chars.toNextBoundary()) b.grapheme[at] = true;
    return b;
}

// Widths of the characters of one font, each measured once: a long text repeats the few
// characters it is made of, and measuring one costs far more than looking it up.
class Advances {
public:
    explicit Advances(const QFont& font) : fm_(font) {}
    double of(QStringView ch) {
        if (ch.size() == 1) {
            const char16_t unit = ch.front().unicode();
            const auto found = single_.constFind(unit);
            if (found != single_.constEnd()) return *found;
            const double w = fm_.horizontalAdvance(ch.front());
            single_.insert(unit, w);
            return w;
        }
        const QString key = ch.toString();
        const auto found = known_.constFind(key);
        if (found != known_.constEnd()) return *found;
        const double w = fm_.horizontalAdvance(key);
        known_.insert(key, w);
        return w;
    }

private:
    QFontMetricsF fm_;
    QHash<char16_t, double> single_;
    QHash<QString, double> known_;
};

// Whether the line starting at `start` begins with a word more than LONG_WORD_LINES lines
// long at `width`. Looks no further than that many lines ahead.
bool starts_long_word(const QString& text, qsizetype start, double width, const BreakPoints& b,
                      Advances& advances) {
    const qsizetype n = text.size();
    const double enough = LONG_WORD_LINES * width;
    double used = 0.0;
    for (qsizetype at = start; at < n;) {
        if (at > start && b.line[at]) return false;  // the word ends within reach
        if (text.at(at).isSpace()) return false;     // also a line separator
        qsizetype next = at + 1;
        while (next < n && !b.grapheme[next]) ++next;
        used += advances.of(QStringView(text).mid(at, next - at));
        if (used > enough) return true;
        at = next;
    }
    return false;
}

// Lays the text out at `width`; line positions follow the toolkit's own text drawing (the
// font's leading before each line, every line started on a whole pixel), so a text without
// an over-long word measures exactly what the toolkit measures for it. The time taken grows
// in proportion to the length of the text, however long its words: the toolkit, left to
// break a word wider than the line, measures the whole rest of the word again for every line
// it breaks off (which grows with the square of the word's length), so a line that starts a
// very long word is broken anywhere straight away, which is where the toolkit would break it.
double lay_out(QTextLayout& layout, const QFont& font, double width) {
    const QString text = layout.text();
    QTextOption words;
    words.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption anywhere = words;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    layout.setTextOption(words);
    bool breaking_anywhere = false;
    const double line_width = std::max(0.0, width);
    const double leading = QFontMetricsF(font).leading();
    // Only a text that may hold a word of several lines needs a look at its words.
    const bool look = line_width > 0.0 && text.size() > 16 * LONG_WORD_LINES;
    std::optional<BreakPoints> breaks;
    std::optional<Advances> advances;
    double y = 0.0;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        if (look) {
            if (!breaks) {
                breaks = break_points(text);
                advances.emplace(font);
            }
            const bool long_word = starts_long_word(text, line.textStart(), line_width, *breaks, *advances);
            if (long_word != breaking_anywhere) {
                layout.setTextOption(long_word ? anywhere : words);
                breaking_anywhere = long_word;
            }
        }
        line.setLineWidth(line_width);
        y = std::ceil(y + leading);
        line.setPosition(QPointF(0.0, y));
        y += line.ascent() + line.descent();
    }
    layout.endLayout();
    layout.setTextOption(words);
    return y;
}

QString layout_text(const QString& text) {
    QString t = text;
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}

// Where text of `height` starts in `area` as `alignment` places it (top by default).
double aligned_top(const QRectF& area, Qt::Alignment alignment, double height) {
    if (alignment & Qt::AlignBottom) return area.bottom() - height;
    if (alignment & Qt::AlignVCenter) return area.top() + (area.height() - height) / 2.0;
    return area.top();
}

// Where `line` starts in `area` as `alignment` places it (left by default).
double aligned_left(const QRectF& area, Qt::Alignment alignment, const QTextLine& line) {
    const double room = area.width() - line.naturalTextWidth();
    if (alignment & Qt::AlignRight) return area.left() + room;
    if (alignment & Qt::AlignHCenter) return area.left() + room / 2.0;
    return area.left();
}

}  // namespace

int wrapped_text_height(const QString& text, const QFont& font, double width) {
    QTextLayout layout(layout_text(text), font);
    return static_cast<int>(std::ceil(lay_out(layout, font, width) - 1e-9));
}

int widest_character(const QString& text, const QFont& font) {
    Advances advances(font);
    double widest = 0.0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype n = 1;
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) n = 2;
        widest = std::max(widest, advances.of(QStringView(text).mid(i, n)));
        i += n - 1;
    }
    return static_cast<int>(std::ceil(widest - 1e-9));
}

void draw_wrapped_text(QPainter& p, const QRectF& area, Qt::Alignment alignment, const QString& text,
                       const QFont& font) {
    QTextLayout layout(layout_text(text), font);
    const double height = lay_out(layout, font, area.width());
    const double top = aligned_top(area, alignment, height);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        line.draw(&p, QPointF(aligned_left(area, alignment, line), top));
    }
}

std::vector<double> wrapped_line_bottoms(const QString& text, const QFont& font, double width) {
    QTextLayout layout(layout_text(text), font);
    lay_out(layout, font, width);
    std::vector<double> bottoms;
    bottoms.reserve(layout.lineCount());
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        bottoms.push_back(line.y() + line.ascent() + line.descent());
    }
    return bottoms;
}

void draw_wrapped_text_cut(QPainter& p, const QRectF& area, Qt::Alignment alignment, const QString& text,
                           const QFont& font, int lines) {
    const QString laid = layout_text(text);
    QTextLayout layout(laid, font);
    lay_out(layout, font, area.width());
    const int shown = std::clamp(lines, 1, std::max(1, layout.lineCount()));
    if (layout.lineCount() == 0) return;
    const QTextLine last = layout.lineAt(shown - 1);
    const double height = last.y() + last.ascent() + last.descent();
    const double top = aligned_top(area, alignment, height);
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    for (int i = 0; i + 1 < shown; ++i) {
        const QTextLine line = layout.lineAt(i);
        line.draw(&p, QPointF(aligned_left(area, alignment, line), top));
    }
    // The rest on the last line, losing its end rather than both ends.
    QString rest = laid.mid(last.textStart());
    rest.replace(QChar::LineSeparator, QLatin1Char(' '));
    QTextLayout tail(rest, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    tail.setTextOption(option);
    tail.beginLayout();
    QTextLine line = tail.createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0.0, last.y()));
    }
    tail.endLayout();
    if (line.isValid()) tail.draw(&p, QPointF(area.left(), top));
    p.restore();
}

}  // namespace zirk::ui
