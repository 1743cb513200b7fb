// The padded panel box: its minimum size and layout pass, and the widget that applies them.
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <array>
#include <initializer_list>
#include <string>

namespace zirk::ui {
namespace {

// Checks the padded vertical box at two levels. The first tests build plain SlotChild values with
// child(), pass them with a PanelParams to panel_min_size and panel_layout, and compare the
// resulting sizes and rectangles without creating a widget. The PanelBoxWidget tests then put real
// widgets into a PanelVBox and read back their geometry, so they also cover how size policies,
// style margins, hiding and text changes reach that arithmetic. Where geometry is read, the box is
// first sized and shown and pending events are processed; the last test leaves that out on
// purpose.
SlotChild child(double w, double h, bool expand = false) {
    SlotChild c;
    c.min = QSizeF(w, h);
    c.expand_v = expand;
    return c;
}

// The first two values are the horizontal insets, the next two the vertical ones, and the last is
// the gap. An empty box therefore measures 10 + 10 by 5 + 5, and the first child starts at (10,
// 5).
const PanelParams kParams{10, 10, 5, 5, 6};  // the start values of a box

TEST(PanelLayout, EmptyBoxIsItsInsetsAndPlacesNothing) {
    EXPECT_EQ(panel_min_size({}, kParams), QSizeF(20, 10));
    EXPECT_TRUE(panel_layout({}, kParams, QSizeF(200, 100)).empty());
}

TEST(PanelLayout, GapsOnlyBetweenVisibleChildren) {
    EXPECT_EQ(panel_min_size({child(50, 20)}, kParams), QSizeF(70, 30)) << "one child adds no gap";
    // The width is the widest child plus insets, 80 + 20 = 100; the heights add up, 20 + 10 + 5 +
    // 2 * 6 + 10 = 57.
    EXPECT_EQ(panel_min_size({child(50, 20), child(80, 10), child(30, 5)}, kParams), QSizeF(100, 57))
        << "three children add two gaps";
    // Larger than its neighbours in both directions, so counting it by mistake would change the
    // width as well as the height.
    auto hidden = child(500, 40);
    hidden.visible = false;
    EXPECT_EQ(panel_min_size({child(50, 20), hidden, child(30, 5)}, kParams), QSizeF(70, 41))
        << "a hidden child takes neither room nor a gap";
    const auto r = panel_layout({child(50, 20), hidden, child(30, 5)}, kParams, QSizeF(200, 100));
    // The result keeps one entry per child, hidden ones included, so indexes match the input. A
    // hidden child's entry is empty and must be tested before it is dereferenced.
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FALSE(r[1].has_value());
    EXPECT_EQ(*r[0], QRectF(10, 5, 180, 20));
    // The top is 5 + 20 + 6 = 31: one gap separates the two visible neighbours, although a hidden
    // child stands between them in the list.
    EXPECT_EQ(*r[2], QRectF(10, 31, 180, 5));
}

TEST(PanelLayout, SpareHeightGoesOnlyToExpandersUnrounded) {
    // Needed 10 + 20 + 18 + 2 * 6 = 60 of 90: 30 spare.
    const PanelParams p{0, 0, 0, 0, 6};
    auto rects = panel_layout({child(10, 10, true), child(10, 20), child(10, 18, true)}, p, QSizeF(100, 90));
    EXPECT_DOUBLE_EQ(rects[0]->height(), 25) << "30 spare shared by two expanders: +15 each";
    EXPECT_DOUBLE_EQ(rects[1]->height(), 20) << "a child that does not ask to expand keeps its minimum";
    EXPECT_DOUBLE_EQ(rects[2]->height(), 33);
    EXPECT_DOUBLE_EQ(rects[2]->top(), 25 + 6 + 20 + 6);

    // Needed is 10 + 10 + 6 = 26 of 31. The second top, 12.5 + 6 = 18.5, shows that the fraction
    // is carried on to the following children; whole pixels are left to snap_rect.
    rects = panel_layout({child(10, 10, true), child(10, 10, true)}, p, QSizeF(100, 31));
    EXPECT_DOUBLE_EQ(rects[0]->height(), 12.5) << "5 spare shared by two: 2.5 each, not rounded";
    EXPECT_DOUBLE_EQ(rects[1]->top(), 18.5);

    // No expander: the spare stays empty below the last child.
    rects = panel_layout({child(10, 10)}, p, QSizeF(100, 90));
    EXPECT_EQ(*rects[0], QRectF(0, 0, 100, 10));
}

TEST(PanelLayout, TooSmallBoxNeverSqueezesChildren) {
    // The minimum would be 5 + 30 + 6 + 30 + 5 = 76, far above the height of 20. The missing
    // height must not be shared out as negative spare, even to the expander.
    const auto r = panel_layout({child(40, 30, true), child(40, 30)}, kParams, QSizeF(15, 20));
    EXPECT_DOUBLE_EQ(r[0]->height(), 30) << "no child gets less than its minimum height";
    EXPECT_DOUBLE_EQ(r[1]->top(), 5 + 30 + 6) << "children run past the bottom inset";
    // Narrower than its insets: the inner width is 0; a child with no minimum width gets 0.
    const auto n = panel_layout({child(0, 10)}, kParams, QSizeF(15, 40));
    EXPECT_DOUBLE_EQ(n[0]->width(), 0);
}

TEST(PanelLayout, ShrinkAtCentreKeepsMinimumAndCentresRoundedDown) {
    SlotChild c = child(51, 10);
    // Without filling, the child keeps its own width and place_h decides where the left-over width
    // goes.
    c.fill_h = false;
    c.place_h = Place::Center;
    SlotChild fill = child(51, 10);
    const auto r = panel_layout({c, fill}, kParams, QSizeF(200, 100));
    EXPECT_EQ(*r[0], QRectF(10 + 64, 5, 51, 10)) << "(180 - 51) / 2 = 64.5 rounds down to 64";
    EXPECT_EQ(*r[1], QRectF(10, 21, 180, 10)) << "a filling child takes the inner width";
    c.place_h = Place::End;
    // At the end the whole left-over width, 180 - 51 = 129, lies before the child, after the left
    // inset of 10.
    EXPECT_DOUBLE_EQ(panel_layout({c}, kParams, QSizeF(200, 100))[0]->left(), 10 + 129);
}

// Edges are rounded, not top and height separately. Two children that meet at 12.5 both get the
// edge 13: the upper one covers 0 to 13 and the lower one 13 to 25, with height 12. Rounding the
// height 12.5 by itself would give 13 and push the lower one to 26. QRect::bottom() is the last
// row inside, hence the + 1.
TEST(PanelLayout, SnappingKeepsNeighboursAdjacent) {
    EXPECT_EQ(snap_rect(QRectF(0, 12.5, 10, 12.5)), QRect(0, 13, 10, 12));
    EXPECT_EQ(snap_rect(QRectF(0, 0, 10, 12.5)).bottom() + 1, 13);
}

// Holds no state, so each test builds its own box. Qt needs a QApplication to exist before a
// widget is constructed.
class PanelBoxWidget : public ::testing::Test {};

// The widget counterpart of child(): the minimum size gives its measures and the vertical
// Expanding policy asks for spare height. It has no parent when returned.
QWidget* fixed_child(int w, int h, bool expand = false) {
    auto* c = new QWidget;
    c->setMinimumSize(w, h);
    c->setSizePolicy(QSizePolicy::Preferred, expand ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    return c;
}

TEST_F(PanelBoxWidget, StyleMarginsBecomeInsetsAndHiddenChildrenLeaveNoGap) {
    PanelVBox box;
    EXPECT_DOUBLE_EQ(box.separation_in_force(), 6) << "no separation of its own: the default 6";
    BoxStyle s;
    // The order is left, top, right, bottom. An unset or negative margin must become 0, not a
    // negative inset that would push children outside the box.
    s.margin = {std::nullopt, -4.0, 8.0, 3.0};
    box.set_panel_style(s);
    EXPECT_DOUBLE_EQ(box.padding_left, 0) << "unset margin";
    EXPECT_DOUBLE_EQ(box.padding_top, 0) << "negative margin";
    EXPECT_DOUBLE_EQ(box.padding_right, 8);
    EXPECT_DOUBLE_EQ(box.padding_bottom, 3);
    box.set_separation(4);

    QWidget* a = fixed_child(30, 20);
    QWidget* b = fixed_child(60, 10);
    QWidget* c = fixed_child(40, 15, true);
    box.add(a);
    box.add(b);
    box.add(c);
    // Asked before anything is shown, so children count although none is on screen yet; only an
    // explicit hide() takes one out. Width is 60 + 8 = 68.
    EXPECT_EQ(box.minimumSizeHint(), QSize(68, 20 + 10 + 15 + 2 * 4 + 3));
    box.resize(200, 100);
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(a->geometry(), QRect(0, 0, 192, 20));
    EXPECT_EQ(b->geometry(), QRect(0, 24, 192, 10));
    EXPECT_EQ(c->geometry(), QRect(0, 38, 192, 100 - 3 - 38)) << "the expanding child takes the spare height";

    b->hide();
    // Qt delivers layout requests through the event queue, so the new geometry is read after it
    // has been processed.
    QApplication::processEvents();
    EXPECT_EQ(box._visible_children(), (std::vector<QWidget*>{a, c}));
    EXPECT_EQ(box.minimumSizeHint(), QSize(48, 20 + 15 + 4 + 3));
    // 20 + 4 = 24: the third child moves up by the hidden child's height of 10 and one gap of 4.
    EXPECT_EQ(c->geometry().top(), 24) << "hidden child still took room";

    b->show();
    QApplication::processEvents();
    EXPECT_EQ(c->geometry().top(), 38) << "showing the child again did not lay the box out again";
}

TEST_F(PanelBoxWidget, KitPanelUsesItsStyleMarginsInLandscape) {
    // Two landscape shapes, aspect about 2.2 and exactly 1.6, must get the same margins. Panels
    // made here have no parent, so the test deletes them.
    for (Viewport vp : {Viewport{915, 412}, Viewport{960, 600}}) {
        PanelVBox* p = panel(nullptr, vp, ui::Accent::Green);
        EXPECT_DOUBLE_EQ(p->padding_left, 6);
        EXPECT_DOUBLE_EQ(p->padding_top, 2);
        EXPECT_DOUBLE_EQ(p->separation_in_force(), 6);
        delete p;
    }
    PanelVBox* phone = panel(nullptr, {412, 915}, ui::Accent::Gold);
    EXPECT_DOUBLE_EQ(phone->padding_left, 8);
    EXPECT_DOUBLE_EQ(phone->padding_bottom, 7);
    EXPECT_EQ(phone->panel_style->border_color, QColor(0x7c, 0x61, 0x28));
    delete phone;
    PanelVBox* dense = panel(nullptr, {600, 960}, ui::Accent::Green, true);
    EXPECT_DOUBLE_EQ(dense->padding_left, 5);
    EXPECT_DOUBLE_EQ(dense->padding_top, 2);
    EXPECT_EQ(dense->panel_style->border_color, QColor(0x1d, 0x6f, 0x4b)) << "the green accent";
    delete dense;
}

TEST_F(PanelBoxWidget, BadgeShrinksToCentreAndWrappedLabelGrowsTheBox) {
    const Viewport vp{412, 915};
    PanelVBox* box = panel(nullptr, vp, ui::Accent::Green);
    KitLabel* badge = number_badge(nullptr, 0);
    KitLabel* text = label(nullptr, vp, "Белый: + текущему, − предыдущему; длинная подсказка переносится по словам", 14);
    box->add(badge);
    box->add(text);
    // Sized to exactly the height the box asks for, so there is no spare height that could hide a
    // label measured too low.
    box->resize(300, box->heightForWidth(300));
    box->show();
    QApplication::processEvents();
    EXPECT_EQ(badge->size(), QSize(52, 34));
    // The inner width is 300 - 16 = 284, so the badge starts at 8 + 116 = 124 instead of filling
    // the row.
    EXPECT_EQ(badge->geometry().left(), 8 + (300 - 16 - 52) / 2);
    EXPECT_GE(text->height(), 2 * QFontMetrics(text->font()).lineSpacing() - 1)
        << "a wrapped label was given one line's height";
    delete box;
}

// The box keeps its measures from one question to the next: every change that can alter them
// must be seen at the next question, without an event loop turning in between.
TEST_F(PanelBoxWidget, KeptMeasuresFollowEveryChangeOfAChild) {
    const Viewport vp{412, 915};
    PanelVBox* box = panel(nullptr, vp, ui::Accent::Green);
    KitLabel* text = label(nullptr, vp, "Короткая строка", 14);
    text->setWordWrap(true);
    QWidget* other = fixed_child(40, 30);
    box->add(text);
    box->add(other);
    const int start = box->heightForWidth(200);
    // Asking twice with nothing changed must give the same answer, whether it is worked out or
    // kept.
    EXPECT_EQ(box->heightForWidth(200), start);
    const QSize start_min = box->minimumSizeHint();

    text->setText(QStringLiteral("Длинная строка, которая на двухстах точках ширины не помещается в одну и переносится"));
    const int longer = box->heightForWidth(200);
    EXPECT_GT(longer, start) << "a longer text";
    // Only the width differs from the previous question, so a height kept for 200 must not be
    // given for 120.
    EXPECT_GT(box->heightForWidth(120), longer) << "a narrower box";
    text->set_font_px(22);
    EXPECT_GT(box->heightForWidth(200), longer) << "a larger font";
    const int with_other = box->heightForWidth(200);
    other->hide();
    // Removes the child's 30 and the one gap of 6 that stood before it.
    EXPECT_EQ(box->heightForWidth(200), with_other - 30 - 6) << "a hidden child";
    // The minimum changes while the child is hidden, so the box must take the new 50 when it
    // returns: 50 - 30 = 20 more than before.
    other->setMinimumHeight(50);
    other->show();
    EXPECT_EQ(box->heightForWidth(200), with_other + 20) << "a taller child shown again";
    box->padding_top += 10;
    // Writing a public field tells the box nothing, so relayout() has to follow. The 10 of padding
    // comes on top of the earlier 20.
    box->relayout();
    EXPECT_EQ(box->heightForWidth(200), with_other + 30) << "a field changed";
    EXPECT_NE(box->minimumSizeHint(), start_min);
    delete box;
}

}  // namespace
}  // namespace zirk::ui
