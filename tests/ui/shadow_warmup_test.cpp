// The kit's shadows made ahead: the boxes the views draw find their shadow's picture made,
// and making them again makes nothing more.
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <gtest/gtest.h>

#include "ui/box_painter.h"
#include "ui/buttons.h"
#include "ui/cards.h"
#include "ui/kit.h"
#include "ui/shadow_warmup.h"
#include "ui/size_classes.h"

namespace zirk::ui {
namespace {

TEST(BoxShadowsMadeAhead, TheViewsBoxesFindTheirShadowsMade) {
    const Viewport vp{412, 915};
    clear_shadow_cache();
    prepare_box_shadows(vp, 1.0);
    const int made = shadow_cache_count();
    ASSERT_GT(made, 0);

    QImage image(240, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    // A button of the setup, pressed and not, and a card of the settings, at their own sizes.
    const QRectF button(20, 20, 200, 46), card(20, 20, 200, 150);
    const BoxStyle secondary = button_normal_style(vp, ButtonKind::Secondary);
    paint_box_shadow(painter, button, secondary);
    paint_box_shadow(painter, button, pressed_style(button_normal_style(vp, ButtonKind::Zirk)));
    paint_box_shadow(painter, button, disabled_style(secondary));
    paint_box_shadow(painter, card, card_style(vp, Accent::Gold, false));
    paint_box_shadow(painter, card, panel_style(vp, Accent::Green, true));
    EXPECT_EQ(shadow_cache_count(), made) << "a box drew a shadow not made ahead";

    prepare_box_shadows(vp, 1.0);
    EXPECT_EQ(shadow_cache_count(), made) << "the shadows were made again";
    prepare_box_shadows(vp, 2.0);
    EXPECT_GT(shadow_cache_count(), made) << "a screen of pixel ratio 2 drew from the pictures of ratio 1";
}

}  // namespace
}  // namespace zirk::ui
