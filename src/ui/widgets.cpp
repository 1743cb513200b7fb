/*
 * Builds and paints the kit's widgets on top of Qt's own, from labels and buttons to scroll bars
 * and drop-down lists. A look is a BoxStyle value: free functions work it out from the viewport
 * and a kind or accent, a setter stores it in the widget, and the paint code hands it to
 * paint_box(). Labels use the same wrapping and ink measurements for their size hints as for
 * drawing, so a layout reserves the room the text really takes. Buttons and cards attach to
 * ShadowCaster when built, refresh it when their style changes and detach when destroyed. The text
 * measurement caches are function-level statics without a lock, so this code belongs on the GUI
 * thread.
 */
#include "ui/widgets.h"

#include "ui/box_painter.h"
#include "ui/finger_scroll.h"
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

QColor hex(const char* h) { return QColor(QLatin1String(h)); }

// Setting a role without naming a colour group sets it for the active, inactive and disabled
// groups alike, so a disabled widget keeps this colour too.
void set_palette_color(QWidget* w, QPalette::ColorRole role, const QColor& c) {
    QPalette pal = w->palette();
    pal.setColor(role, c);
    w->setPalette(pal);
}

// Inner margins of a style as drawn (unset or negative: 0).
QMarginsF drawn_margins(const BoxStyle& s) {
    // A negative margin would make marginsRemoved() grow the rectangle past the widget's edge,
    // hence the floor of 0 on each side.
    return QMarginsF(std::max(0.0, s.margin_or_zero(BoxStyle::Left)), std::max(0.0, s.margin_or_zero(BoxStyle::Top)),
                     std::max(0.0, s.margin_or_zero(BoxStyle::Right)),
                     std::max(0.0, s.margin_or_zero(BoxStyle::Bottom)));
}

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

// Frame width, contents margins and direction are left out of the hash. That is allowed: equal
// keys still hash equally, and keys that differ in those three alone collide and are told apart by
// operator==. A field added to the key must go into operator==, or labels would share wrong sizes.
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
    // Shared by all labels for the whole run, so a label built anew finds the size an equal one
    // measured before.
    static QHash<PlainHintKey, QSize> known;
    // Built after ensurePolished(), so the key holds the font that is really measured. Word wrap
    // is folded into the alignment as one more flag bit.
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
    // The qualified call skips virtual dispatch. KitLabel overrides minimumSizeHint() and calls
    // this function from there, so a plain call would recurse without end.
    const QSize s = l->QLabel::minimumSizeHint();
    // At 2048 entries the whole cache is dropped instead of single old entries; the labels built
    // next simply measure and fill it again.
    if (known.size() >= 2048) known.clear();  // a long game shows ever new amounts
    known.insert(std::move(k), s);
    return s;
}

}  // namespace

// A null widget is ignored. Sizes below 1 are raised to 1 because QFont refuses a pixel size of 0
// or less.
void set_font_px(QWidget* w, int px) {
    if (!w) return;
    QFont f = w->font();
    f.setPixelSize(std::max(1, px));
    w->setFont(f);
}

// Accepts both spellings of a resource: "icons/a.png" becomes ":/icons/a.png", while
// ":/icons/a.png" comes back unchanged.
QString asset_resource(const QString& path) {
    if (path.startsWith(QLatin1String(":/"))) return path;
    return QStringLiteral(":/") + path;
}

// ---- Label ------------------------------------------------------------------------------

KitLabel::KitLabel(const QString& text, QWidget* parent) : QLabel(parent) {
    // Plain text shows characters such as < as typed instead of reading them as markup. It is also
    // what label_min_hint() and draws_wrapped() test for: with another format the label falls back
    // to QLabel's own measuring and drawing.
    setTextFormat(Qt::PlainText);
    setText(text);
    // Always drawn in its own colour, also when laid over a button face (a child of a
    // button would otherwise take the button's text role and draw in the palette's).
    setForegroundRole(QPalette::WindowText);
}

void KitLabel::set_color(const QColor& c) { set_palette_color(this, QPalette::WindowText, c); }
QColor KitLabel::color() const { return palette().color(QPalette::WindowText); }
void KitLabel::set_font_px(int px) { ui::set_font_px(this, px); }

// A clipped label reports a minimum width of 0, so the layout has to be told to ask for the hints
// again.
void KitLabel::set_clip_text(bool clip) {
    clip_ = clip;
    updateGeometry();
}

// wrap_fixed_ becomes true even when wrap is false: it records that wrapping was chosen
// explicitly, not which way.
void KitLabel::set_wrap_fixed(bool wrap) {
    wrap_fixed_ = true;
    setWordWrap(wrap);
}

