// Kit labels: plain text that fits its space, and the number badge.
#include "ui/labels.h"

#include "ui/box_painter.h"
#include "ui/kit_detail.h"
#include "ui/panel_vbox.h"
#include "ui/wrapped_text.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QMovie>
#include <QPicture>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <cmath>

namespace zirk::ui {

namespace {

// QLabel's own minimum size hint of a plain-text label, remembered by everything it depends
// on. Each view is built anew from the record, so the same names, captions and amounts are
// measured again on every rebuild; shaping them costs more than the rest of building a label.
struct PlainHintKey {
    QString text;
    QFont font;
    int align;
    int margin;
    int indent;
    int frame;
    QMargins contents;
    QSize min;
    int max_w;
    int direction;
    bool operator==(const PlainHintKey& o) const {
        return text == o.text && font == o.font && align == o.align && margin == o.margin && indent == o.indent &&
               frame == o.frame && contents == o.contents && min == o.min && max_w == o.max_w &&
               direction == o.direction;
    }
};

size_t qHash(const PlainHintKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.text, k.font, k.align, k.margin, k.indent, k.min.width(), k.min.height(), k.max_w);
}

QSize label_min_hint(const QLabel* l) {
    // Only a plain, non-empty, non-interactive text without pictures is measured from its text
    // and look alone; anything else asks QLabel.
    const QString t = l->text();
    if (t.isEmpty() || l->textFormat() != Qt::PlainText || !l->pixmap().isNull() || !l->picture().isNull() ||
        l->movie() != nullptr ||
        (l->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::TextEditable)))
        return l->QLabel::minimumSizeHint();
    l->ensurePolished();  // as QLabel does before measuring: polishing may change the font
    static QHash<PlainHintKey, QSize> known;
    PlainHintKey k{t,
                   l->font(),
                   int(l->alignment()) | (l->wordWrap() ? int(Qt::TextWordWrap) : 0),
                   l->margin(),
                   l->indent(),
                   l->frameWidth(),
                   l->contentsMargins(),
                   l->minimumSize(),
                   l->maximumWidth(),
                   int(l->layoutDirection())};
    const auto found = known.constFind(k);
    if (found != known.constEnd()) return *found;
    const QSize s = l->QLabel::minimumSizeHint();
    if (known.size() >= 2048) known.clear();  // a long game shows ever new amounts
    known.insert(std::move(k), s);
    return s;
}

}  // namespace

// ---- Label ------------------------------------------------------------------------------

KitLabel::KitLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setText(text);
    // Always drawn in its own colour, also when laid over a button face (a child of a
    // button would otherwise take the button's text role and draw in the palette's).
    setForegroundRole(QPalette::WindowText);
}

void KitLabel::set_color(const QColor& c) { set_palette_color(this, QPalette::WindowText, c); }
QColor KitLabel::color() const { return palette().color(QPalette::WindowText); }
void KitLabel::set_font_px(int px) { ui::set_font_px(this, px); }

void KitLabel::set_clip_text(bool clip) {
    clip_ = clip;
    updateGeometry();
}

void KitLabel::set_wrap_fixed(bool wrap) {
    wrap_fixed_ = true;
    setWordWrap(wrap);
}

void KitLabel::set_box_style(const std::optional<BoxStyle>& s) {
    box_ = s;
    update();
}

namespace {
KitLabel::InkRoom ink_room_of(const QString& t, const QFontMetricsF& fm) {
    // The line box of a font is its ascent plus its descent, but hinting at small pixel
    // sizes lifts the marks over capitals higher than the ascent (DejaVu Sans at 8 px:
    // ascent 7.4, top of "Й" 9). One line holding every character is tall enough for
    // any of the lines a wrapped text breaks into.
    KitLabel::InkRoom room;
    QString one_line = t;
    for (QChar& ch : one_line) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar(0x2028)) ch = QLatin1Char(' ');
    }
    const QRectF ink = fm.tightBoundingRect(one_line);
    if (!ink.isEmpty()) {
        constexpr double SLACK = 1e-6;
        room.above = std::max(0, static_cast<int>(std::ceil(-ink.top() - fm.ascent() - SLACK)));
        room.below = std::max(0, static_cast<int>(std::ceil(ink.bottom() - fm.descent() - SLACK)));
    }
    return room;
}

QFont with_pixel_size(QFont f, int px) {
    f.setPixelSize(px);
    return f;
}

bool has_line_break(const QString& t) {
    return t.contains(QLatin1Char('\n')) || t.contains(QChar(0x2028)) || t.contains(QLatin1Char('\r'));
}
}  // namespace

