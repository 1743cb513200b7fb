#pragma once
// Plain-text kit labels (never rich text), with an optional box behind the text (badges).
#include <optional>

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QString>

#include "ui/box_style.h"
#include "ui/kit.h"
#include "ui/size_classes.h"

class QPainter;
class QStyle;

namespace zirk::ui {

// ---- Label ------------------------------------------------------------------------------

// Plain-text label (never rich text). Optional box painted behind the text (badges).
class KitLabel : public QLabel {
    Q_OBJECT
public:
    explicit KitLabel(const QString& text = {}, QWidget* parent = nullptr);
    void set_color(const QColor& c);
    QColor color() const;
    void set_font_px(int px);
    // Cut the text off at the edge instead of asking for its full width (minimum width 0).
    void set_clip_text(bool clip);
    bool clip_text() const { return clip_; }
    // Whether the label wraps was set for its place, whatever its text (see label()).
    void set_wrap_fixed(bool wrap);
    bool wrap_fixed() const { return wrap_fixed_; }
    // A box painted behind the text (no box by default).
    void set_box_style(const std::optional<BoxStyle>& s);
    const std::optional<BoxStyle>& box_style() const { return box_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;
    // A wrapping plain-text label lays out and draws its text itself (see wrapped_text.h).
    bool draws_wrapped() const;

    // Whole pixels by which the drawn text rises above the font's ascent (the breve of "Й",
    // the dots of "Ё" at small sizes) and sinks below its descent. The label asks for that
    // much more height than a plain line and keeps the strips free when it centres the line,
    // so no mark is cut off at its edge.
    struct InkRoom {
        int above = 0;
        int below = 0;
    };
    InkRoom ink_room() const;

    // Fitting into a fixed space. The label takes whatever width its row gives it (it needs
    // none of its own) and keeps its text on one line at its font while the text fits there.
    // Otherwise the text wraps (at word boundaries, inside a word only where one word alone
    // is wider than the line) and the label grows to at most `max_height`, the space it has;
    // where the wrapped text would be taller than that, its font steps down one pixel at a
    // time, to no less than `min_font_px`, until it fits; only then is it cut off at its end.
    void set_fit_space(int max_height, int min_font_px = 8);
    int fit_max_height() const { return fit_max_h_; }
    struct Fit {
        int font_px = 0;   // the size the text is drawn at
        int lines = 1;     // the lines it shows
        bool cut = false;  // the end of the text does not show
        bool operator==(const Fit&) const = default;
    };
    // How a fitting label lays its text out at `width` (its own width when not given).
    Fit fit(int width = -1) const;
    bool hasHeightForWidth() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The height of the text on one line at the label's own font, ink room included.
    int one_line_height() const;
    bool clip_ = false;
    int fit_max_h_ = 0;  // 0: not fitting
    int fit_min_px_ = 8;
    // fit() for the width, text and font it was last worked out for.
    mutable int fit_width_ = -1;
    mutable QString fit_text_;
    mutable QFont fit_font_;
    mutable Fit fit_;
    // The height of the wrapped text for the inner width, text and font it was last worked
    // out for: a label in a stack of panels is asked for it at one width many times over.
    mutable double wrap_width_ = -1;
    mutable QString wrap_text_;
    mutable QFont wrap_font_;
    mutable int wrap_height_ = 0;
    bool wrap_fixed_ = false;
    std::optional<BoxStyle> box_;
    // ink_room() for the text and font it was last worked out for.
    mutable QString ink_text_;
    mutable QFont ink_font_;
    mutable InkRoom ink_room_;
    mutable bool ink_known_ = false;
};

// The ink room of a one-line text worked out from its characters one by one, for painting a
// text as a kit label would without a label: false for a text with a character that is
// not the font's own or does not stand alone (see labels.cpp).
bool ink_by_character(const QString& text, const QFont& font, int& above, int& below);

// Paints a plain text as a kit label of that text, font and alignment paints it into its
// `contents` (its contents rectangle less its margin): the strips of its ink room kept free
// above and below, a wrapping text broken as wrapped_text.h breaks it, one line as the style
// draws a label's line, in the `role` colour of `palette`. `run_on`: a line wider than
// `contents` runs on past its end, as far as the painter's clip lets it, instead of being cut
// at it. For widgets that paint texts as kit labels would, without a label per text.
void paint_label_text(QPainter& p, const QStyle* style, const QRect& contents, const QString& text, const QFont& font,
                      Qt::Alignment alignment, bool wraps, KitLabel::InkRoom ink, const QPalette& palette,
                      bool enabled, QPalette::ColorRole role, bool run_on = false);

// True when a label text wraps: more than 34 characters (code points) or a line break.
bool label_wraps(const QString& text);

// Makes a label one line, cut off at the end of its space instead of widening its row. While
// its text fits it keeps its alignment; once the text is wider than the label it is aligned
// left, so that it loses its end rather than both ends (as a centred label would).
KitLabel* cut_at_end(KitLabel* label);

// Every builder of the kit takes the widget that owns what it makes first.
KitLabel* label(QWidget* parent, Viewport vp, const QString& text, int font_size = 18, QColor color = TEXT,
                bool center = false);

// A label showing index + 1 in a round badge (font 15, #f4d16f; border GREEN when active,
// GOLD otherwise; minimum 52 x 34, shrinks to its minimum and centres in both directions).
KitLabel* number_badge(QWidget* parent, int index, bool active = false);
// The round box of a number badge, active or not.
BoxStyle number_badge_style(bool active);

}  // namespace zirk::ui