// The box is painted behind the text and takes no part in the size hints here, so a repaint is
// enough and no new layout is asked for.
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
    // The text is measured as a single line, so its line separators become spaces first.
    // has_line_break() tests for the same three characters; keep the two in step.
    for (QChar& ch : one_line) {
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QChar(0x2028)) ch = QLatin1Char(' ');
    }
    const QRectF ink = fm.tightBoundingRect(one_line);
    if (!ink.isEmpty()) {
        // Keeps rounding noise from costing a pixel: an overshoot of 1.0000000001 is rounded up to
        // 1, not 2.
        constexpr double SLACK = 1e-6;
        // Ink coordinates count from the baseline with up as negative. A top of -9 with an ascent
        // of 7.4 overshoots by 1.6, which reserves 2 pixels above; ink inside the line box gives a
        // negative number and so 0.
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

// Looks in two places before measuring: the label's own last answer, which serves repeated hint
// and paint calls, then the map shared by all labels. An empty text needs no room and is kept in
// the label alone, not in the map.
KitLabel::InkRoom KitLabel::ink_room() const {
    const QString t = text();
    const QFont f = font();
    // Text and font are compared at each call, so neither setText() nor setFont() has to clear
    // anything.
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

// The one test of whether the kit breaks the lines itself. Hints, heightForWidth() and
// paintEvent() all ask it; if they disagreed, the text would be drawn into a height measured by
// other rules.
bool KitLabel::draws_wrapped() const {
    return wordWrap() && textFormat() == Qt::PlainText && pixmap().isNull();
}

// Starts from QLabel's hint, lowers the width where the text may be clipped, fitted or broken,
// then adds the ink strips to the height.
QSize KitLabel::minimumSizeHint() const {
    QSize s = label_min_hint(this);
    // Clipped and fitted labels may be squeezed to any width: the first cuts its text, the second
    // wraps or shrinks it.
    if (clip_ || fit_max_h_ > 0) {
        s.setWidth(0);
    } else if (draws_wrapped() && s.width() > 0) {
        // A wrapping label may be narrower than its longest word, which then breaks: a long
        // name never pushes its panel or dialog wider than the window.
        const QMargins cm = contentsMargins();
        const int extra = cm.left() + cm.right() + 2 * margin();
        // The floor is the widest single character plus margins, since a word can break between
        // characters but a character cannot. The min keeps a short text from asking for more than
        // QLabel would.
        s.setWidth(std::min(s.width(), widest_character(text(), font()) + extra));
    }
    if (s.height() >= 0) {
        const InkRoom room = ink_room();
        s.rheight() += room.above + room.below;
    }
    return s;
}

// Differs from the minimum only in width: it asks again for the width the minimum gave up. A
// clipped label stays at its minimum, so its text never claims room.
QSize KitLabel::sizeHint() const {
    QSize s = minimumSizeHint();
    // Where there is room, a wrapping label keeps its words whole and a fitting label its line.
    if (!clip_ && (draws_wrapped() || fit_max_h_ > 0)) s.setWidth(std::max(s.width(), label_min_hint(this).width()));
    return s.expandedTo(minimumSize());
}

// Height of the text at its full font size, with ink strips. For a fitted label, whose word wrap
// is off, that is one line unless the text has breaks of its own.
int KitLabel::one_line_height() const {
    const InkRoom room = ink_room();
    return label_min_hint(this).height() + room.above + room.below;
}

// A max_height above 0 turns fitting on: the text may wrap and shrink down to min_font_px to stay
// within that height. Zero or less turns it off, but word wrap, switched off on the way in, is not
// turned back on here.
void KitLabel::set_fit_space(int max_height, int min_font_px) {
    fit_max_h_ = std::max(0, max_height);
    fit_min_px_ = std::max(1, min_font_px);
    // The result kept by fit() is compared by width, text and font, not by these limits, so it has
    // to be dropped by hand. fit() replaces a negative width before comparing, so -1 never
    // matches.
    fit_width_ = -1;
    // fit() breaks the lines itself. With word wrap off, label_min_hint() gives the height of the
    // unbroken text, which one_line_height() relies on.
    if (fit_max_h_ > 0) setWordWrap(false);
    QSizePolicy sp = sizePolicy();
    // Layouts ask for heightForWidth() when the size policy says so; without this flag the label
    // would keep its one-line height.
    sp.setHeightForWidth(fit_max_h_ > 0);
    setSizePolicy(sp);
    updateGeometry();
    update();
}

bool KitLabel::hasHeightForWidth() const { return fit_max_h_ > 0 || QLabel::hasHeightForWidth(); }

// Finds the largest font size at which the wrapped text stays within fit_max_h_, trying sizes
// downward one pixel at a time. The answer is the size, the number of lines and whether the text
// is cut off. A negative width means the label's present width.
KitLabel::Fit KitLabel::fit(int width) const {
    if (width < 0) width = this->width();
    const QString t = text();
    const QFont f = font();
    if (width == fit_width_ && t == fit_text_ && f == fit_font_) return fit_;
    const QMargins cm = contentsMargins();
    const int m = margin();
    const double inner_w = std::max(0, width - cm.left() - cm.right() - 2 * m);
    // A font set in points reports a pixel size of -1; QFontInfo then gives the size really in
    // use.
    const int base = f.pixelSize() > 0 ? f.pixelSize() : QFontInfo(f).pixelSize();
    Fit result{base, 1, false};
    // A text without breaks that fits the width at full size skips the search and keeps the base
    // size on one line.
    if (fit_max_h_ > 0 && !t.isEmpty() &&
        (has_line_break(t) || QFontMetricsF(f).horizontalAdvance(t) > inner_w)) {
        // What is left of the height limit once contents margins and the label's margin are taken
        // off; the ink strips are counted with the text below.
        const double room = fit_max_h_ - cm.top() - cm.bottom() - 2 * m;
        // A font already smaller than the minimum is not enlarged. With base 12 and minimum 9 the
        // loop tries 12, 11, 10 and 9; with base 8 it tries 8 alone.
        const int lowest = std::min(base, fit_min_px_);
        bool fitted = false;
        for (int px = base; px >= lowest && !fitted; --px) {
            const QFont smaller = with_pixel_size(f, px);
            const InkRoom ink = ink_room_of(t, QFontMetricsF(smaller));
            // Broken anew at each size, because smaller letters put more words on a line. The
            // bottom of the last line is the height of the whole text.
            const std::vector<double> bottoms = wrapped_line_bottoms(t, smaller, inner_w);
            const double h = (bottoms.empty() ? 0.0 : bottoms.back()) + ink.above + ink.below;
            // The tiny allowance keeps a text that fills the room exactly from being refused over
            // floating-point rounding.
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
            // Counts the lines whose bottom is still inside the room. With room 30, no ink strips
            // and bottoms at 14, 28 and 42, two lines stay and the rest is cut.
            int lines = 0;
            while (lines < int(bottoms.size()) && bottoms[lines] + ink.above + ink.below <= room + 1e-9) ++lines;
            // At least one line is reported even if the room is lower than a line, so something of
            // the text is still drawn.
            result = {lowest, std::max(1, lines), true};
        }
    }
    fit_width_ = width;
    fit_text_ = t;
    fit_font_ = f;
    fit_ = result;
    return result;
}

// Follows the same branches as paintEvent(): fitted text, text wrapped by the kit, or QLabel's
// own. Whoever changes how one of them draws must change its height here as well.
int KitLabel::heightForWidth(int width) const {
    if (fit_max_h_ > 0) {
        const int one_line = one_line_height();
        const Fit f = fit(width);
        // The text was left at full size on one line, so no wrapped height has to be measured.
        if (f == Fit{font().pixelSize(), 1, false} && !has_line_break(text())) return one_line;
        // A cut text fills the room it was given, so the label takes the full limit, or one line
        // where that is taller.
        if (f.cut) return std::max(one_line, fit_max_h_);
        const QFont smaller = with_pixel_size(font(), f.font_px);
        const InkRoom ink = ink_room_of(text(), QFontMetricsF(smaller));
        const QMargins cm = contentsMargins();
        const int m = margin();
        const double inner_w = std::max(0, width - cm.left() - cm.right() - 2 * m);
        const int h = wrapped_text_height(text(), smaller, inner_w) + ink.above + ink.below + cm.top() + cm.bottom() + 2 * m;
        // The limit is applied first and the one-line height last, so the latter wins. With a line
        // of 20 and a limit of 40, a text of 33 gives 33 and a shrunken one of 16 gives 20, so the
        // label never gets lower than its single line.
        return std::max(one_line, std::min(fit_max_h_, h));
    }
    int h = -1;
    if (draws_wrapped()) {
        const QMargins cm = contentsMargins();
        const int m = margin();
        const double inner = std::max(0, width - cm.left() - cm.right() - 2 * m);
        const QString t = text();
        const QFont f = font();
        // Layouts may ask for the same width many times in a pass. Only the bare text height is
        // kept; margins are added afterwards, so changing them needs a new measurement only if the
        // inner width changes.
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
    // A negative height is Qt's sign for "does not depend on the width" and must pass through
    // without the ink strips added.
    if (h < 0) return h;
    const InkRoom room = ink_room();
    return h + room.above + room.below;
}

// Takes one of three routes: fitted text that had to change, plain text the kit must place itself,
// or QLabel's own drawing. Where a box is set it goes down first, under the text.
void KitLabel::paintEvent(QPaintEvent* e) {
    if (fit_max_h_ > 0) {
        const Fit f = fit();
        if (f.cut || f.font_px != font().pixelSize() || f.lines > 1 || has_line_break(text())) {
            // Wrapped, at a smaller size, or cut off: drawn here at the size it fits at.
            QPainter p(this);
            if (box_) paint_box(p, QRectF(rect()), *box_);
            const QFont smaller = with_pixel_size(font(), f.font_px);
            // Measured again at the reduced size: the strips needed at full size would be wrong
            // for smaller letters.
            const InkRoom ink = ink_room_of(text(), QFontMetricsF(smaller));
            const int m = margin();
            const QRect area = contentsRect().adjusted(m, m + ink.above, -m, -m - ink.below);
            // The direction comes from the text, not from the widget, and visualAlignment() turns
            // left into right for right-to-left text.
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
    // The kit also draws a single line itself when its marks overshoot the line box, as QLabel
    // would not leave room for them.
    const bool own_text =
        wrapped || ((room.above > 0 || room.below > 0) && textFormat() == Qt::PlainText && pixmap().isNull());
    if (!own_text) {
        // The inner block matters: this painter has to end before QLabel::paintEvent() opens its
        // own, because a widget can have one active painter at a time.
        if (box_) {
            QPainter p(this);
            paint_box(p, QRectF(rect()), *box_);
        }
        QLabel::paintEvent(e);
        return;
    }
    // The plain line (or lines) placed as QLabel would, in the contents less the two strips
    // the marks above and below the line box reach into.
    QPainter p(this);
    if (box_) paint_box(p, QRectF(rect()), *box_);
    const int m = margin();
    const QRect area = contentsRect().adjusted(m, m + room.above, -m, -m - room.below);
    const Qt::LayoutDirection direction = text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    if (wrapped) {
        // Broken at word boundaries, and inside a word only where it alone is wider than the line.
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
        draw_wrapped_text(p, QRectF(area), QStyle::visualAlignment(direction, alignment()), text(), font());
        return;
    }
    int flags = QStyle::visualAlignment(direction, alignment());
    // Forces the base direction found above, so the text is not laid out by the widget's or the
    // application's direction.
    flags |= direction == Qt::RightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
    if (wordWrap()) flags |= Qt::TextWordWrap;
    style()->drawItemText(&p, area, flags, palette(), isEnabled(), text(), foregroundRole());
}

namespace {
// An event filter that swaps a label's alignment as its room changes. Text that fits keeps the
// alignment the label had when the filter was made; wider text is set to the left, so its
// beginning stays readable and its end is cut. The filter is a child of the label and is deleted
// with it.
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
            // Set only when it differs, since setAlignment() makes the label update itself.
            if (label->alignment() != wanted) label->setAlignment(wanted);
        }
        // The event is watched, not consumed: the label still has to handle its own resize, show
        // or font change.
        return false;
    }

private:
    Qt::Alignment fits_;
};
}  // namespace

// The label must not be null and must already have the alignment it should show when the text
// fits, because the filter reads it once on creation. The same pointer is returned for chaining.
KitLabel* cut_at_end(KitLabel* label) {
    label->set_wrap_fixed(false);
    label->set_clip_text(true);
    new CutAtEnd(label);
    return label;
}

// A text wraps if it has a line break of its own or more than 34 characters: 34 stay on one line,
// 35 wrap.
bool label_wraps(const QString& text) {
    if (text.contains(QLatin1Char('\n')) || text.contains(QChar(0x2028)) || text.contains(QLatin1Char('\r')))
        return true;
    qsizetype code_points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character outside the basic plane, such as an emoji, takes two QChars. The second half
        // is skipped so the pair counts once; a stray low surrogate still counts.
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) continue;
        ++code_points;
    }
    return code_points > 34;
}