KitLabel::InkRoom KitLabel::ink_room() const {
    const QString t = text();
    const QFont f = font();
    if (ink_known_ && t == ink_text_ && f == ink_font_) return ink_room_;
    // Shared by all labels: every rebuild of a view measures the same texts again.
    static QHash<std::pair<QString, QFont>, InkRoom> known;
    const auto found = known.constFind(std::pair(t, f));
    InkRoom room;
    if (found != known.constEnd()) {
        room = *found;
    } else if (!t.isEmpty()) {
        room = ink_room_of(t, QFontMetricsF(fontMetrics()));
        if (known.size() >= 2048) known.clear();  // a long game shows ever new amounts
        known.insert(std::pair(t, f), room);
    }
    ink_text_ = t;
    ink_font_ = f;
    ink_room_ = room;
    ink_known_ = true;
    return room;
}

bool KitLabel::draws_wrapped() const {
    return wordWrap() && textFormat() == Qt::PlainText && pixmap().isNull();
}

QSize KitLabel::minimumSizeHint() const {
    QSize s = label_min_hint(this);
    if (clip_ || fit_max_h_ > 0) {
        s.setWidth(0);
    } else if (draws_wrapped() && s.width() > 0) {
        // A wrapping label may be narrower than its longest word, which then breaks: a long
        // name never pushes its panel or dialog wider than the window.
        const QMargins cm = contentsMargins();
        const int extra = cm.left() + cm.right() + 2 * margin();
        s.setWidth(std::min(s.width(), widest_character(text(), font()) + extra));
    }
    if (s.height() >= 0) {
        const InkRoom room = ink_room();
        s.rheight() += room.above + room.below;
    }
    return s;
}

QSize KitLabel::sizeHint() const {
    QSize s = minimumSizeHint();
    // Where there is room, a wrapping label keeps its words whole and a fitting label its line.
    if (!clip_ && (draws_wrapped() || fit_max_h_ > 0)) s.setWidth(std::max(s.width(), label_min_hint(this).width()));
    return s.expandedTo(minimumSize());
}

int KitLabel::one_line_height() const {
    const InkRoom room = ink_room();
    return label_min_hint(this).height() + room.above + room.below;
}

void KitLabel::set_fit_space(int max_height, int min_font_px) {
    fit_max_h_ = std::max(0, max_height);
    fit_min_px_ = std::max(1, min_font_px);
    fit_width_ = -1;
    if (fit_max_h_ > 0) setWordWrap(false);
    QSizePolicy sp = sizePolicy();
    sp.setHeightForWidth(fit_max_h_ > 0);
    setSizePolicy(sp);
    updateGeometry();
    update();
}

bool KitLabel::hasHeightForWidth() const { return fit_max_h_ > 0 || QLabel::hasHeightForWidth(); }

KitLabel::Fit KitLabel::fit(int width) const {
    if (width < 0) width = this->width();
    const QString t = text();
    const QFont f = font();
    if (width == fit_width_ && t == fit_text_ && f == fit_font_) return fit_;
    const QMargins cm = contentsMargins();
    const int m = margin();
    const double inner_w = std::max(0, width - cm.left() - cm.right() - 2 * m);
    const int base = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    Fit result{base, 1, false};
    if (fit_max_h_ > 0 && !t.isEmpty() &&
        (has_line_break(t) || QFontMetricsF(f).horizontalAdvance(t) > inner_w)) {
        const double room = fit_max_h_ - cm.top() - cm.bottom() - 2 * m;
        const int lowest = std::min(base, fit_min_px_);
        bool fitted = false;
        for (int px = base; px >= lowest && !fitted; --px) {
            const QFont smaller = with_pixel_size(f, px);
            const InkRoom ink = ink_room_of(t, QFontMetricsF(smaller));
            const std::vector<double> bottoms = wrapped_line_bottoms(t, smaller, inner_w);
            const double h = (bottoms.empty() ? 0.0 : bottoms.back()) + ink.above + ink.below;
            if (h <= room + 1e-9) {
                result = {px, std::max(1, int(bottoms.size())), false};
                fitted = true;
            }
        }
        if (!fitted) {
            // At the smallest size: the lines that fit (at least one), the last cut off.
            const QFont smallest = with_pixel_size(f, lowest);
            const InkRoom ink = ink_room_of(t, QFontMetricsF(smallest));
            const std::vector<double> bottoms = wrapped_line_bottoms(t, smallest, inner_w);
            int lines = 0;
            while (lines < int(bottoms.size()) && bottoms[lines] + ink.above + ink.below <= room + 1e-9) ++lines;
            result = {lowest, std::max(1, lines), true};
        }
    }
    fit_width_ = width;
    fit_text_ = t;
    fit_font_ = f;
    fit_ = result;
    return result;
}

