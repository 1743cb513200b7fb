// The kit's look as a whole: a gallery of every widget in every state, rendered at a phone
// and a sideways-phone size. Saves the pictures next to the build for a person to look at.
#include "ui/box_painter.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace zirk::ui {
namespace {

// A dark backdrop standing in for the app's background picture.
class Backdrop : public QWidget {
public:
    // Fills the whole rect with opaque colours, so nothing painted beneath this widget shows
    // through; the test of layers below depends on that.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The gradient runs over the widget's own height, so the shade of a pixel depends on its
        // row: in a window 200 high, row 112 has a green of about 17, between 28 at the top and 9
        // at the bottom.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, QColor(0x10, 0x1c, 0x17));
        g.setColorAt(1, QColor(0x05, 0x09, 0x07));
        p.fillRect(rect(), g);
    }
};

// One row of the button gallery. The name becomes the caption in capitals and is read as Latin-1,
// so it must stay plain ASCII.
struct NamedKind {
    const char* name;
    ButtonKind kind;
};
// clang-format off
const NamedKind kKinds[] = {{"primary", ButtonKind::Primary}, {"secondary", ButtonKind::Secondary},
                            {"danger", ButtonKind::Danger},   {"gold", ButtonKind::Gold},
                            {"zirk", ButtonKind::Zirk},       {"next", ButtonKind::Next},
                            {"kolhoz", ButtonKind::Kolhoz}};
// clang-format on

QWidget* buttons_part(Viewport vp) {
    // Built without a parent: the layout it is added to hands it to that layout's widget, which
    // then deletes it together with its buttons.
    auto* w = new QWidget;
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    int row = 0;
    for (const NamedKind& k : kKinds) {
        // Normal, hovered, pressed, focused, disabled.
        for (int s = 0; s < 5; ++s) {
            auto* b = button(nullptr, vp, QString::fromLatin1(k.name).toUpper(), k.kind, 42);
            set_font_px(b, 11);
            // Sets the hover flag by hand, because a real pointer could be over one button at
            // most; the other four columns have it cleared explicitly.
            b->setAttribute(Qt::WA_UnderMouse, s == 1);
            if (s == 2) b->setDown(true);
            // Only one widget can hold the keyboard focus, so the focus look is copied into the
            // Normal state, and every row can show it at the same time.
            if (s == 3) b->set_state_style(KitButton::Normal, b->state_style(KitButton::Focus));
            if (s == 4) b->setEnabled(false);
            grid->addWidget(b, row, s);
        }
        ++row;
    }
    return w;
}

