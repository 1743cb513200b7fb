// The kit's tooltips: a small dark card with a gold border and light text, shown in place of
// the platform's own box (which is pale yellow on most desktops and clashes with the dark look).
//
// install_kit_tooltips() puts one filter on the application. It answers every tooltip request
// of a widget that has a tooltip text with the kit's card, and hides the card the way the
// platform hides its own: when the pointer leaves the widget, on any press, key or wheel, when
// the widget hides or goes away, and after a while.
#pragma once

#include "ui/box_style.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace zirk::ui {

// The card: a frameless tooltip window that paints its box and its text.
class KitToolTip : public QWidget {
    Q_OBJECT
public:
    static constexpr int FONT_PX = 11;
    // The widest a card gets before its text wraps at word boundaries.
    static constexpr int MAX_TEXT_W = 300;

    KitToolTip();
    void set_text(const QString& text);
    QString text() const { return text_; }
    // Fill #0b0f0b, border GOLD 1 wide, corner radius 8, margins 8 at the sides and 5 above and below.
    static BoxStyle box_style();
    QColor text_color() const { return TEXT; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRect text_rect_for(int width) const;
    QString text_;
};

class KitToolTips : public QObject {
    Q_OBJECT
public:
    // The card on show, or null when none is.
    KitToolTip* shown() const;
    // Shows `text` for `owner` near the global point (placed as the platform places its
    // tooltips: below and right of the pointer, kept on the screen). An empty text hides.
    void show_text(const QPoint& global_pos, const QString& text, QWidget* owner);
    void hide_text();

    // Milliseconds a card stays up by itself: 10 s plus 40 ms a character, as the platform's.
    static int show_ms(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend KitToolTips* install_kit_tooltips();
    KitToolTips();
    QPointer<KitToolTip> card_;
    QPointer<QWidget> owner_;
    QTimer hide_timer_;
};

// Installs the kit's tooltips on the running QApplication (once; later calls return the same
// filter). Needs a QApplication.
KitToolTips* install_kit_tooltips();
// The installed filter, or null before install_kit_tooltips().
KitToolTips* kit_tooltips();

}  // namespace zirk::ui