int KitLabel::heightForWidth(int width) const {
    if (fit_max_h_ > 0) {
        const int one_line = one_line_height();
        const Fit f = fit(width);
        if (f == Fit{font().pixelSize(), 1, false} && !has_line_break(text())) return one_line;
        if (f.cut) return std::max(one_line, fit_max_h_);
        const QFont smaller = with_pixel_size(font(), f.font_px);
        const InkRoom ink = ink_room_of(text(), QFontMetricsF(smaller));
        const QMargins cm = contentsMargins();
        const int m = margin();
        const double inner_w = std::max(0, width - cm.left() - cm.right() - 2 * m);
        const int h = wrapped_text_height(text(), smaller, inner_w) + ink.above + ink.below + cm.top() + cm.bottom() + 2 * m;
        return std::max(one_line, std::min(fit_max_h_, h));
    }
    int h = -1;
    if (draws_wrapped()) {
        const QMargins cm = contentsMargins();
        const int m = margin();
        const double inner = std::max(0, width - cm.left() - cm.right() - 2 * m);
        const QString t = text();
        const QFont f = font();
        if (inner != wrap_width_ || t != wrap_text_ || f != wrap_font_) {
            wrap_height_ = wrapped_text_height(t, f, inner);
            wrap_width_ = inner;
            wrap_text_ = t;
            wrap_font_ = f;
        }
        h = wrap_height_ + cm.top() + cm.bottom() + 2 * m;
    } else {
        h = QLabel::heightForWidth(width);
    }
    if (h < 0) return h;
    const InkRoom room = ink_room();
    return h + room.above + room.below;
}

void KitLabel::paintEvent(QPaintEvent* e) {
    if (fit_max_h_ > 0) {
        const Fit f = fit();
        if (f.cut || f.font_px != font().pixelSize() || f.lines > 1 || has_line_break(text())) {
            // Wrapped, at a smaller size, or cut off: drawn here at the size it fits at.
            QPainter p(this);
            if (box_) paint_box(p, QRectF(rect()), *box_);
            const QFont smaller = with_pixel_size(font(), f.font_px);
            const InkRoom ink = ink_room_of(text(), QFontMetricsF(smaller));
            const int m = margin();
            const QRect area = contentsRect().adjusted(m, m + ink.above, -m, -m - ink.below);
            const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            const Qt::Alignment align = QStyle::visualAlignment(direction, alignment());
            p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
            if (f.cut)
                draw_wrapped_text_cut(p, QRectF(area), align, text(), smaller, f.lines);
            else
                draw_wrapped_text(p, QRectF(area), align, text(), smaller);
            return;
        }
    }
    const InkRoom room = ink_room();
    const bool wrapped = draws_wrapped();
    const bool own_text =
        wrapped || ((room.above > 0 || room.below > 0) && textFormat() == Qt::PlainText && pixmap().isNull());
    if (!own_text) {
        if (box_) {
            QPainter p(this);
            paint_box(p, QRectF(rect()), *box_);
        }
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    if (box_) paint_box(p, QRectF(rect()), *box_);
    const int m = margin();
    paint_label_text(p, style(), contentsRect().adjusted(m, m, -m, -m), text(), font(), alignment(), wrapped, room,
                     palette(), isEnabled(), foregroundRole());
}

void paint_label_text(QPainter& p, const QStyle* style, const QRect& contents, const QString& text, const QFont& font,
                      Qt::Alignment alignment, bool wraps, KitLabel::InkRoom ink, const QPalette& palette,
                      bool enabled, QPalette::ColorRole role, bool run_on) {
    // The plain line (or lines) placed as QLabel would, in the contents less the two strips
    // the marks above and below the line box reach into.
    const QRect area = contents.adjusted(0, ink.above, 0, -ink.below);
    const Qt::LayoutDirection direction = text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment align = QStyle::visualAlignment(direction, alignment);
    if (wraps) {
        // Broken at word boundaries, and inside a word only where it alone is wider than the line.
        p.setPen(palette.color(enabled ? QPalette::Active : QPalette::Disabled, role));
        draw_wrapped_text(p, QRectF(area), align, text, font);
        return;
    }
    int flags = static_cast<int>(align);
    flags |= direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    if (run_on) flags |= Qt::TextDontClip;
    p.setFont(font);
    style->drawItemText(&p, area, flags, palette, enabled, text, role);
}

namespace {
class CutAtEnd : public QObject {
public:
    explicit CutAtEnd(QLabel* label) : QObject(label), fits_(label->alignment()) { label->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::Show || t == QEvent::FontChange) {
            auto* label = static_cast<QLabel*>(watched);
            const bool fits =
                QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width();
            const Qt::Alignment wanted = fits ? fits_ : (Qt::AlignLeft | Qt::AlignVCenter);
            if (label->alignment() != wanted) label->setAlignment(wanted);
        }
        return false;
    }

private:
    Qt::Alignment fits_;
};
}  // namespace