// The label comes back without a parent, so the caller must place it in a parent or layout, or
// delete it.
KitLabel* label(Viewport, const QString& text, int font_size, QColor color, bool center) {
    auto* l = new KitLabel(text);
    l->set_font_px(font_size);
    l->set_color(color);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Uses setWordWrap() and not set_wrap_fixed(), so wrapping guessed from the text's length is
    // not recorded as an explicit choice.
    l->setWordWrap(label_wraps(text));
    l->setAlignment(center ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

KitLabel* number_badge(int index, bool active) {
    // Index 0 is shown as "1". Widening to 64 bits first keeps the largest int from overflowing
    // when 1 is added.
    auto* l = new KitLabel(QString::number(qint64(index) + 1));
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
    // A radius of 17 is half of the minimum height of 34 set in number_badge(), which gives the
    // badge half-round ends at that height.
    s.set_corner_radius_all(17).set_border_width_all(2);
    s.fill = active ? hex("#102019") : hex("#0b120f");
    s.border_color = active ? GREEN : GOLD;
    return s;
}

// ---- Button -----------------------------------------------------------------------------

namespace {
// The cast is unchecked; it holds because the KitButton constructor is the one place that
// registers this function.
const BoxStyle& button_shadow_style(const QWidget* w) { return static_cast<const KitButton*>(w)->current_style(); }

// c moved toward `to` by the fraction f, alpha included.
QColor toward(const QColor& c, const QColor& to, double f) {
    // Converted to RGB first, so the parts can be mixed however the colours were specified. A
    // fraction of 0 gives c and 1 gives `to`; a red of 200 moved toward 0 by 0.62 ends at 76.
    const QColor a = c.toRgb(), b = to.toRgb();
    auto mix = [f](float x, float y) { return float(x + (y - x) * f); };
    return QColor::fromRgbF(mix(a.redF(), b.redF()), mix(a.greenF(), b.greenF()), mix(a.blueF(), b.blueF()),
                            mix(a.alphaF(), b.alphaF()));
}

// How far a disabled button's frame and text sink toward its fill, and how much of its icon
// still shows.
constexpr double DISABLED_FRAME_SINK = 0.62;
constexpr double DISABLED_TEXT_SINK = 0.55;
constexpr double DISABLED_ICON_OPACITY = 0.4;
}  // namespace

KitButton::KitButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setAttribute(Qt::WA_Hover, true);
    setMinimumSize(0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // White until a colour is set. follow_normal() then derives the disabled colour, so it needs
    // these values first.
    for (auto& c : text_colors_) c = QColor(0xff, 0xff, 0xff);
    follow_normal();
    ShadowCaster::attach(this, &button_shadow_style);
}

// Detached while the styles still exist, because the registered function reads them from the
// button.
KitButton::~KitButton() { ShadowCaster::detach(this); }

// Derives the disabled look from the normal one until a disabled style or colour is set
// explicitly. The disabled text colour depends on the normal fill too, so a new normal style
// changes both.
void KitButton::follow_normal() {
    if (!disabled_style_set_) styles_[Disabled] = disabled_style(styles_[Normal]);
    if (!disabled_color_set_) text_colors_[Disabled] = disabled_text_color(text_colors_[Normal], styles_[Normal].fill);
}

void KitButton::set_state_style(State s, const BoxStyle& style) {
    styles_[s] = style;
    // Must be set before follow_normal(), which would otherwise replace the style just stored with
    // the derived one.
    if (s == Disabled) disabled_style_set_ = true;
    follow_normal();
    ShadowCaster::refresh(this);
    update();
}

// The order is the priority: a disabled button is never pressed or hovered, and pressed wins over
// hover. Focus is not returned here, since it lies over the state instead of replacing it.
KitButton::State KitButton::current_state() const {
    if (!isEnabled()) return Disabled;
    if (isDown()) return Pressed;
    if (underMouse() && isEnabled()) return Hover;
    return Normal;
}

// Having the focus is not enough: focus_visible_ also asks how it arrived, see focusInEvent().
bool KitButton::shows_focus() const { return focus_visible_ && hasFocus() && isEnabled(); }

// The style ShadowCaster sees. A visible focus wins over the state, and the reference points into
// the button, so it is good only as long as the button lives.
const BoxStyle& KitButton::current_style() const {
    if (shows_focus()) return styles_[Focus];
    return styles_[current_state()];
}

void KitButton::set_text_color(State s, const QColor& c) {
    text_colors_[s] = c;
    if (s == Focus) focus_color_set_ = true;
    if (s == Disabled) disabled_color_set_ = true;
    follow_normal();
    update();
}

QColor KitButton::text_color(State s) const { return text_colors_[s]; }

// Sets the normal, pressed and slightly lighter hover colours from one value. A focus colour
// chosen explicitly is kept, and so is an explicit disabled colour.
void KitButton::set_text_color(const QColor& c) {
    text_colors_[Normal] = c;
    text_colors_[Pressed] = c;
    text_colors_[Hover] = lightened(c, 0.04);
    if (!focus_color_set_) text_colors_[Focus] = c;
    follow_normal();
    update();
}

QColor KitButton::current_text_color() const {
    const State s = current_state();
    // An explicit focus colour applies only at rest; while the button is hovered or pressed, that
    // state's text colour wins.
    if (shows_focus() && focus_color_set_ && s == Normal) return text_colors_[Focus];
    return text_colors_[s];
}

void KitButton::set_font_px(int px) { ui::set_font_px(this, px); }

void KitButton::set_icon_pixmap(const QPixmap& pm) {
    icon_ = pm;
    update();
}

void KitButton::set_icon_max_width(int w) {
    icon_max_w_ = std::max(0, w);
    update();
}

void KitButton::set_icon_gap(int g) {
    icon_gap_ = g;
    update();
}

void KitButton::set_clip_text(bool clip) {
    clip_ = clip;
    update();
}

// The button becomes the face's parent and so its owner; null removes the present face. The face
// is stretched over the whole button, also after each resize.
void KitButton::set_face(QWidget* face) {
    if (face_ == face) return;
    // Deletion waits for the event loop, so this may be called while the old face is still
    // handling an event.
    if (face_) face_->deleteLater();
    face_ = face;
    if (!face_) return;
    face_->setParent(this);
    // Lets clicks and hover pass through to the button below, which would otherwise never see
    // them.
    face_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    face_->setFocusPolicy(Qt::NoFocus);
    face_->setGeometry(rect());
    // setParent() hides a widget, so it has to be shown again.
    face_->show();
    face_->raise();
}

QRectF KitButton::content_rect() const {
    // Uses the state's margins and not the focus style's, so gaining the focus does not shift the
    // icon or text.
    const BoxStyle& st = styles_[current_state()];
    return QRectF(rect()).marginsRemoved(drawn_margins(st));
}

QRectF KitButton::icon_rect() const {
    if (icon_.isNull()) return {};
    const QRectF c = content_rect();
    // Sizes are in logical pixels: a pixmap 64 wide with a ratio of 2 takes 32.
    const double dpr = icon_.devicePixelRatio();
    double w = icon_.width() / dpr, h = icon_.height() / dpr;
    // Scales the height along with the width: 40 by 20 under a limit of 24 becomes 24 by 12.
    // Smaller icons are not enlarged, and a limit of 0 leaves no icon.
    if (w > icon_max_w_ && w > 0) {
        h = h * icon_max_w_ / w;
        w = icon_max_w_;
    }
    return QRectF(c.left(), c.center().y() - h / 2, w, h);
}

QRectF KitButton::text_rect() const {
    QRectF c = content_rect();
    // The left edge stops at the right one, so an icon that fills the button leaves the text a
    // width of 0, not a negative one.
    if (!icon_.isNull()) c.setLeft(std::min(c.right(), icon_rect().right() + icon_gap_));
    return c;
}

// The text is left out of the hints, so a long caption cannot widen a layout. The button's room
// comes from its minimum size and size policy.
QSize KitButton::minimumSizeHint() const { return QSize(0, 0); }
QSize KitButton::sizeHint() const { return minimumSize().expandedTo(QSize(0, 0)); }

void KitButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRectF box(rect());
    const State s = current_state();
    paint_box(p, box, styles_[s]);
    // Painted over the state's box, so where the focus fill is translucent the hover or pressed
    // look shows through.
    if (shows_focus()) paint_box(p, box, styles_[Focus]);
    if (!icon_.isNull()) {
        p.save();
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.setClipRect(rect());
        if (s == Disabled) p.setOpacity(DISABLED_ICON_OPACITY);
        p.drawPixmap(icon_rect(), icon_, QRectF(icon_.rect()));
        p.restore();
    }
    const QString t = text();
    if (!t.isEmpty()) {
        const QRectF tr = text_rect();
        p.save();
        // Clips at the sides only: the clip spans the button's full height, so tall letters may
        // reach into the upper and lower margins.
        if (clip_) p.setClipRect(QRectF(tr.left(), 0, std::max(0.0, tr.width()), height()));
        p.setPen(current_text_color());
        p.setFont(font());
        // Centred in the text room; lines wider than it are cut at both inner edges.
        const QRectF wide = tr.width() > 0 ? tr : QRectF(tr.left(), tr.top(), 0, tr.height());
        p.drawText(wide, Qt::AlignCenter | Qt::TextDontClip, t);
        p.restore();
    }
}

void KitButton::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    if (face_) face_->setGeometry(rect());
}