// One column with the rest of the kit: cards, panels, input fields, switches, a combo box and
// buttons with icons. Like the buttons, it is returned without a parent for the caller's layout to
// adopt.
QWidget* other_part(Viewport vp) {
    auto* w = new QWidget;
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(rg(vp, 9));

    auto* card = premium_card(nullptr, vp, ui::Accent::Gold, 0);
    auto* card_col = new QWidget;
    auto* cl = new QVBoxLayout(card_col);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(4);
    cl->addWidget(label(nullptr, vp, "ТЕКУЩИЙ ИГРОК", 10, MUTED, true));
    cl->addWidget(label(nullptr, vp, "Андрей", 26, TEXT, true));
    cl->addWidget(label(nullptr, vp, "+150 ₽", 20, GREEN, true));
    card->add(card_col);
    col->addWidget(card);

    // The first pass gives the green row with a gain, the second the muted row with a loss, so
    // both variants of each part stand one above the other.
    for (int i = 0; i < 2; ++i) {
        auto* row_panel = panel(nullptr, vp, i == 0 ? Accent::Green : Accent::Muted, true);
        auto* row = new QWidget;
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(7);
        auto* badge = number_badge(nullptr, i, i == 0);
        badge->setMinimumSize(40, 28);
        rl->addWidget(badge);
        auto* name = label(nullptr, vp, i == 0 ? "Андрей" : "Борис", 15, i == 0 ? GREEN : TEXT);
        name->set_clip_text(true);
        rl->addWidget(name);
        rl->addWidget(label(nullptr, vp, i == 0 ? "+150 ₽" : "-150 ₽", 15, i == 0 ? GREEN : RED));
        row_panel->add(row);
        col->addWidget(row_panel);
    }

    auto* p = panel(nullptr, vp, ui::Accent::Gold);
    p->add(label(nullptr, vp, "СТОИМОСТЬ ШАРА", rf(vp, 11), MUTED));
    auto* field = line_edit(nullptr, vp, "100", "Имя игрока");
    field->setMinimumHeight(rh(vp, 44));
    p->add(field);
    auto* focused = line_edit(nullptr, vp, "", "Имя игрока");
    focused->setMinimumHeight(rh(vp, 44));
    // The same focused style goes into both slots, so the field looks focused in the picture
    // without having the focus.
    set_input_styles(focused, input_focused_style(), input_focused_style());
    p->add(focused);
    p->add(premium_divider(nullptr));
    auto* hint = label(nullptr, vp, "Белый: + текущему, − предыдущему; длинная подсказка переносится по словам", 11, MUTED);
    p->add(hint);
    col->addWidget(p);

    auto* tr = new QWidget;
    auto* tl = new QHBoxLayout(tr);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(label(nullptr, vp, "Звук кнопок", 14));
    tl->addWidget(toggle(nullptr, true, "Звук кнопок"));
    tl->addWidget(toggle(nullptr, false, "Подтверждение"));
    auto* cb = combo(nullptr, vp, {"ЖЁЛТЫЙ", "КРАСНЫЙ", "ЗЕЛЁНЫЙ"}, 1);
    // The stretch of 1 gives the combo box the spare width of the row.
    tl->addWidget(cb, 1);
    col->addWidget(tr);

    auto* icons = new QWidget;
    auto* il = new QHBoxLayout(icons);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(5);
    auto* plus = button(nullptr, vp, "ПЛЮС", ui::ButtonKind::Primary, 56);
    set_btn_icon(plus, "assets/ui/icon_plus.png");
    il->addWidget(plus);
    auto* two = button(nullptr, vp, "КРАСНЫЙ\n200 ₽", ui::ButtonKind::Gold, 56);
    set_font_px(two, 12);
    set_btn_icon(two, "assets/ui/ball_red.png");
    il->addWidget(two);
    auto* next = button(nullptr, vp, "ДАЛЬШЕ", ui::ButtonKind::Next, 56);
    set_btn_icon(next, "assets/ui/icon_next.png");
    il->addWidget(next);
    col->addWidget(icons);

    auto* service = premium_card(nullptr, vp, ui::Accent::Muted, 0, true);
    auto* srow = new QWidget;
    auto* sl = new QHBoxLayout(srow);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(5);
    auto* rev = button(nullptr, vp, "РЕВЕРС", ui::ButtonKind::Secondary, 42);
    set_btn_icon(rev, "assets/ui/icon_reverse.png");
    sl->addWidget(rev);
    auto* undo = button(nullptr, vp, "ОТМЕНА", ui::ButtonKind::Secondary, 42);
    set_btn_icon(undo, "assets/ui/icon_undo.png");
    sl->addWidget(undo);
    service->add(srow);
    col->addWidget(service);
    // Takes up the height left over, so the parts above keep their own heights instead of being
    // spread over the column.
    col->addStretch(1);
    return w;
}

// Builds a new gallery on each call and returns its picture. The root lives on the stack and owns
// everything below it, so no widget survives into the next call; only state kept outside the
// widgets, such as the shadow cache, carries over.
QImage render_gallery(Viewport vp) {
    Backdrop root;
    root.resize(int(vp.w), int(vp.h));
    auto* margin = new QWidget(&root);
    // Leaves 10 free at the sides and 8 above and below: a 412 by 915 view gives the content 392
    // by 899.
    margin->setGeometry(10, 8, int(vp.w) - 20, int(vp.h) - 16);
    // Sideways, the two parts stand next to each other, upright one below the other. The casts
    // give both branches of the conditional one common type.
    QBoxLayout* l = is_landscape(vp) ? static_cast<QBoxLayout*>(new QHBoxLayout(margin))
                                     : static_cast<QBoxLayout*>(new QVBoxLayout(margin));
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(12);
    l->addWidget(buttons_part(vp));
    l->addWidget(other_part(vp));
    root.show();
    QApplication::processEvents();
    return root.grab().toImage();
}