KitLabel* cut_at_end(KitLabel* label) {
    label->set_wrap_fixed(false);
    label->set_clip_text(true);
    new CutAtEnd(label);
    return label;
}

// How far the drawn marks of a text rise above its font's ascent and sink below its descent,
// in whole pixels (what KitLabel::ink_room works out for a label), from the marks of its
// characters one by one: a line's marks are the union of those of its characters. Only for
// texts whose every character comes from the font itself and stands on its own (no combining
// mark, no surrogate pair, no control character); false otherwise. What it learns of a
// character is kept per font (the whole font, not only its size) for the life of the app.
bool ink_by_character(const QString& text, const QFont& font, int& above, int& below) {
    struct Ink {
        bool own = false;  // drawn from the font itself and standing on its own
        double top = 0.0, bottom = 0.0;
        bool empty = true;
    };
    struct OfFont {
        QFontMetricsF metrics;
        QHash<char16_t, Ink> ink;
    };
    static QHash<QFont, OfFont> known;
    auto of_font = known.find(font);
    if (of_font == known.end()) of_font = known.insert(font, OfFont{QFontMetricsF(font), {}});
    const QFontMetricsF& fm = of_font->metrics;
    QHash<char16_t, Ink>& inks = of_font->ink;
    double top = 0.0, bottom = 0.0;
    bool any = false;
    for (const QChar ch : text) {
        auto at = inks.constFind(ch.unicode());
        if (at == inks.constEnd()) {
            Ink ink;
            ink.own = !ch.isSurrogate() && !ch.isMark() && ch.category() != QChar::Other_Control &&
                      ch.category() != QChar::Other_Format && !ch.isNonCharacter() && fm.inFont(ch);
            if (ink.own) {
                const QRectF r = fm.tightBoundingRect(QString(ch));
                ink.empty = r.isEmpty();
                ink.top = r.top();
                ink.bottom = r.bottom();
            }
            at = inks.insert(ch.unicode(), ink);
        }
        if (!at->own) return false;
        if (at->empty) continue;
        top = any ? std::min(top, at->top) : at->top;
        bottom = any ? std::max(bottom, at->bottom) : at->bottom;
        any = true;
    }
    above = below = 0;
    if (any) {
        constexpr double SLACK = 1e-6;
        above = std::max(0, static_cast<int>(std::ceil(-top - fm.ascent() - SLACK)));
        below = std::max(0, static_cast<int>(std::ceil(bottom - fm.descent() - SLACK)));
    }
    return true;
}

bool label_wraps(const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QChar(0x2028)) || text.contains(QLatin1Char('\r')))
        return true;
    qsizetype code_points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        ++code_points;
    }
    return code_points > 34;
}

KitLabel* label(QWidget* parent, Viewport, const QString& text, int font_size, QColor color, bool center) {
    auto* l = new KitLabel(text, parent);
    l->set_font_px(font_size);
    l->set_color(color);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    l->setWordWrap(label_wraps(text));
    l->setAlignment(center ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

KitLabel* number_badge(QWidget* parent, int index, bool active) {
    auto* l = new KitLabel(QString::number(qint64(index) + 1), parent);
    l->set_font_px(15);
    l->set_color(hex("#f4d16f"));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumSize(52, 34);
    set_shrink(l, Qt::Horizontal | Qt::Vertical, Place::Center);
    l->set_box_style(number_badge_style(active));
    return l;
}

BoxStyle number_badge_style(bool active) {
    BoxStyle s;
    s.set_corner_radius_all(17).set_border_width_all(2);
    s.fill = active ? hex("#102019") : hex("#0b120f");
    s.border_color = active ? GREEN : GOLD;
    return s;
}

}  // namespace zirk::ui