void KitButton::enterEvent(QEnterEvent* e) {
    QPushButton::enterEvent(e);
    update();
}

void KitButton::leaveEvent(QEvent* e) {
    QPushButton::leaveEvent(e);
    update();
}

void KitButton::focusInEvent(QFocusEvent* e) {
    const Qt::FocusReason r = e->reason();
    // Focus shows after Tab, a mouse press or a shortcut, but not after other reasons, such as a
    // plain setFocus() in code or the window becoming active again.
    focus_visible_ = r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason ||
                     r == Qt::ShortcutFocusReason;
    QPushButton::focusInEvent(e);
    ShadowCaster::refresh(this);
    update();
}

void KitButton::focusOutEvent(QFocusEvent* e) {
    focus_visible_ = false;
    QPushButton::focusOutEvent(e);
    ShadowCaster::refresh(this);
    update();
}

bool KitButton::event(QEvent* e) {
    // The base class deletes the button on DeferredDelete: touch nothing afterwards.
    if (e->type() == QEvent::DeferredDelete) return QPushButton::event(e);
    // Enabling, pressing and hovering change through different events, so the state is compared
    // after each event instead of in separate handlers. The shadow is refreshed only on a real
    // change.
    const bool r = QPushButton::event(e);
    const State now = current_state();
    if (now != last_state_) {
        last_state_ = now;
        ShadowCaster::refresh(this);
        update();
    }
    return r;
}