TEST(KitLook, GalleryRendersAndEachShadowIsComputedOnce) {
    // The cache outlives the widgets, so it is emptied first; otherwise shadows left by an earlier
    // test in this process would be counted too.
    clear_shadow_cache();
    const QImage phone = render_gallery({412, 915});
    const int after_first = shadow_cache_count();
    // Without this check the comparison of counts below would also pass with 0 on both sides.
    EXPECT_GT(after_first, 0) << "boxes were drawn without any shadow";
    const QImage again = render_gallery({412, 915});
    EXPECT_EQ(shadow_cache_count(), after_first) << "a rebuild computed shadows again instead of reusing them";
    ASSERT_FALSE(phone.isNull());
    EXPECT_TRUE(again == phone) << "the boxes drawn with the kept shadows look other than the first time";
    const QImage wide = render_gallery({915, 412});
    ASSERT_FALSE(wide.isNull());
    phone.save(QStringLiteral(ZIRK_BINARY_DIR "/kit_gallery_412x915.png"));
    wide.save(QStringLiteral(ZIRK_BINARY_DIR "/kit_gallery_915x412.png"));
}

TEST(KitLook, ShadowFallsOutsideTheButtonOntoWhatIsBehindIt) {
    const Viewport vp{540, 960};
    QWidget root;
    root.resize(300, 200);
    root.setAutoFillBackground(true);
    QPalette pal;
    pal.setColor(QPalette::Window, QColor(0x60, 0x60, 0x60));
    root.setPalette(pal);
    auto* b = button(nullptr, vp, "ПЛЮС", ui::ButtonKind::Primary, 58);
    // The parent is set before the root is shown, so the button appears along with it; a child
    // added to a visible window stays hidden until it is shown itself.
    b->setParent(&root);
    b->setGeometry(50, 50, 200, 58);
    root.show();
    QApplication::processEvents();
    b->setAttribute(Qt::WA_UnderMouse, false);  // wherever the pointer happens to be
    const QImage img = root.grab().toImage();
    // The button covers rows 50 to 107, so this is row 112. The backdrop's value is 96, which
    // means the shadow must bring it below 76 here.
    const QColor below = img.pixelColor(150, 50 + 58 + 4);  // just under the box, in its shadow
    const QColor far = img.pixelColor(150, 190);            // well away from it
    EXPECT_LT(below.value(), far.value() - 20) << "no soft shadow visible under the button";
    EXPECT_EQ(far, QColor(0x60, 0x60, 0x60));
    // Inside the button: its fill, not the shadow.
    EXPECT_EQ(img.pixelColor(60, 79), QColor(0x05, 0x4c, 0x30));
}

// The app's views are layers over the whole window: an opaque backdrop, then a transparent
// layer with the controls. A button flush with the edge of its column has a shadow reaching
// past every box inside that layer; drawn into the window itself it would lie under the
// backdrop, unseen.
TEST(KitLook, ShadowReachingPastItsColumnStaysAboveTheBackdropLayer) {
    const Viewport vp{540, 960};
    QWidget window;
    window.resize(300, 200);
    // Siblings stack in the order they get their parent, so the backdrop must be put into the
    // window before the layer to lie beneath it.
    auto* backdrop = new Backdrop;
    backdrop->setParent(&window);
    backdrop->setGeometry(window.rect());
    auto* layer = new QWidget(&window);
    layer->setGeometry(window.rect());
    auto* column = new QWidget(layer);
    column->setGeometry(10, 10, 280, 180);
    auto* b = button(nullptr, vp, "ПЛЮС", ui::ButtonKind::Primary, 58);
    b->setParent(column);
    b->setGeometry(0, 40, 280, 58);  // flush left and right: the shadow does not fit the column
    window.show();
    QApplication::processEvents();
    // Cleared only after the events have run, since showing the window under the pointer can set
    // the flag.
    b->setAttribute(Qt::WA_UnderMouse, false);
    // The column is passed over because the shadow does not fit in it; the layer is large enough
    // and lies above the backdrop.
    EXPECT_EQ(ShadowCaster::host_of(b), layer);
    const QImage img = window.grab().toImage();
    // The same window without the button, grabbed after the first picture because hiding the
    // button changes the window. Comparing one pixel in both pictures cancels out the gradient,
    // which differs from row to row.
    const QImage bare = [&] {
        b->hide();
        QApplication::processEvents();
        return window.grab().toImage();
    }();
    const QPoint below(150, 10 + 40 + 58 + 4);
    // The margin is only 3 because the backdrop is already dark here, with a value of about 17,
    // and a shadow can't take much more from it.
    EXPECT_LT(img.pixelColor(below).value(), bare.pixelColor(below).value() - 3)
        << "the shadow of the button was drawn under the backdrop";
}

}  // namespace
}  // namespace zirk::ui
