// Plain text broken into lines the way every wrapping label of the app breaks it: at word
// boundaries, and inside a word only where that word alone is wider than the line. A line
// break in the text always starts a new line.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

class QPainter;

namespace zirk::ui {

// Height of the text laid out in lines no wider than `width` (whole pixels, rounded up).
int wrapped_text_height(const QString& text, const QFont& font, double width);
// Width of the widest single character: the narrowest a wrapping text can be laid out
// without cutting a character in two (whole pixels, rounded up).
int widest_character(const QString& text, const QFont& font);
// Draws the text into `area` in the painter's pen, broken as above at the area's width,
// each line placed by the horizontal part of `alignment` and the block by its vertical part.
void draw_wrapped_text(QPainter& p, const QRectF& area, Qt::Alignment alignment, const QString& text,
                       const QFont& font);

// The bottoms of the lines the text breaks into at `width`, measured from the top of the block.
std::vector<double> wrapped_line_bottoms(const QString& text, const QFont& font, double width);
// As draw_wrapped_text, but only the first `lines` lines, the last of which holds the rest of
// the text on one line, aligned left and cut off at the area's right edge.
void draw_wrapped_text_cut(QPainter& p, const QRectF& area, Qt::Alignment alignment, const QString& text,
                           const QFont& font, int lines);

}  // namespace zirk::ui