namespace {

// Everything that tells the kinds of button apart, by ButtonKind.
struct KindLook {
    const char* fill;
    const char* border;
    int border_width;
    float shadow_alpha;
    int shadow_size;
    const char* text;
};

// Indexed by the value of ButtonKind, so the rows must stay in the order of its enumerators; a new
// kind needs its row at the same position.
constexpr KindLook BUTTON_KINDS[] = {
    /* Primary */ {
        .fill = "#054c30", .border = "#27e293", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#ffffff"},
    /* Secondary */ {.fill = "#080e0d", .border = "#707a74", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#eef1ef"},
    /* Danger */ {.fill = "#381010", .border = "#d05a50", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#f7e2de"},
    /* Gold */ {.fill = "#181104", .border = "#f5cc66", .border_width = 3, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#fff0ba"},
    /* Zirk */ {.fill = "#020302", .border = "#f6ca63", .border_width = 3, .shadow_alpha = 0.7f, .shadow_size = 14, .text = "#f8d891"},
    /* Next */ {.fill = "#04192a", .border = "#43aaf0", .border_width = 3, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#b4e5ff"},
    /* Kolhoz */ {.fill = "#053723", .border = "#28db90", .border_width = 2, .shadow_alpha = 0.64f, .shadow_size = 13, .text = "#f2fff8"},
};

// The colours of an accent on a card and on a panel, by Accent.
struct AccentLook {
    const char* card_border;
    const char* card_fill;
    const char* panel_border;
};

// Rows follow the order of Accent. Red has the same card colours as Gold and differs only in its
// panel border.
constexpr AccentLook ACCENTS[] = {
    /* Gold */ {.card_border = "#efc55d", .card_fill = "#0b0f0b", .panel_border = "#7c6128"},
    /* Green */ {.card_border = "#1ebd78", .card_fill = "#061b13", .panel_border = "#1d6f4b"},
    /* Muted */ {.card_border = "#43524b", .card_fill = "#09100d", .panel_border = "#344139"},
    /* Red */ {.card_border = "#efc55d", .card_fill = "#0b0f0b", .panel_border = "#6a302d"},
};

// The index is not checked: the value must be an enumerator that has a row in the table.
const KindLook& look_of(ButtonKind kind) { return BUTTON_KINDS[static_cast<std::size_t>(kind)]; }
const AccentLook& look_of(Accent accent) { return ACCENTS[static_cast<std::size_t>(accent)]; }

}  // namespace

BoxStyle button_normal_style(Viewport vp, ButtonKind kind) {
    const KindLook& look = look_of(kind);
    BoxStyle s;
    s.set_corner_radius_all(19).set_border_width_all(look.border_width);
    s.set_shadow(QColor::fromRgbF(0, 0, 0, look.shadow_alpha), look.shadow_size, QPointF(0, 4));
    // Tested before phone_layout(), so a viewport for which both hold gets the tighter margins.
    if (landscape_compact(vp))
        s.set_margins(7, 5);
    else if (phone_layout(vp))
        s.set_margins(8, 7);
    else
        s.set_margins(10, 9);
    s.fill = hex(look.fill);
    s.border_color = hex(look.border);
    return s;
}

QColor button_text_color(ButtonKind kind) { return hex(look_of(kind).text); }

// Margins and border width stay as in the normal style, so hovering does not move the content. The
// shadow grows by one, from 13 to 14 for most kinds.
BoxStyle hovered_style(const BoxStyle& n) {
    BoxStyle s = n;
    s.fill = lightened(n.fill, 0.13);
    s.border_color = lightened(n.border_color, 0.13);
    s.shadow_size = n.shadow_size + 1;
    return s;
}

// The shadow shrinks to 2 and moves closer, from 4 below to 1, so the button seems to sink under
// the finger.
BoxStyle pressed_style(const BoxStyle& n) {
    BoxStyle s = n;
    s.fill = darkened(n.fill, 0.05);
    s.border_color = lightened(n.border_color, 0.06);
    s.shadow_size = 2;
    s.shadow_offset = QPointF(0, 1);
    return s;
}

BoxStyle disabled_style(const BoxStyle& n) {
    BoxStyle s = n;
    // A fill left unset (transparent) sinks the frame toward the dark ground instead.
    const QColor ground = n.fill.alpha() > 0 ? QColor(n.fill.red(), n.fill.green(), n.fill.blue()) : QColor(0, 0, 0);
    s.border_color = toward(n.border_color, ground, DISABLED_FRAME_SINK);
    // A style without a shadow keeps size 0 and its offset; a larger shadow comes down to 2.
    s.shadow_size = std::min(n.shadow_size, 2);
    if (n.shadow_size > 0) s.shadow_offset = QPointF(0, 1);
    return s;
}

QColor disabled_text_color(const QColor& text, const QColor& fill) {
    const QColor ground = fill.alpha() > 0 ? QColor(fill.red(), fill.green(), fill.blue()) : QColor(0, 0, 0);
    // Sinks the text by 0.55 of the way: white on a black fill ends near 115 of 255, still lighter
    // than the frame, which sinks by 0.62.
    return toward(text, ground, DISABLED_TEXT_SINK);
}

BoxStyle focused_style(const BoxStyle& hovered) {
    BoxStyle s = hovered;
    s.set_border_width_all(3);
    return s;
}

// Sets four states and leaves Disabled to follow_normal(), which derives it unless the button was
// given its own. The focus style builds on the hover style, so it has the same lighter fill and
// border with a width of 3.
void apply_button_kind(Viewport vp, KitButton* b, ButtonKind kind) {
    if (!b) return;
    const BoxStyle n = button_normal_style(vp, kind);
    const BoxStyle h = hovered_style(n);
    b->set_state_style(KitButton::Normal, n);
    b->set_state_style(KitButton::Hover, h);
    b->set_state_style(KitButton::Pressed, pressed_style(n));
    b->set_state_style(KitButton::Focus, focused_style(h));
    b->set_text_color(button_text_color(kind));
    b->set_kind(kind);
}

KitButton* button(Viewport vp, const QString& text, ButtonKind kind, int height,
                  std::function<void()> click_sound) {
    auto* b = new KitButton(text);
    // An empty function connects nothing. Qt calls slots in the order they were connected, so the
    // sound comes before whatever the caller connects to the returned button.
    if (click_sound) QObject::connect(b, &QPushButton::clicked, b, [f = std::move(click_sound)] { f(); });
    apply_button_kind(vp, b, kind);
    b->setMinimumSize(0, rh(vp, height));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    b->set_font_px(rf(vp, 17));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

void set_btn_icon(KitButton* b, const QString& resource_path) {
    if (!b) return;
    QPixmap pm(asset_resource(resource_path));
    // Tries the path as a resource first and then as given, for instance a file on disk. If
    // neither loads, the null pixmap clears the button's icon.
    if (pm.isNull()) pm = QPixmap(resource_path);
    b->set_icon_pixmap(pm);
}

void set_btn_icon(QPushButton* b, const QString& resource_path) {
    // A KitButton held through a QPushButton pointer must take the other overload: it paints its
    // own icon and ignores the one setIcon() stores. The cast gives null for a null button, which
    // the check below then catches.
    if (auto* kb = qobject_cast<KitButton*>(b)) {
        set_btn_icon(kb, resource_path);
        return;
    }
    if (!b) return;
    QPixmap pm(asset_resource(resource_path));
    if (pm.isNull()) pm = QPixmap(resource_path);
    b->setIcon(QIcon(pm));
}

// ---- Card -------------------------------------------------------------------------------

namespace {
const BoxStyle& card_shadow_style(const QWidget* w) { return static_cast<const Card*>(w)->card_style(); }
}  // namespace

Card::Card(QWidget* parent) : MarginBox(parent) {
    ShadowCaster::mark_self_painting_host(this);
    // Attached last, with style_ already constructed, because card_shadow_style() hands out a
    // reference to it.
    ShadowCaster::attach(this, &card_shadow_style);
}

Card::~Card() { ShadowCaster::detach(this); }

void Card::set_card_style(const BoxStyle& s) {
    style_ = s;
    const QMarginsF m = drawn_margins(s);
    // Passed to the base box so the children are laid out inside the same margins the style
    // describes.
    set_margins(m.left(), m.top(), m.right(), m.bottom());
    ShadowCaster::refresh(this);
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_box(p, QRectF(rect()), style_);
    // Comes after the card's own box, which would cover it, and still lies under the children,
    // since Qt paints those after their parent.
    ShadowCaster::paint_hosted(this, p);
}

BoxStyle card_style(Viewport vp, Accent accent, bool dense) {
    BoxStyle s;
    s.set_corner_radius_all(16).set_border_width_all(2);
    s.set_shadow(QColor::fromRgbF(0, 0, 0, 0.6f), 9, QPointF(0, 3));
    // Dense wins over every kind of viewport, so a dense card has the same margins everywhere.
    if (dense)
        s.set_margins(5, 3);
    else if (landscape_compact(vp))
        s.set_margins(7, 5);
    else if (phone_layout(vp))
        s.set_margins(10, 8);
    else
        s.set_margins(12, 9);
    s.border_color = hex(look_of(accent).card_border);
    s.fill = hex(look_of(accent).card_fill);
    return s;
}

Card* premium_card(Viewport vp, Accent accent, int min_h, bool dense) {
    auto* c = new Card;
    c->set_card_style(card_style(vp, accent, dense));
    // A min_h of 0 or less leaves the height to the content.
    if (min_h > 0) c->setMinimumHeight(min_h);
    return c;
}

// ---- Panel ------------------------------------------------------------------------------

BoxStyle panel_style(Viewport vp, Accent accent, bool dense) {
    BoxStyle s;
    // All panels share this fill; the accent changes only the border.
    s.fill = hex("#0c1712");
    s.set_corner_radius_all(16).set_border_width_all(2);
    s.set_shadow(QColor::fromRgbF(0, 0, 0, 0.38f), 5, QPointF(0, 2));
    if (dense)
        s.set_margins(5, 2);
    else if (is_landscape(vp))
        s.set_margins(6, 2);
    else if (phone_layout(vp))
        s.set_margins(8, 7);
    else
        s.set_margins(12, 10);
    s.border_color = hex(look_of(accent).panel_border);
    return s;
}

PanelVBox* panel(Viewport vp, Accent accent, bool dense) {
    auto* p = new PanelVBox;
    p->set_separation(6);
    p->set_panel_style(panel_style(vp, accent, dense));
    return p;
}

// ---- Divider ----------------------------------------------------------------------------

Divider::Divider(QWidget* parent) : QWidget(parent) {
    line_style.fill = hex("#8f7130");
    line_style.margin[BoxStyle::Top] = 1;
    line_style.margin[BoxStyle::Bottom] = 1;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(4);
}

QSize Divider::minimumSizeHint() const { return QSize(0, 4); }
QSize Divider::sizeHint() const { return minimumSizeHint().expandedTo(minimumSize()); }

void Divider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const double lh = std::max(0.0, line_style.margin_or_zero(BoxStyle::Top)) +
                      std::max(0.0, line_style.margin_or_zero(BoxStyle::Bottom));
    // Centres the line in whatever height the widget gets: at the minimum height of 4 it runs from
    // 1 to 3.
    paint_box(p, QRectF(0, (height() - lh) / 2, width(), lh), line_style);
}

Divider* premium_divider() { return new Divider; }

// ---- Text field -------------------------------------------------------------------------

namespace {
const char* const kInputFrameName = "zirk_input_frame";

// Paints the frame of a styled field behind the field's own drawing.
class InputFrame : public QObject {
public:
    // The field is the parent, so the frame lives exactly as long as the field it paints for.
    explicit InputFrame(QLineEdit* e) : QObject(e), edit(e) {
        setObjectName(QLatin1String(kInputFrameName));
        e->installEventFilter(this);
    }
    QLineEdit* edit;
    BoxStyle normal;
    BoxStyle focused;
    const BoxStyle& current() const { return edit->hasFocus() ? focused : normal; }

    bool eventFilter(QObject* o, QEvent* ev) override {
        if (o == edit && ev->type() == QEvent::Paint) {
            // Runs before the field handles its paint event, so the text lands on top of the box.
            // The painter closes with this block, before QLineEdit opens its own.
            QPainter p(edit);
            paint_box(p, QRectF(edit->rect()), current());
        } else if (o == edit && (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut)) {
            edit->update();
        }
        // False in every case: the field must still paint itself and handle its focus changes.
        return false;
    }
};

InputFrame* frame_of(const QLineEdit* e) {
    // InputFrame has no Q_OBJECT macro, so findChild() cannot tell it from other QObject children
    // by type; the object name is what identifies it.
    return e ? e->findChild<InputFrame*>(QLatin1String(kInputFrameName), Qt::FindDirectChildrenOnly) : nullptr;
}
}  // namespace

KitLineEdit::KitLineEdit(QWidget* parent) : QLineEdit(parent) {}

QSize KitLineEdit::minimumSizeHint() const {
    const InputFrame* f = frame_of(this);
    if (!f) return QLineEdit::minimumSizeHint();
    // Measured from the normal style alone, so a focused style with other margins does not resize
    // the field.
    const QMarginsF m = drawn_margins(f->normal);
    const int h = int(std::ceil(QFontMetricsF(font()).height() + m.top() + m.bottom()));
    return QSize(int(std::ceil(m.left() + m.right())) + 8, h);
}

QSize KitLineEdit::sizeHint() const { return minimumSizeHint().expandedTo(minimumSize()); }

void KitLineEdit::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // Emitted after the base class is done, so receivers find the field already focused.
    emit focus_gained();
}

void KitLineEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    emit focus_lost();
}

void set_input_styles(QLineEdit* field, const BoxStyle& normal, const BoxStyle& focused) {
    if (!field) return;
    InputFrame* f = frame_of(field);
    // A second call reuses the frame and only replaces its styles; another filter would paint the
    // box twice.
    if (!f) f = new InputFrame(field);
    f->normal = normal;
    f->focused = focused;
    field->setFrame(false);
    // QLineEdit keeps 2 px of its own at each side of the text.
    const QMarginsF m = drawn_margins(normal);
    // A style margin of 12 becomes a text margin of 10. Above and below stay 0, because QLineEdit
    // centres its line vertically.
    field->setTextMargins(std::max(0, int(std::lround(m.left())) - 2), 0,
                          std::max(0, int(std::lround(m.right())) - 2), 0);
    field->updateGeometry();
    field->update();
}

// Points into the field's frame: null for a field without kit styles, and not to be kept beyond
// the life of the field.
const BoxStyle* input_current_style(const QLineEdit* field) {
    const InputFrame* f = frame_of(field);
    return f ? &f->current() : nullptr;
}

const BoxStyle* input_style(const QLineEdit* field, bool focused) {
    const InputFrame* f = frame_of(field);
    if (!f) return nullptr;
    return focused ? &f->focused : &f->normal;
}

BoxStyle input_normal_style() {
    BoxStyle s;
    s.fill = hex("#0b1511");
    s.border_color = hex("#30483d");
    s.set_border_width_all(1).set_corner_radius_all(10).set_margins(12, 9);
    return s;
}

BoxStyle input_focused_style() {
    // Copies the normal style, so the margins are equal and the text does not move when the border
    // grows from 1 to 2.
    BoxStyle s = input_normal_style();
    s.border_color = GOLD;
    s.set_border_width_all(2);
    return s;
}

void style_input(Viewport vp, QLineEdit* field) {
    if (!field) return;
    set_font_px(field, rf(vp, 17));
    QPalette pal = field->palette();
    pal.setColor(QPalette::Text, TEXT);
    pal.setColor(QPalette::PlaceholderText, hex("#77827b"));
    // The background must be transparent, or the field's own drawing would cover the box
    // InputFrame painted just before.
    pal.setColor(QPalette::Base, QColor(0, 0, 0, 0));
    pal.setColor(QPalette::Window, QColor(0, 0, 0, 0));
    pal.setColor(QPalette::Highlight, hex("#2c6a4c"));
    pal.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    field->setPalette(pal);
    field->setAutoFillBackground(false);
    set_input_styles(field, input_normal_style(), input_focused_style());
}

KitLineEdit* line_edit(Viewport vp, const QString& text, const QString& placeholder) {
    auto* e = new KitLineEdit;
    e->setText(text);
    e->setPlaceholderText(placeholder);
    style_input(vp, e);
    return e;
}

// ---- Scroll bar -------------------------------------------------------------------------

namespace {

// Geometry of a kit scroll bar: no arrow buttons, the groove is the whole bar.
class KitScrollStyle : public QProxyStyle {
public:
    static KitScrollStyle* instance() {
        // One style serves all kit bars, because setStyle() does not take ownership. It is deleted
        // with the application; the QPointer then turns null, so a later application gets a new
        // one.
        static QPointer<KitScrollStyle> s;
        if (!s) {
            s = new KitScrollStyle;
            s->setParent(qApp);
        }
        return s;
    }

    // The thumb's length is to the bar as one page is to the whole content. The painting and the
    // mouse handling both use this rectangle, so the thumb is grabbed where it is seen.
    static QRect slider_rect(const QStyleOptionSlider* o) {
        const bool vertical = o->orientation == Qt::Vertical;
        const QRect r = o->rect;
        const int len = vertical ? r.height() : r.width();
        const int thick = vertical ? r.width() : r.height();
        // Widened before subtracting, as the distance between two ints can exceed an int. With
        // nothing to scroll the range is 0 and the thumb fills the bar.
        const qint64 range = qint64(o->maximum) - o->minimum;
        int slen = len;
        if (range > 0) {
            // A bar of 200 with range 300 and page 100 gives 200 * 100 / 400 = 50.
            slen = int(qint64(len) * o->pageStep / std::max<qint64>(1, range + o->pageStep));
            // Keeps the thumb large enough to grab: at least twice the thickness or 24, so 24 for
            // a bar of 11 and 28 for one of 14. The inner min keeps that lower bound from
            // exceeding the bar's length, which std::clamp does not allow.
            slen = std::clamp(slen, std::min(len, std::max(2 * thick, 24)), len);
        }
        // The thumb travels only the length it does not cover: with a bar of 200 and a thumb of
        // 50, position 150 of 0 to 300 lies at 75.
        const int pos = QStyle::sliderPositionFromValue(o->minimum, o->maximum, o->sliderPosition, len - slen,
                                                        o->upsideDown);
        return vertical ? QRect(r.x(), r.y() + pos, r.width(), slen) : QRect(r.x() + pos, r.y(), slen, r.height());
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* w) const override {
        if (cc == CC_ScrollBar) {
            if (const auto* o = qstyleoption_cast<const QStyleOptionSlider*>(opt)) {
                const QRect s = slider_rect(o);
                const bool vertical = o->orientation == Qt::Vertical;
                const QRect r = o->rect;
                switch (sc) {
                    case SC_ScrollBarGroove: return r;
                    case SC_ScrollBarSlider: return s;
                    case SC_ScrollBarSubPage:
                        return vertical ? QRect(r.x(), r.y(), r.width(), s.top() - r.top())
                                        : QRect(r.x(), r.y(), s.left() - r.left(), r.height());
                    case SC_ScrollBarAddPage:
                        // QRect's bottom() is the last row inside, hence the + 1. A thumb at 75
                        // with height 50 ends at 124, so in a bar of 200 this part starts at 125
                        // and is 75 high.
                        return vertical ? QRect(r.x(), s.bottom() + 1, r.width(), r.bottom() - s.bottom())
                                        : QRect(s.right() + 1, r.y(), r.right() - s.right(), r.height());
                    // The arrow buttons and other parts get an empty rectangle, so they take no
                    // room and cannot be hit.
                    default: return QRect();
                }
            }
        }
        return QProxyStyle::subControlRect(cc, opt, sc, w);
    }

    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, const QPoint& pt,
                                     const QWidget* w) const override {
        if (cc == CC_ScrollBar) {
            // The thumb is tested first, then the stretches before and after it, where a press
            // scrolls by a page.
            for (SubControl sc : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
                if (subControlRect(cc, opt, sc, w).contains(pt)) return sc;
            return SC_None;
        }
        return QProxyStyle::hitTestComplexControl(cc, opt, pt, w);
    }
};

}  // namespace

KitScrollBar::KitScrollBar(Qt::Orientation o, int thickness, QWidget* parent)
    : QScrollBar(o, parent), thickness_(thickness) {
    setStyle(KitScrollStyle::instance());
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, true);
    track.fill = rgba_f(0.08, 0.11, 0.1, 0.72);
    track.set_corner_radius_all(6);
    thumb.fill = rgba_f(0.66, 0.55, 0.29, 0.9);
    thumb.set_corner_radius_all(6);
    thumb.margin[BoxStyle::Left] = 3;
    thumb.margin[BoxStyle::Right] = 3;
    // Copied once the thumb is complete, so the two differ only in fill; a later change to one
    // does not reach the other.
    thumb_hover = thumb;
    thumb_hover.fill = rgba_f(0.82, 0.69, 0.36, 1.0);
}

QRect KitScrollBar::thumb_rect() const {
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    return KitScrollStyle::slider_rect(&opt);
}

QSize KitScrollBar::sizeHint() const {
    return orientation() == Qt::Vertical ? QSize(thickness_, 48) : QSize(48, thickness_);
}
QSize KitScrollBar::minimumSizeHint() const { return sizeHint(); }

void KitScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_box(p, QRectF(rect()), track);
    const QRect t = thumb_rect();
    // The thumb stays lit during a drag even if the pointer slips off the bar. A paint event
    // carries no pointer position, so the cursor is asked.
    const bool hot = isSliderDown() || (underMouse() && t.contains(mapFromGlobal(QCursor::pos())));
    paint_box(p, QRectF(t), hot ? thumb_hover : thumb);
}

QScrollArea* vertical_scroll_area(const QString& name) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->setAutoFillBackground(false);
    // The viewport is a widget of its own and would otherwise be able to fill over what lies
    // behind the area.
    scroll->viewport()->setAutoFillBackground(false);
    enable_finger_scroll(scroll);
    return scroll;
}

