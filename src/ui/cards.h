#pragma once
// Cards (a margin box painting its style), panels (a panel box with a style) and the divider.
#include <QSize>
#include <QWidget>

#include "ui/box_style.h"
#include "ui/kit.h"
#include "ui/size_classes.h"
#include "ui/panel_vbox.h"

namespace zirk::ui {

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
Card* premium_card(QWidget* parent, Viewport vp, Accent accent = Accent::Gold, int min_h = 0, bool dense = false);

// ---- Panel ------------------------------------------------------------------------------

BoxStyle panel_style(Viewport vp, Accent accent, bool dense);
// A PanelVBox with separation 6 and the panel style of the accent.
PanelVBox* panel(QWidget* parent, Viewport vp, Accent accent = Accent::Green, bool dense = false);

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

Divider* premium_divider(QWidget* parent);

}  // namespace zirk::ui
