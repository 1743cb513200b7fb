// The kit's widgets and their builders. Builders take the window's Viewport first, return a new
// parentless widget (callers add it to a layout or container) and leave it open to changes.
// Kit widgets paint themselves with box_painter; none uses style sheets.
//
// Sizing: kit widgets report sizeHint() == their combined minimum size, so in Qt box layouts
// they get their minimum unless they expand (the same rule as PanelVBox / MarginBox).
#pragma once

#include "ui/box_style.h"
#include "ui/panel_vbox.h"
#include "ui/size_classes.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QAbstractButton>
#include <QEnterEvent>
#include <functional>

class QScrollArea;

namespace zirk::ui {

// Sets the widget's font size in logical pixels (keeps the rest of its font).
void set_font_px(QWidget* w, int px);
// ":/assets/..." for an asset path such as "assets/ui/icon_plus.png" (":/..." paths kept).
QString asset_resource(const QString& path);

// The looks of a kit button, and the accents of cards and panels (their colours are one
// table in widgets.cpp).
enum class ButtonKind {
    Primary,
    Secondary,
    Danger,
    Gold,
    Zirk,
    Next,
    Kolhoz
};
enum class Accent {
    Gold,
    Green,
    Muted,
    Red
};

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

// True when a label text wraps: more than 34 characters (code points) or a line break.
bool label_wraps(const QString& text);

// Makes a label one line, cut off at the end of its space instead of widening its row. While
// its text fits it keeps its alignment; once the text is wider than the label it is aligned
// left, so that it loses its end rather than both ends (as a centred label would).
KitLabel* cut_at_end(KitLabel* label);

KitLabel* label(Viewport vp, const QString& text, int font_size = 18, QColor color = TEXT,
                bool center = false);

// A label showing index + 1 in a round badge (font 15, #f4d16f; border GREEN when active,
// GOLD otherwise; minimum 52 x 34, shrinks to its minimum and centres in both directions).
KitLabel* number_badge(int index, bool active = false);
// The round box of a number badge, active or not.
BoxStyle number_badge_style(bool active);

// ---- Button -----------------------------------------------------------------------------

class KitButton : public QPushButton {
    Q_OBJECT
public:
    enum State {
        Normal = 0,
        Hover = 1,
        Pressed = 2,
        Focus = 3,
        Disabled = 4
    };

    explicit KitButton(const QString& text = {}, QWidget* parent = nullptr);
    ~KitButton() override;

    // The style of a state. Setting one does not change the others, except that the disabled
    // style follows the normal one (disabled_style() of it) until one is set for it. The
    // focused style is drawn over the style of the current state while the button holds the
    // focus.
    void set_state_style(State s, const BoxStyle& style);
    const BoxStyle& state_style(State s) const { return styles_[s]; }
    // The style drawn right now (disabled > pressed > hovered > normal; focused when focused).
    // A disabled button shows neither hover, press nor focus.
    const BoxStyle& current_style() const;
    // The focused look shows while the button holds a focus the user gave it (a press, Tab,
    // a shortcut), not the focus the toolkit hands to the first control when a window activates.
    bool shows_focus() const;
    State current_state() const;

    // Text colours per state (the focused state keeps the colour of the state below it unless
    // one is set for it; the disabled one follows the normal colour and fill, as
    // disabled_text_color() makes it, until one is set for it).
    void set_text_color(State s, const QColor& c);
    QColor text_color(State s) const;
    // Normal and pressed c, hovered c lightened by 0.04.
    void set_text_color(const QColor& c);
    QColor current_text_color() const;

    void set_font_px(int px);

    // Icon at the left of the content area, drawn at its own size, scaled down (proportions
    // kept) when wider than the icon width limit. Text is centred in the room right of it.
    void set_icon_pixmap(const QPixmap& pm);
    const QPixmap& icon_pixmap() const { return icon_; }
    void set_icon_max_width(int w);
    int icon_max_width() const { return icon_max_w_; }
    void set_icon_gap(int g);
    int icon_gap() const { return icon_gap_; }

    // Text cut off at the inner edges (default on; minimum width stays 0 either way).
    void set_clip_text(bool clip);

    // A widget laid over the whole button face; it and everything in it let presses through.
    // The button owns it. Replaces an earlier face.
    void set_face(QWidget* face);
    QWidget* face() const { return face_; }

    ButtonKind kind() const { return kind_; }
    void set_kind(ButtonKind k) { kind_ = k; }

    // The rect the content (icon, text) is drawn in: the widget inset by the current style's
    // inner margins.
    QRectF content_rect() const;
    // Where the icon and the text go (for tests).
    QRectF icon_rect() const;
    QRectF text_rect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
    bool event(QEvent*) override;

private:
    // The disabled style and text colour from the normal ones, unless set of their own.
    void follow_normal();

