#pragma once
// Kit buttons: the kinds, their state looks and the builders, and the toggle switch.
#include <functional>

#include <QAbstractButton>
#include <QColor>
#include <QEnterEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRectF>
#include <QString>

#include "ui/box_style.h"
#include "ui/kit.h"
#include "ui/size_classes.h"

namespace zirk::ui {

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
KitButton* button(QWidget* parent, Viewport vp, const QString& text, ButtonKind kind = ButtonKind::Primary, int height = 58,
                  std::function<void()> click_sound = {});

// Loads the image at the asset path (e.g. "assets/ui/icon_plus.png") as the button's icon.
// A path that does not load leaves the button without an icon.
void set_btn_icon(KitButton* b, const QString& resource_path);
// For callers holding a QPushButton: does the above when it is a KitButton, else sets a QIcon.
void set_btn_icon(QPushButton* b, const QString& resource_path);
// Decodes the buttons' icons (the "icon_*" and "ball_*" images of the assets) into the
// process's picture cache, where set_btn_icon finds them: the first view that shows them
// then draws them without decoding. Done a moment after the first frame.
void prepare_button_icons();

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

KitToggle* toggle(QWidget* parent, bool on, const QString& accessible_name = {});

}  // namespace zirk::ui
