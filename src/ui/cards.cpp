// Cards, panels and the divider.
#include "ui/cards.h"

#include "ui/box_painter.h"
#include "ui/kit_detail.h"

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

// The colours of an accent on a card and on a panel, by Accent.
struct AccentLook {
    const char* card_border;
    const char* card_fill;
    const char* panel_border;
};

// Rows are picked by the numeric value of Accent, so their order must follow the enum. Red has the
// same card colours as Gold and differs only in its panel border.
constexpr AccentLook ACCENTS[] = {
    /* Gold */ {.card_border = "#efc55d", .card_fill = "#0b0f0b", .panel_border = "#7c6128"},
    /* Green */ {.card_border = "#1ebd78", .card_fill = "#061b13", .panel_border = "#1d6f4b"},
    /* Muted */ {.card_border = "#43524b", .card_fill = "#09100d", .panel_border = "#344139"},
    /* Red */ {.card_border = "#efc55d", .card_fill = "#0b0f0b", .panel_border = "#6a302d"},
};

// There is no range check: an Accent value without a row here would read past the end of the
// table.
const AccentLook& look_of(Accent accent) { return ACCENTS[static_cast<std::size_t>(accent)]; }

}  // namespace

// ---- Card -------------------------------------------------------------------------------

namespace {
// The cast holds only because Card's constructor is what attaches this function, always with a
// Card. It returns a reference to the card's own style, so a later set_card_style() is seen
// without attaching again.
const BoxStyle& card_shadow_style(const QWidget* w) { return static_cast<const Card*>(w)->card_style(); }
}  // namespace

Card::Card(QWidget* parent) : MarginBox(parent) {
    ShadowCaster::mark_self_painting_host(this);
    ShadowCaster::attach(this, &card_shadow_style);
}

// Detaching happens in the destructor body, while style_ still exists; members are destroyed only
// after it.
Card::~Card() { ShadowCaster::detach(this); }

void Card::set_card_style(const BoxStyle& s) {
    // Stored before the refresh, because card_shadow_style() hands out style_ and would otherwise
    // still give the old look.
    style_ = s;
    const QMarginsF m = drawn_margins(s);
    set_margins(m.left(), m.top(), m.right(), m.bottom());
    ShadowCaster::refresh(this);
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paint_box(p, QRectF(rect()), style_);
    // Comes after the box on the same painter; in the other order the card's fill would cover what
    // is drawn here. Child widgets are painted later, on top of both.
    ShadowCaster::paint_hosted(this, p);
}

BoxStyle card_style(Viewport vp, Accent accent, bool dense) {
    BoxStyle s;
    s.set_corner_radius_all(16).set_border_width_all(2);
    s.set_shadow(QColor::fromRgbF(0, 0, 0, 0.6f), 9, QPointF(0, 3));
    // The first match wins, so dense overrides the window's shape: a dense card on a phone gets 5
    // and 3, not 10 and 8.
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

Card* premium_card(QWidget* parent, Viewport vp, Accent accent, int min_h, bool dense) {
    auto* c = new Card(parent);
    c->set_card_style(card_style(vp, accent, dense));
    if (min_h > 0) c->setMinimumHeight(min_h);
    return c;
}

// ---- Panel ------------------------------------------------------------------------------

BoxStyle panel_style(Viewport vp, Accent accent, bool dense) {
    // The margin choice differs from card_style(): any landscape window counts here, not just a
    // compact one. A landscape window that is not compact gets 6 and 2 on a panel, but a card in
    // it gets 10 and 8 or 12 and 9.
    BoxStyle s;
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

PanelVBox* panel(QWidget* parent, Viewport vp, Accent accent, bool dense) {
    auto* p = new PanelVBox(parent);
    p->set_separation(6);
    p->set_panel_style(panel_style(vp, accent, dense));
    return p;
}

// ---- Divider ----------------------------------------------------------------------------

Divider::Divider(QWidget* parent) : QWidget(parent) {
    line_style.fill = hex("#8f7130");
    // The top and bottom margins serve as the line's thickness, 1 + 1 = 2, as paintEvent() adds
    // them up. The field is public and plain, so whoever changes it later must call update().
    line_style.margin[BoxStyle::Top] = 1;
    line_style.margin[BoxStyle::Bottom] = 1;
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setMinimumHeight(4);
}

QSize Divider::minimumSizeHint() const { return QSize(0, 4); }
// Follows a minimum raised by the caller: after setMinimumHeight(10) the hint is 10 high, and the
// fixed vertical policy keeps a layout to it.
QSize Divider::sizeHint() const { return minimumSizeHint().expandedTo(minimumSize()); }

void Divider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Negative margins count as zero. At height 4 the line is 2 thick and starts at y = (4 - 2) /
    // 2 = 1, leaving 1 px above and below.
    const double lh = std::max(0.0, line_style.margin_or_zero(BoxStyle::Top)) +
                      std::max(0.0, line_style.margin_or_zero(BoxStyle::Bottom));
    paint_box(p, QRectF(0, (height() - lh) / 2, width(), lh), line_style);
}

Divider* premium_divider(QWidget* parent) { return new Divider(parent); }

}  // namespace zirk::ui