void style_scrollbar(Viewport vp, QScrollArea* scroll) {
    if (!scroll) return;
    auto* bar = new KitScrollBar(Qt::Vertical, device_is_tablet(vp) ? 14 : 11);
    // The scroll area takes ownership of the new bar and deletes the one it replaces, so pointers
    // to the old bar must not be kept.
    scroll->setVerticalScrollBar(bar);
}

// ---- Toggle switch ----------------------------------------------------------------------

KitToggle::KitToggle(bool on, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setChecked(on);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMinimumSize(48, 38);
    // clicked is sent for a user's action and not for setChecked(), so set_on() moves the switch
    // without emitting flipped.
    connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit flipped(checked); });
}

void KitToggle::set_on(bool on) { setChecked(on); }

QSize KitToggle::sizeHint() const { return QSize(56, 38).expandedTo(minimumSize()); }
QSize KitToggle::minimumSizeHint() const { return QSize(48, 38); }

void KitToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool on = isChecked();
    // The track is at most 52 by 28 and centred; the rest of the widget is extra room to hit. At
    // 56 by 38 the track starts at 2, 5.
    const double tw = std::min<double>(width(), 52), th = std::min<double>(height(), 28);
    const QRectF track((width() - tw) / 2, (height() - th) / 2, tw, th);
    BoxStyle ts;
    ts.set_corner_radius_all(int(th / 2)).set_border_width_all(2);
    ts.fill = on ? hex("#0b5a38") : hex("#0b120f");
    ts.border_color = on ? GREEN : hex("#43524b");
    if (underMouse()) ts.border_color = lightened(ts.border_color, 0.13);
    // Tested after the hover and so replaces its border colour.
    if (hasFocus()) ts.border_color = on ? lightened(GREEN, 0.2) : GOLD;
    paint_box(p, track, ts);
    // The knob leaves 4 on each side: a track 28 high gives a diameter of 20. In a widget 56 wide
    // it sits at x = 6 when off and 30 when on.
    const double d = th - 8;
    const double x = on ? track.right() - 4 - d : track.left() + 4;
    BoxStyle ks;
    ks.set_corner_radius_all(int(std::ceil(d / 2)));
    ks.fill = on ? TEXT : MUTED;
    paint_box(p, QRectF(x, track.top() + 4, d, d), ks);
}

