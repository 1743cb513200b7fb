// The kit's widget builders: what each one shows and how it behaves.
#include "ui/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zirk::ui {
namespace {

// The window sizes that several tests hand to the builders. Expected heights, fonts and margins
// below were worked out for exactly these sizes, so changing one here means redoing the matching
// rows in the tables.
constexpr Viewport kPhone{412, 915};
constexpr Viewport kCompact{360, 780};
constexpr Viewport kTablet{600, 960};
constexpr Viewport kWideLandscape{960, 540};  // landscape, not landscape-compact

TEST(Label, WrapsOnlyAboveThirtyFourCharactersOrAtALineBreak) {
    const QString s34(34, QChar(0x0416));  // "Ж" x 34: 34 characters, 68 bytes in UTF-8
    // A label built without a parent belongs to the caller, so the unique_ptr deletes it as soon
    // as its wrap flag has been read.
    auto wraps = [](const QString& t) { return std::unique_ptr<KitLabel>(label(nullptr, kPhone, t))->wordWrap(); };
    EXPECT_FALSE(wraps(s34)) << "34 characters must stay on one line";
    EXPECT_TRUE(wraps(s34 + "Ж")) << "35 characters must wrap";
    EXPECT_TRUE(wraps("a\nb")) << "a line break wraps whatever the length";
    // Characters outside the basic plane count once.
    QString emoji;
    // This emoji takes two UTF-16 units, so the finished string has a QString size of 68 but only
    // 34 characters. Counting units instead of code points would wrap it.
    for (int i = 0; i < 34; ++i) emoji += QString::fromUcs4(U"\U0001F3B1");
    EXPECT_FALSE(label_wraps(emoji));
}

TEST(Label, ShowsPlainTextInItsSizeAndColour) {
    std::unique_ptr<KitLabel> l(label(nullptr, kPhone, "<b>Имя</b>", 14, GOLD, true));
    EXPECT_EQ(l->textFormat(), Qt::PlainText) << "markup in a player name must show as typed";
    EXPECT_EQ(l->font().pixelSize(), 14);
    EXPECT_EQ(l->color(), GOLD);
    EXPECT_TRUE(l->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(l->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(l.get());
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->text(QAccessible::Name), "<b>Имя</b>");
    // Clipping is switched on last because the checks above describe the label as the builder
    // delivers it. Once clipped, it reports no minimum width and a row may squeeze it.
    l->set_clip_text(true);
    EXPECT_EQ(l->minimumSizeHint().width(), 0) << "a clipped label must not widen its row";
}

TEST(Button, HeightAndFontFollowTheSizeClass) {
    struct Case {
        Viewport vp;
        int h58, font;
    };
    // Every row asks for the same default button, so only the window varies. The numbers do not
    // simply grow with width: 412x915 gives 54, 540x960 gives 58, and the larger 600x960 drops to
    // 43 with a 15-pixel font.
    const Case cases[] = {{kCompact, 50, 15}, {kPhone, 54, 16}, {kTablet, 43, 15}, {Viewport{540, 960}, 58, 17}};
    for (const Case& c : cases) {
        std::unique_ptr<KitButton> b(button(nullptr, c.vp, "ДАЛЬШЕ"));
        EXPECT_EQ(b->minimumHeight(), c.h58) << c.vp.w << "x" << c.vp.h;
        EXPECT_EQ(b->minimumWidth(), 0);
        EXPECT_EQ(b->font().pixelSize(), c.font) << c.vp.w << "x" << c.vp.h;
        EXPECT_EQ(b->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        EXPECT_EQ(b->minimumSizeHint().width(), 0) << "long text must not widen the button";
    }
}

TEST(Button, KindsStatesAndTextColours) {
    // A kind is a ButtonKind now: a button made without one is primary.
    std::unique_ptr<KitButton> unknown(button(nullptr, kPhone, "X"));
    std::unique_ptr<KitButton> primary(button(nullptr, kPhone, "X", ui::ButtonKind::Primary));
    // Compares the four enabled looks, style and text colour alike, so a default that drifted away
    // from primary in only one state still shows up.
    for (auto s : {KitButton::Normal, KitButton::Hover, KitButton::Pressed, KitButton::Focus}) {
        EXPECT_EQ(unknown->state_style(s), primary->state_style(s)) << "a button without a kind differs from primary";
        EXPECT_EQ(unknown->text_color(s), primary->text_color(s));
    }
    EXPECT_EQ(primary->text_color(KitButton::Hover), QColor(0xff, 0xff, 0xff)) << "hovered primary text not white";

    std::unique_ptr<KitButton> gold(button(nullptr, kPhone, "X", ui::ButtonKind::Gold));
    const BoxStyle& n = gold->state_style(KitButton::Normal);
    EXPECT_EQ(n.fill, QColor(0x18, 0x11, 0x04));
    EXPECT_EQ(n.border_width[0], 3);
    EXPECT_EQ(n.corner_radius[2], 19);
    EXPECT_EQ(n.margin[0], 8.0) << "phone margins";
    EXPECT_EQ(n.margin[1], 7.0);
    const BoxStyle& h = gold->state_style(KitButton::Hover);
    // The hover and pressed looks are checked relative to the normal fill and border rather than
    // as fixed colours. Changing the normal gold therefore needs new values only in the normal
    // checks, as long as the 0.13, 0.05 and 0.06 steps stay.
    EXPECT_EQ(h.fill, lightened(n.fill, 0.13));
    EXPECT_EQ(h.shadow_size, 14);
    const BoxStyle& p = gold->state_style(KitButton::Pressed);
    EXPECT_EQ(p.fill, darkened(n.fill, 0.05));
    EXPECT_EQ(p.border_color, lightened(n.border_color, 0.06));
    EXPECT_EQ(p.shadow_size, 2);
    EXPECT_EQ(p.shadow_offset, QPointF(0, 1));
    const BoxStyle& f = gold->state_style(KitButton::Focus);
    EXPECT_EQ(f.fill, h.fill);
    EXPECT_EQ(f.border_width[3], 3);
    EXPECT_EQ(gold->text_color(KitButton::Normal), QColor(0xff, 0xf0, 0xba));

    std::unique_ptr<KitButton> zirk(button(nullptr, kWideLandscape, "X", ui::ButtonKind::Zirk));
    EXPECT_EQ(zirk->state_style(KitButton::Normal).shadow_size, 14);
    EXPECT_EQ(zirk->state_style(KitButton::Normal).margin[0], 10.0) << "wide landscape margins";
    std::unique_ptr<KitButton> compact(button(nullptr, Viewport{915, 412}, "X"));
    EXPECT_EQ(compact->state_style(KitButton::Normal).margin[1], 5.0) << "landscape-compact margins";
}

// Lightening moves a channel part of the way to 1, so half way takes 0.2 to 0.6 and 0.4 to 0.7,
// while 1.0 stays put. Darkening scales toward 0: 0.2 * (1 - 0.25) = 0.15. Alpha must come out as
// it went in both times.
TEST(Button, LightenAndDarkenKeepAlpha) {
    const QColor c = QColor::fromRgbF(0.2f, 0.4f, 1.0f, 0.5f);
    const QColor l = lightened(c, 0.5);
    EXPECT_NEAR(l.redF(), 0.6, 1e-3);
    EXPECT_NEAR(l.greenF(), 0.7, 1e-3);
    EXPECT_NEAR(l.blueF(), 1.0, 1e-3);
    EXPECT_NEAR(l.alphaF(), 0.5, 1e-3);
    const QColor d = darkened(c, 0.25);
    EXPECT_NEAR(d.redF(), 0.15, 1e-3);
    EXPECT_NEAR(d.alphaF(), 0.5, 1e-3);
}

// Qt runs the slots of one signal in the order they were connected. A click callback connected
// inside the builder therefore comes before whatever the caller attaches to the finished button,
// and the recorded order proves it.
TEST(Button, ClickSoundRunsBeforeTheCallersAction) {
    std::vector<std::string> order;
    std::unique_ptr<KitButton> b(button(nullptr, kPhone, "ПРОДОЛЖИТЬ", ui::ButtonKind::Primary, 58, [&] { order.push_back("click"); }));
    QObject::connect(b.get(), &QPushButton::clicked, [&] { order.push_back("action"); });
    b->resize(200, 54);
    QTest::mouseClick(b.get(), Qt::LeftButton);
    EXPECT_EQ(order, (std::vector<std::string>{"click", "action"}));

    std::vector<std::string> silent;
    // No callback is passed here, so the caller's own action must be the only entry recorded.
    std::unique_ptr<KitButton> quiet(button(nullptr, kPhone, "ПЛЮС", ui::ButtonKind::Primary, 58));
    QObject::connect(quiet.get(), &QPushButton::clicked, [&] { silent.push_back("action"); });
    quiet->click();
    EXPECT_EQ(silent, (std::vector<std::string>{"action"})) << "a button without click sound played one";
}

TEST(Button, IconIsLimitedInWidthAndTextCentredRightOfIt) {
    std::unique_ptr<KitButton> b(button(nullptr, kPhone, "ПЛЮС", ui::ButtonKind::Primary, 58));
    set_btn_icon(b.get(), "assets/ui/icon_plus.png");
    ASSERT_FALSE(b->icon_pixmap().isNull()) << "the icon asset did not load";
    // The icon and text rectangles depend on the button's size, so the resize has to come before
    // they are read. The text starts after the 8-pixel content edge, the 28-pixel icon and the
    // 8-pixel gap, at 44; with an 18-pixel icon and a gap of 4 it starts at 30.
    b->resize(200, 54);
    const QRectF icon = b->icon_rect();
    EXPECT_DOUBLE_EQ(icon.width(), 28) << "96-wide icon not scaled down to the 28 limit";
    EXPECT_DOUBLE_EQ(icon.height(), 28) << "proportions not kept";
    EXPECT_DOUBLE_EQ(icon.left(), 8) << "icon not at the left of the content area";
    EXPECT_DOUBLE_EQ(b->text_rect().left(), 8 + 28 + 8);
    b->set_icon_max_width(18);
    b->set_icon_gap(4);
    EXPECT_DOUBLE_EQ(b->icon_rect().width(), 18);
    EXPECT_DOUBLE_EQ(b->text_rect().left(), 8 + 18 + 4);

    // An icon that cannot be loaded must leave no hole: the text starts at the content edge, with
    // neither icon width nor gap reserved.
    std::unique_ptr<KitButton> missing(button(nullptr, kPhone, "X"));
    set_btn_icon(missing.get(), "assets/ui/no_such_icon.png");
    EXPECT_TRUE(missing->icon_pixmap().isNull());
    EXPECT_DOUBLE_EQ(missing->text_rect().left(), 8);
}

TEST(Button, AccessibleByItsTextAndFacePassesPressesThrough) {
    std::unique_ptr<KitButton> b(button(nullptr, kPhone, "ЦВЕТНЫЕ\nШАРЫ", ui::ButtonKind::Gold));
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(b.get());
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->text(QAccessible::Name), "ЦВЕТНЫЕ\nШАРЫ");

    int presses = 0;
    QObject::connect(b.get(), &QPushButton::clicked, [&] { ++presses; });
    auto* face = new QWidget;
    auto* inner = new QWidget(face);
    // The inner widget covers the point tested below, so childAt would find it if the face or its
    // contents could be hit by the pointer.
    inner->setGeometry(0, 0, 200, 60);
    b->set_face(face);
    b->resize(200, 60);
    b->show();
    QApplication::processEvents();
    EXPECT_EQ(face->geometry(), b->rect());
    // QTest delivers its click straight to the widget it is given, so the click further down would
    // pass even with a face in the way. This check is the one that covers how a real press finds
    // its target.
    EXPECT_EQ(b->childAt(100, 30), nullptr) << "the face takes presses meant for the button";
    QTest::mouseClick(b.get(), Qt::LeftButton, {}, QPoint(100, 30));
    EXPECT_EQ(presses, 1);
}

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor& a, const QColor& b) {
    // Undoes the display curve of each channel, then weighs red, green and blue by how bright they
    // look. The weights add up to 1, so white has luminance 1 and black 0.
    auto lum = [](const QColor& c) {
        auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
    };
    const double x = lum(a), y = lum(b);
    // The lighter colour goes on top, so the argument order does not matter. Equal colours give 1,
    // and white against black gives 1.05 / 0.05 = 21.
    return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

TEST(Button, DisabledLooksCalmWhateverThePointerAndFocusAndComesBackWhenEnabled) {
    struct Kind {
        const char* name;
        ButtonKind kind;
    };
    // Kinds are listed by hand, so a new ButtonKind is covered by the loop below only after it
    // gets a row here.
    const Kind kinds[] = {{"primary", ButtonKind::Primary}, {"secondary", ButtonKind::Secondary}, {"danger", ButtonKind::Danger}, {"gold", ButtonKind::Gold}, {"zirk", ButtonKind::Zirk}, {"next", ButtonKind::Next}, {"kolhoz", ButtonKind::Kolhoz}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<KitButton> b(button(nullptr, kPhone, "СОХРАНЕНИЕ…", k.kind));
        set_btn_icon(b.get(), "assets/ui/icon_plus.png");
        b->resize(220, 54);
        b->show();
        b->activateWindow();
        QApplication::processEvents();
        b->setAttribute(Qt::WA_UnderMouse, false);  // wherever the pointer of the platform is
        ASSERT_EQ(b->current_state(), KitButton::Normal);
        // This picture and the disabled one below are the references for the rest of the loop.
        // They are compared pixel for pixel, so size, icon and text must stay unchanged until the
        // loop ends.
        const QImage normal = b->grab().toImage();

        b->setEnabled(false);
        const QImage disabled = b->grab().toImage();
        EXPECT_NE(disabled, normal) << "a disabled button looks as one that takes presses";
        EXPECT_EQ(b->current_state(), KitButton::Disabled);
        EXPECT_EQ(b->current_style(), b->state_style(KitButton::Disabled));
        EXPECT_EQ(b->current_text_color(), b->text_color(KitButton::Disabled));
        // Still readable on its own fill at a dim table, and plainly dimmer than when it can be
        // pressed; its frame sinks toward the fill too.
        const BoxStyle& n = b->state_style(KitButton::Normal);
        const BoxStyle& d = b->state_style(KitButton::Disabled);
        const double text_now = contrast(b->text_color(KitButton::Disabled), d.fill);
        EXPECT_GE(text_now, 3.0) << "the disabled text is too dim to read";
        // Together with the floor above this leaves a band: if the normal text has a contrast of
        // 10 on its fill, the disabled text must land between 3 and 7. A kind whose normal
        // contrast is below about 4.3 could not satisfy both.
        EXPECT_LE(text_now, 0.7 * contrast(b->text_color(KitButton::Normal), n.fill)) << "the text is not dimmed";
        EXPECT_LE(contrast(d.border_color, d.fill), 0.7 * contrast(n.border_color, n.fill)) << "the frame is not dimmed";
        EXPECT_EQ(d.fill, n.fill);
        EXPECT_EQ(d.border_width, n.border_width);
        EXPECT_EQ(d.corner_radius, n.corner_radius);
        EXPECT_EQ(d.margin, n.margin) << "the text would move";

        // The pointer over it, a press and the focus leave the look as it is.
        b->setAttribute(Qt::WA_UnderMouse, true);
        EXPECT_EQ(b->grab().toImage(), disabled) << "hovered";
        b->setDown(true);
        EXPECT_EQ(b->grab().toImage(), disabled) << "pressed";
        b->setDown(false);
        b->setAttribute(Qt::WA_UnderMouse, false);

        // Press and hover flags are cleared before enabling. Either one left set could select
        // another look and the picture would no longer match the normal one.
        b->setEnabled(true);
        EXPECT_EQ(b->current_state(), KitButton::Normal);
        EXPECT_EQ(b->grab().toImage(), normal) << "enabled again, it keeps something of the disabled look";

        // Reached by Tab and then put out of reach (as the completion button after its press).
        b->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(b->shows_focus());
        // A disabled widget cannot take the focus, so the focus has to be given first and the
        // button disabled afterwards. Disabling drops the focus in Qt, which is why the re-enabled
        // button is expected to match the unfocused picture again.
        b->setEnabled(false);
        EXPECT_FALSE(b->shows_focus());
        EXPECT_EQ(b->grab().toImage(), disabled) << "focused";
        b->setEnabled(true);
        EXPECT_EQ(b->grab().toImage(), normal);
    }
}

TEST(Button, TheDisabledLookFollowsAStyleSetLaterUnlessOneIsSetForIt) {
    std::unique_ptr<KitButton> b(button(nullptr, kPhone, "ЖЁЛТЫЙ", ButtonKind::Gold));
    BoxStyle resting = b->state_style(KitButton::Normal);
    resting.fill = QColor(0x30, 0x26, 0x06);
    resting.border_color = QColor(0xf2, 0xc2, 0x30);
    resting.shadow_size = 0;
    // Style and text colour are replaced after the button was built, so a disabled look worked out
    // once at construction would still carry the old gold and fail the checks that follow.
    b->set_state_style(KitButton::Normal, resting);
    b->set_text_color(QColor(0xff, 0xee, 0x99));
    const BoxStyle& d = b->state_style(KitButton::Disabled);
    EXPECT_EQ(d, disabled_style(resting));
    EXPECT_EQ(d.fill, resting.fill);
    EXPECT_EQ(d.shadow_size, 0) << "a button without a shadow got one disabled";
    EXPECT_EQ(b->text_color(KitButton::Disabled), disabled_text_color(QColor(0xff, 0xee, 0x99), resting.fill));

    BoxStyle own = resting;
    own.fill = QColor(0x22, 0x22, 0x22);
    b->set_state_style(KitButton::Disabled, own);
    b->set_text_color(KitButton::Disabled, QColor(0x88, 0x88, 0x88));
    // Setting the normal look again is the point of this half: it is the step that would recompute
    // the disabled look, and it must leave an explicitly set style and text colour alone.
    b->set_state_style(KitButton::Normal, resting);
    b->set_text_color(QColor(0xff, 0xff, 0xff));
    EXPECT_EQ(b->state_style(KitButton::Disabled), own) << "a disabled style of its own was replaced";
    EXPECT_EQ(b->text_color(KitButton::Disabled), QColor(0x88, 0x88, 0x88));
}

// The badge takes a zero-based index and shows it counted from one, so 0 reads 1 and 4 reads 5.
// Activity alone switches the border from gold to green.
TEST(Badge, ShowsIndexPlusOneWithBorderByActivity) {
    std::unique_ptr<KitLabel> first(number_badge(nullptr, 0));
    EXPECT_EQ(first->text(), "1");
    EXPECT_EQ(first->box_style()->border_color, GOLD);
    EXPECT_EQ(first->minimumSize(), QSize(52, 34));
    std::unique_ptr<KitLabel> active(number_badge(nullptr, 4, true));
    EXPECT_EQ(active->text(), "5");
    EXPECT_EQ(active->box_style()->border_color, GREEN);
    EXPECT_EQ(active->font().pixelSize(), 15);
    EXPECT_EQ(active->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed) << "badge stretches";
}

TEST(Card, MarginsByDensityAndWindow) {
    struct Case {
        Viewport vp;
        bool dense;
        double lr, tb;
    };
    // The dense flag wins over the window: a phone and a low landscape window both get 5 and 3.
    // Without it the margins follow the window, from 7 and 5 in low landscape through 10 and 8 on
    // the phone to 12 and 9.
    const Case cases[] = {{kPhone, true, 5, 3}, {Viewport{915, 412}, true, 5, 3}, {Viewport{915, 412}, false, 7, 5}, {kWideLandscape, false, 12, 9}, {kPhone, false, 10, 8}, {kTablet, false, 12, 9}};
    for (const Case& c : cases) {
        std::unique_ptr<Card> card(premium_card(nullptr, c.vp, ui::Accent::Green, 0, c.dense));
        EXPECT_EQ(card->margins(), QMarginsF(c.lr, c.tb, c.lr, c.tb)) << c.vp.w << "x" << c.vp.h << " dense " << c.dense;
    }
    std::unique_ptr<Card> tall(premium_card(nullptr, kPhone, ui::Accent::Gold, 118));
    EXPECT_EQ(tall->minimumHeight(), 118) << "min_h must be used unscaled";
    EXPECT_EQ(tall->card_style().border_color, QColor(0xef, 0xc5, 0x5d)) << "the gold accent";

    // Every child fills the inner area.
    std::unique_ptr<Card> card(premium_card(nullptr, kPhone, ui::Accent::Gold));
    auto* child = new QWidget;
    card->add(child);
    card->resize(200, 100);
    card->show();
    QApplication::processEvents();
    // With the phone margins of 10 and 8 on both sides, a 200x100 card leaves 200 - 20 = 180 by
    // 100 - 16 = 84 for its child.
    EXPECT_EQ(child->geometry(), QRect(10, 8, 180, 84));
}

TEST(Input, GoldBorderOfWidthTwoWhileFocused) {
    QWidget window;
    auto* l = new QHBoxLayout(&window);
    auto* field = line_edit(nullptr, kPhone, "", "Имя игрока");
    auto* other = line_edit(nullptr, kPhone);
    // The fields are built without a parent; adding them to the layout makes them children of the
    // window, which then deletes them.
    l->addWidget(field);
    l->addWidget(other);
    window.show();
    window.activateWindow();
    // A widget holds the keyboard focus only while its window is active, so the focused style
    // could not be seen before this wait succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(field->font().pixelSize(), 16);
    EXPECT_EQ(field->palette().color(QPalette::PlaceholderText), QColor(0x77, 0x82, 0x7b));
    other->setFocus();
    EXPECT_EQ(input_current_style(field)->border_color, QColor(0x30, 0x48, 0x3d));
    EXPECT_EQ(input_current_style(field)->border_width[0], 1);
    field->setFocus();
    EXPECT_EQ(input_current_style(field)->border_color, GOLD);
    EXPECT_EQ(input_current_style(field)->border_width[0], 2);
    EXPECT_EQ(input_current_style(field)->corner_radius[0], 10);
    QAccessibleInterface* acc = QAccessible::queryAccessibleInterface(field);
    field->setText("150");
    EXPECT_EQ(acc->text(QAccessible::Value), "150");
}

TEST(Toggle, ReportsUserFlipsOnly) {
    std::unique_ptr<KitToggle> t(toggle(nullptr, true, "Звук кнопок"));
    EXPECT_GE(t->minimumSizeHint().width(), 48);
    EXPECT_GE(t->minimumSizeHint().height(), 38);
    EXPECT_EQ(t->accessibleName(), "Звук кнопок");
    // The toggle starts on, so the click must report false. Turning it back on from code changes
    // the state but must leave the count at one; otherwise code that restores a saved setting
    // would trigger its own change handler.
    QSignalSpy spy(t.get(), &KitToggle::flipped);
    t->resize(56, 38);
    QTest::mouseClick(t.get(), Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toBool(), false);
    t->set_on(true);
    EXPECT_EQ(spy.count(), 1) << "setting the state from code reported a flip";
    EXPECT_TRUE(t->is_on());
}

TEST(Combo, ShowsAnIndexWithoutReportingAChoice) {
    std::unique_ptr<KitCombo> c(combo(nullptr, kPhone, {"ЖЁЛТЫЙ", "КРАСНЫЙ", "ЗЕЛЁНЫЙ"}, 1));
    EXPECT_EQ(c->currentText(), "КРАСНЫЙ");
    EXPECT_EQ(c->minimumHeight(), 37);
    QSignalSpy spy(c.get(), &KitCombo::chosen);
    // Showing an index from code must stay silent. A user's pick is imitated by emitting the combo
    // box's own activated signal, so no popup has to be opened.
    c->set_shown_index(2);
    EXPECT_EQ(spy.count(), 0);
    emit c->activated(0);  // what the popup sends on a user's pick
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 0);
}

TEST(ScrollBar, WidthByTabletAndThumbGeometry) {
    QScrollArea phone_area, tablet_area;
    style_scrollbar(kPhone, &phone_area);
    style_scrollbar(Viewport{960, 600}, &tablet_area);
    // The cast gives null unless styling replaced the area's standard bar with the kit's own, and
    // the assertion below stops the test in that case.
    auto* pb = qobject_cast<KitScrollBar*>(phone_area.verticalScrollBar());
    auto* tb = qobject_cast<KitScrollBar*>(tablet_area.verticalScrollBar());
    ASSERT_TRUE(pb && tb);
    EXPECT_EQ(pb->sizeHint().width(), 11);
    EXPECT_EQ(tb->sizeHint().width(), 14) << "a tablet held sideways is still a tablet";
    pb->resize(11, 400);
    pb->setRange(0, 300);
    pb->setPageStep(100);
    pb->setValue(300);
    // The thumb takes the page's share of the whole: 400 * 100 / (300 + 100) = 100 pixels. At the
    // maximum value it rests against the end of the track, so its top is 400 - 100 = 300.
    EXPECT_EQ(pb->thumb_rect(), QRect(0, 300, 11, 100)) << "thumb not a quarter of the track at the end";
}

}  // namespace
}  // namespace zirk::ui