    BoxStyle styles_[5];
    QColor text_colors_[5];
    bool focus_color_set_ = false;
    bool disabled_style_set_ = false;
    bool disabled_color_set_ = false;
    bool focus_visible_ = false;
    QPixmap icon_;
    int icon_max_w_ = 28;
    int icon_gap_ = 8;
    bool clip_ = true;
    QWidget* face_ = nullptr;
    ButtonKind kind_ = ButtonKind::Primary;
    State last_state_ = Normal;
};

// The normal style of a kind in this window.
BoxStyle button_normal_style(Viewport vp, ButtonKind kind);
QColor button_text_color(ButtonKind kind);
// Derived state styles.
BoxStyle hovered_style(const BoxStyle& n);
BoxStyle pressed_style(const BoxStyle& n);
BoxStyle focused_style(const BoxStyle& hovered);
// The calm look of a button that takes no press now: the frame sunk toward the fill, the
// shadow flat, the fill kept, so that it reads as the same button, only not now.
BoxStyle disabled_style(const BoxStyle& n);
// The text colour of such a button: the normal colour sunk toward the fill.
QColor disabled_text_color(const QColor& text, const QColor& fill);
// Sets all four state styles and the text colours of a kind on the button.
void apply_button_kind(Viewport vp, KitButton* b, ButtonKind kind);

// A button: minimum height rh(height), minimum width 0, fill + expand horizontally, font rf(17).
// When click_sound is set, it is connected to clicked() before anything the caller connects.
KitButton* button(Viewport vp, const QString& text, ButtonKind kind = ButtonKind::Primary, int height = 58,
                  std::function<void()> click_sound = {});

// Loads the image at the asset path (e.g. "assets/ui/icon_plus.png") as the button's icon.
// A path that does not load leaves the button without an icon.
void set_btn_icon(KitButton* b, const QString& resource_path);
// For callers holding a QPushButton: does the above when it is a KitButton, else sets a QIcon.
void set_btn_icon(QPushButton* b, const QString& resource_path);

// ---- Card -------------------------------------------------------------------------------

// A margin box that paints its style; every child fills the area inside the style's margins.
// Add content with add() (or by making widgets its children); for a column put one QWidget with
// its own QVBoxLayout in it. Do not set another QLayout on a card: it has its own.
class Card : public MarginBox {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);
    ~Card() override;
    void set_card_style(const BoxStyle& s);  // also sets the margins from the style
    const BoxStyle& card_style() const { return style_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    BoxStyle style_;
};

BoxStyle card_style(Viewport vp, Accent accent, bool dense);
// min_h > 0 sets the card's minimum height (unscaled).
Card* premium_card(Viewport vp, Accent accent = Accent::Gold, int min_h = 0, bool dense = false);

// ---- Panel ------------------------------------------------------------------------------

BoxStyle panel_style(Viewport vp, Accent accent, bool dense);
// A PanelVBox with separation 6 and the panel style of the accent.
PanelVBox* panel(Viewport vp, Accent accent = Accent::Green, bool dense = false);

// ---- Divider ----------------------------------------------------------------------------

// A horizontal separator 4 high with a 2-high #8f7130 line across its full width, centred.
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
    BoxStyle line_style;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

Divider* premium_divider();

// ---- Text field -------------------------------------------------------------------------

// Any QLineEdit can be styled by style_input(): the frame is painted behind the field's own
// text drawing (normal style, or focused style while the field holds the focus). KitLineEdit is
// a QLineEdit that also reports focus changes.
class KitLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit KitLineEdit(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void focus_gained();
    void focus_lost();

protected:
    void focusInEvent(QFocusEvent*) override;
    void focusOutEvent(QFocusEvent*) override;
};

// Frame styles of a field (replaces earlier ones; the text inset follows the normal style's
// margins and border).
void set_input_styles(QLineEdit* field, const BoxStyle& normal, const BoxStyle& focused);
// The frame style drawn right now, or null when the field was never styled.
const BoxStyle* input_current_style(const QLineEdit* field);
const BoxStyle* input_style(const QLineEdit* field, bool focused);
BoxStyle input_normal_style();
BoxStyle input_focused_style();

// Font rf(17), text TEXT, placeholder #77827b, normal and focused styles; no Qt frame.
void style_input(Viewport vp, QLineEdit* field);
// Convenience: a new styled KitLineEdit.
KitLineEdit* line_edit(Viewport vp, const QString& text = {}, const QString& placeholder = {});

// ---- Scroll bar -------------------------------------------------------------------------

class KitScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit KitScrollBar(Qt::Orientation o, int thickness, QWidget* parent = nullptr);
    BoxStyle track;
    BoxStyle thumb;
    BoxStyle thumb_hover;
    int thickness() const { return thickness_; }
    QRect thumb_rect() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int thickness_;
};

// A frameless scroll area that scrolls only up and down, sizes its content to its own width
// and fills nothing of its own, so that what lies behind it shows through; a finger drags it
// (finger_scroll.h).
QScrollArea* vertical_scroll_area(const QString& name);

// Replaces the scroll area's vertical bar by a kit bar (14 wide on a tablet, otherwise 11).
void style_scrollbar(Viewport vp, QScrollArea* scroll);

// ---- Toggle switch ----------------------------------------------------------------------

// A switch without text, at least 48 x 38. flipped(bool) reports each user flip with the new
// state; set_on() changes the state without reporting.
class KitToggle : public QAbstractButton {
    Q_OBJECT
public:
    explicit KitToggle(bool on = false, QWidget* parent = nullptr);
    bool is_on() const { return isChecked(); }
    void set_on(bool on);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void flipped(bool on);

protected:
    void paintEvent(QPaintEvent*) override;
};

KitToggle* toggle(bool on, const QString& accessible_name = {});

// ---- Drop-down list ---------------------------------------------------------------------

// A drop-down list of texts in the kit look. chosen(int) reports a user's choice only;
// set_shown_index() changes what is shown without reporting.
class KitCombo : public QComboBox {
    Q_OBJECT
public:
    explicit KitCombo(QWidget* parent = nullptr);
    void set_items(const QStringList& items);
    void set_shown_index(int index);
    BoxStyle normal;
    BoxStyle hover;
    QColor text_color = TEXT;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void chosen(int index);

protected:
    void paintEvent(QPaintEvent*) override;
};

// Font rf(17); fills and expands horizontally; minimum height rh(40).
KitCombo* combo(Viewport vp, const QStringList& items, int shown = 0);

}  // namespace zirk::ui