KitToggle* toggle(bool on, const QString& accessible_name) {
    auto* t = new KitToggle(on);
    if (!accessible_name.isEmpty()) t->setAccessibleName(accessible_name);
    return t;
}

// ---- Drop-down list ---------------------------------------------------------------------

KitCombo::KitCombo(QWidget* parent) : QComboBox(parent) {
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setCursor(Qt::PointingHandCursor);
    normal = input_normal_style();
    normal.set_margins(12, 6);
    // Copied after the margins are set, so hovering changes the colours but not the room for the
    // text.
    hover = normal;
    hover.border_color = lightened(hex("#30483d"), 0.25);
    hover.fill = lightened(normal.fill, 0.04);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, hex("#0b1511"));
    pal.setColor(QPalette::Window, hex("#0b1511"));
    pal.setColor(QPalette::Text, TEXT);
    pal.setColor(QPalette::WindowText, TEXT);
    pal.setColor(QPalette::ButtonText, TEXT);
    pal.setColor(QPalette::Button, hex("#0b1511"));
    pal.setColor(QPalette::Highlight, hex("#1d6f4b"));
    pal.setColor(QPalette::HighlightedText, QColor(0xff, 0xff, 0xff));
    setPalette(pal);
    // The drop-down list is a separate widget, so it is handed the palette directly.
    view()->setPalette(pal);
    // activated is sent only when the user picks an item, also if it is the one already shown;
    // changes made in code do not emit chosen.
    connect(this, QOverload<int>::of(&QComboBox::activated), this, [this](int i) { emit chosen(i); });
}

