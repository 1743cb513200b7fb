// The kit's shadows made ahead.
#include "ui/shadow_warmup.h"

#include <initializer_list>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "ui/box_painter.h"
#include "ui/box_style.h"
#include "ui/buttons.h"
#include "ui/cards.h"
#include "ui/fields.h"
#include "ui/kit.h"
#include "ui/labels.h"

namespace zirk::ui {

void prepare_box_shadows(Viewport vp, qreal dpr) {
    std::vector<BoxStyle> looks;
    for (const ButtonKind kind : {ButtonKind::Primary, ButtonKind::Secondary, ButtonKind::Danger, ButtonKind::Gold,
                                  ButtonKind::Zirk, ButtonKind::Next, ButtonKind::Kolhoz}) {
        const BoxStyle normal = button_normal_style(vp, kind);
        const BoxStyle hovered = hovered_style(normal);
        looks.insert(looks.end(), {normal, hovered, pressed_style(normal), focused_style(hovered), disabled_style(normal)});
    }
    for (const Accent accent : {Accent::Gold, Accent::Green, Accent::Muted, Accent::Red}) {
        for (const bool dense : {false, true}) looks.insert(looks.end(), {card_style(vp, accent, dense), panel_style(vp, accent, dense)});
    }
    looks.insert(looks.end(), {input_normal_style(), input_focused_style(), number_badge_style(false), number_badge_style(true)});
    // Drawn where nothing shows: what is kept is the shadow's picture, not the drawing.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(dpr);
    QPainter painter(&scratch);
    // A box this large is drawn from the stretchable picture of its shadow.
    const QRectF box(0, 0, 120, 120);
    for (const BoxStyle& look : looks) paint_box_shadow(painter, box, look);
}

}  // namespace zirk::ui