void KitCombo::set_items(const QStringList& items) {
    // Clearing and refilling move the current index, which would otherwise be announced as if the
    // selection had changed.
    const QSignalBlocker block(this);
    clear();
    addItems(items);
}

void KitCombo::set_shown_index(int index) {
    const QSignalBlocker block(this);
    setCurrentIndex(index);
    update();
}

// The items are not measured, so a long entry cannot widen the layout; paintEvent() cuts it off
// instead. The extra 24 leaves room for the chevron.
QSize KitCombo::minimumSizeHint() const {
    const QMarginsF m = drawn_margins(normal);
    const int h = int(std::ceil(QFontMetricsF(font()).height() + m.top() + m.bottom()));
    return QSize(int(std::ceil(m.left() + m.right())) + 24, h);
}

QSize KitCombo::sizeHint() const { return minimumSizeHint().expandedTo(minimumSize()); }

void KitCombo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const bool hot = underMouse() || hasFocus();
    BoxStyle s = hot ? hover : normal;
    // Focus goes on top of the hover look: gold, and at least 2 wide without thinning a wider
    // border.
    if (hasFocus()) {
        s.border_color = GOLD;
        s.set_border_width_all(std::max(2, s.border_width[0]));
    }
    paint_box(p, QRectF(rect()), s);
    const QRectF c = QRectF(rect()).marginsRemoved(drawn_margins(normal));
    // Chevron at the right.
    const double aw = 10, ah = 6;
    const QPointF mid(c.right() - aw / 2, c.center().y());
    QPainterPath chevron;
    chevron.moveTo(mid.x() - aw / 2, mid.y() - ah / 2);
    chevron.lineTo(mid.x(), mid.y() + ah / 2);
    chevron.lineTo(mid.x() + aw / 2, mid.y() - ah / 2);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(GOLD, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(chevron);
    // The text ends 8 before the chevron, 18 short of the content's right edge, and the width
    // stops at 0 in a very narrow box. The full height is used so tall letters are not cut at the
    // margins.
    const QRectF tr(c.left(), rect().top(), std::max(0.0, c.width() - aw - 8), height());
    // Set only after the chevron is drawn, which lies outside this rectangle and would be clipped
    // away.
    p.setClipRect(tr);
    p.setPen(text_color);
    p.setFont(font());
    p.drawText(tr, Qt::AlignLeft | Qt::AlignVCenter, currentText());
}

KitCombo* combo(Viewport vp, const QStringList& items, int shown) {
    auto* c = new KitCombo;
    c->set_items(items);
    // Must follow set_items(), which clears the list and with it any index set before.
    c->set_shown_index(shown);
    set_font_px(c, rf(vp, 17));
    c->setMinimumHeight(rh(vp, 40));
    return c;
}

}  // namespace zirk::ui
