// Clearing the stage, the root scaffold, the header bar, the watermark and the
// keyboard-safe number fields.
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "screens/support/controller_fixture.h"
#include "shell/main_controller.h"
#include "ui/text_warmup.h"

namespace zirk::testing {
namespace {

// Checks the stage each view is built on, then the number fields that keep clear of an on-screen
// keyboard. A test usually calls make() or start(), then _clear(), _root() and the content in that
// order, and pump() before reading geometry or expecting removed widgets to be gone. The root
// tests rebuild the stage for each window size, because margins, column width and header sizes
// depend on both the size and the current view name. The field tests move focus and step a fake
// scheduler, so the staged scrolling can be checked one step at a time.
class Scaffold : public ControllerTest {};

TEST_F(Scaffold, ClearLeavesOnlyTheTwoSoundPlayers) {
    start();
    c()._show_settings();
    c()._toast(QStringLiteral("открыт"));
    pump();
    // The first direct child stands for the whole old view. QPointer turns null when the widget
    // dies, which tells detached from destroyed.
    QPointer<QWidget> some_layer = c().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).value(0);
    ASSERT_FALSE(some_layer.isNull());
    c()._clear();
    EXPECT_TRUE(c().findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).isEmpty())
        << "widgets of the old view are still on the stage";
    // The players are children of the controller without being widgets, so the empty widget list
    // above says nothing about them.
    EXPECT_EQ(c().sounds().ui_audio()->parent(), controller.get());
    EXPECT_EQ(c().sounds().action_audio()->parent(), controller.get());
    EXPECT_FALSE(some_layer.isNull()) << "removed widgets are destroyed only at the end of the frame";
    EXPECT_TRUE(c().current_scroll().isNull());
    EXPECT_TRUE(c().keyboard_reveal().keyboard_spacer().isNull());
    EXPECT_TRUE(c().keyboard_reveal().keyboard_focus().isNull());
    EXPECT_TRUE(dialogs().isEmpty());
    pump();
    EXPECT_TRUE(some_layer.isNull());
}

// The back action replaces the view while the button is still emitting clicked. Were the button
// deleted at once, the slots still to run would work on a dead object, so its destruction has to
// wait until the press is over.
TEST_F(Scaffold, AButtonWhoseOwnPressRebuildsTheViewOutlivesItsHandler) {
    start();
    c()._show_settings();
    pump();
    bool alive_after_rebuild = false;
    QString text_after_rebuild;
    // The view is rebuilt by hand so that the header gets an action that itself clears the stage.
    c()._clear();
    c()._root();
    QWidget* bar = c()._header(QStringLiteral("НАСТРОЙКИ"), [&] { c()._show_completed_history(); });
    auto* back = bar->findChild<ui::KitButton*>(QStringLiteral("HeaderBack"));
    ASSERT_NE(back, nullptr);
    QPointer<ui::KitButton> guard(back);
    // Runs after the back action, in the same press.
    QObject::connect(back, &QPushButton::clicked, [&] {
        // Qt runs slots in the order they were connected, and _header() connected its action
        // first, so this reads the button after the rebuild.
        alive_after_rebuild = !guard.isNull();
        if (guard) text_after_rebuild = guard->text();
    });
    pump();
    click(back);
    EXPECT_TRUE(alive_after_rebuild);
    EXPECT_EQ(text_after_rebuild, "‹");
    EXPECT_EQ(c().current_view(), "history");
    EXPECT_TRUE(guard.isNull()) << "the old button is destroyed once the press is over";
}

TEST_F(Scaffold, ClearBoxDetachesAndDefersTheSameWay) {
    start();
    c()._show_settings();
    pump();
    auto* box = new QWidget;
    auto* rows = new QVBoxLayout(box);
    QPointer<QWidget> row = c()._button(nullptr, QStringLiteral("СТРОКА"));
    // The layout already belongs to box, so adding the row makes box its parent. Only then does
    // the null parent checked below prove a detachment.
    rows->addWidget(row);
    // A stretch is a layout item without a widget, so the count of 0 below also shows that such
    // items are removed.
    rows->addStretch(1);
    c().scaffold().screen()->addWidget(box);
    c()._clear_box(box);
    EXPECT_EQ(rows->count(), 0);
    EXPECT_FALSE(row.isNull());
    // Without a parent the row no longer goes down with box; the deferred deletion is what frees
    // it, at the pump below.
    EXPECT_EQ(row->parent(), nullptr);
    pump();
    EXPECT_TRUE(row.isNull());
}

TEST_F(Scaffold, AMomentAfterTheStartTheTextsAreWarmedThroughTheScheduler) {
    start();
    advance(MainController::PREPARE_PICTURES_SECONDS);
    // This wait runs on the wall clock, since advance() moves only the scheduler's time. The ten
    // second limit turns a font list that never arrives into a failure instead of a hang.
    QElapsedTimer waited;
    waited.start();
    while (!ui::TextWarmup::font_list_read() && waited.elapsed() < 10000) QApplication::processEvents();
    ASSERT_TRUE(ui::TextWarmup::font_list_read()) << "the list of fonts was never read";
    pump();
    advance(2.0);
    // A false result means no work was left, so the scheduled steps had finished the warming by
    // themselves within the two seconds.
    EXPECT_FALSE(ui::TextWarmup::warm_next(controller.get())) << "sizes left undrawn after two seconds";
}

// One window size with the margins and item gap expected for it, in pixels. Cases that leave out
// the view and column expect the settings view to fill the window.
struct RootCase {
    int w, h;
    int side, top, bottom, gap;
    const char* view = "settings";
    // The width of the column with its side margins, centred: 0 for the whole window.
    int column = 0;
};

TEST_F(Scaffold, RootMarginsAndGapBySizeClass) {
    // The upright cases pin the tablet boundary by width over height: 540x960 is 0.5625 and not a
    // tablet, while 600x960 is 0.625 and is one. The sizes just over 600 wide, 601 and 1281, check
    // the centring when the spare width is odd.
    const RootCase cases[] = {
        {360, 780, 7, 6, 6, 6},     // compact phone, short
        {360, 900, 7, 8, 8, 6},     // compact phone, tall
        {412, 915, 10, 8, 8, 8},    // phone
        {412, 800, 10, 6, 6, 8},    // phone, short
        {600, 960, 10, 5, 5, 6},    // tablet upright
        {540, 960, 12, 12, 12, 9},  // upright, wide, not a tablet
        {540, 800, 10, 5, 5, 6},    // 0.675: a tablet upright
        // The game fills any window.
        {915, 412, 8, 4, 8, 9, "game"},    // landscape compact
        {800, 450, 10, 4, 8, 9, "game"},   // landscape middle band
        {960, 600, 10, 4, 8, 9, "game"},   // landscape tablet
        {1280, 800, 10, 4, 8, 9, "game"},  // desktop
        // Any other view keeps to a centred column 600 wide in a wider window.
        {915, 412, 8, 4, 8, 9, "settings", 600},
        {800, 450, 10, 4, 8, 9, "setup", 600},
        {960, 600, 10, 4, 8, 9, "history", 600},
        {1280, 800, 10, 4, 8, 9, "settlement", 600},
        {1281, 800, 10, 4, 8, 9, "resume", 600},
        {601, 960, 10, 5, 5, 6, "statistics", 600},
        {700, 1200, 10, 5, 5, 6, "history_copies", 600},
    };
    make(412, 915);
    for (const auto& rc : cases) {
        SCOPED_TRACE(std::to_string(rc.w) + "x" + std::to_string(rc.h) + " " + rc.view);
        resize(rc.w, rc.h);
        // The name has to be set before _root(), which chooses the column width by it: at 915x412
        // "game" fills the window while "settings" gets 600.
        c().set_current_view(QString::fromLatin1(rc.view));
        const int column = rc.column > 0 ? rc.column : rc.w;
        // Integer division leaves the odd pixel on the right: 1281 wide gives (1281 - 600) / 2 =
        // 340, plus a side margin of 10, so the area starts at 350. At 601 the spare pixel gives 0
        // and the area starts at 10.
        const int left = (rc.w - column) / 2 + rc.side;
        for (bool scrolling : {false, true}) {
            c()._clear();
            QVBoxLayout* box = c()._root(scrolling);
            pump();
            ASSERT_EQ(box, c().scaffold().screen().data());
            EXPECT_EQ(box->spacing(), rc.gap);
            // In a scrolling view the margins surround the scroll area, and the column's own
            // parent is the content moving inside it. Without scrolling that parent is itself the
            // area to measure.
            QWidget* filled = scrolling ? static_cast<QWidget*>(c().current_scroll().data()) : box->parentWidget();
            ASSERT_NE(filled, nullptr);
            // Mapped to the controller, because the widget's own position is relative to its
            // parent and would miss the offsets of the layers between.
            const QRect area(filled->mapTo(controller.get(), QPoint(0, 0)), filled->size());
            // For 412x915 this is x 10, y 8, width 412 - 20 = 392 and height 915 - 16 = 899, the
            // same with and without scrolling.
            EXPECT_EQ(area, QRect(left, rc.top, column - 2 * rc.side, rc.h - rc.top - rc.bottom))
                << (scrolling ? "scroll area" : "column");
            EXPECT_EQ(c().current_scroll().isNull(), !scrolling);
            // The backdrop and the shade lie across the whole window.
            for (const char* layer : {"Backdrop", "Shade"}) {
                QWidget* w = by_name(QString::fromLatin1(layer));
                ASSERT_NE(w, nullptr) << layer;
                EXPECT_EQ(w->geometry(), c().rect()) << layer;
            }
        }
    }
}

TEST_F(Scaffold, RootLayersAndScrolling) {
    make(412, 915);
    c()._clear();
    QVBoxLayout* column = c()._root(true);
    auto* tall = new QWidget;
    // Far taller than the window, so the scroll bar must appear and its range can be worked out
    // exactly.
    tall->setMinimumHeight(3000);
    column->addWidget(tall);
    pump();
    auto* backdrop = by_name<ImageBox>(QStringLiteral("Backdrop"));
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->geometry(), c().rect());
    EXPECT_EQ(backdrop->fit(), ImageBox::Fit::Stretch);
    EXPECT_FALSE(backdrop->pixmap().isNull()) << "backdrop picture did not load";
    // The backdrop spans the whole window, so it must let mouse events through.
    EXPECT_TRUE(backdrop->testAttribute(Qt::WA_TransparentForMouseEvents));
    auto* shade = by_name<ColorLayer>(QStringLiteral("Shade"));
    ASSERT_NE(shade, nullptr);
    EXPECT_NEAR(shade->color().alphaF(), 0.08, 0.005);
    QScrollArea* scroll = c().current_scroll();
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(scroll->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_EQ(scroll->widget()->width(), scroll->viewport()->width()) << "the column is as wide as the visible area";
    // The range is content height less visible height. It comes out exact only if the column adds
    // no margins of its own around the single item.
    EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 3000 - scroll->viewport()->height());

    // Items of a short scrolling view stand at the top at their own heights.
    c()._clear();
    QVBoxLayout* short_column = c()._root(true);
    ui::KitButton* b = c()._button(nullptr, QStringLiteral("ОДНА"));
    short_column->addWidget(b);
    pump();
    // A lone button must neither be centred nor stretched to fill the visible height; it keeps the
    // scaled height that _rh(58) gives.
    EXPECT_EQ(b->y(), 0);
    EXPECT_EQ(b->height(), c()._rh(58));
    EXPECT_FALSE(c().current_scroll()->verticalScrollBar()->isVisible());
}

// One window size and kind of view, with the header sizes expected there in pixels. The game flag
// matters by itself: 412x915 gives a row of 36 in the game and 45 elsewhere.
struct HeaderCase {
    const char* what;
    int w, h;
    bool game;
    int row_min_h, gap, back_min_h, back_min_w, back_font, logo, brand_font, title_font;
};

TEST_F(Scaffold, HeaderSizes) {
    const HeaderCase cases[] = {
        {"game sideways", 915, 412, true, 26, 5, 26, 46, 20, 22, 13, 8},
        {"game upright", 412, 915, true, 36, 5, 32, 46, 20, 26, 13, 8},
        {"landscape compact", 915, 412, false, 34, 6, 34, 58, 22, 26, 15, 9},
        {"other landscape", 960, 600, false, 40, 6, 34, 58, 22, 26, 15, 9},
        {"compact phone", 360, 780, false, 41, 6, 36, 36, 23, 30, 16, 9},
        {"phone", 412, 915, false, 45, 7, 39, 39, 24, 30, 17, 10},
        {"tablet upright", 600, 960, false, 36, 5, 31, 31, 23, 34, 16, 9},
        {"upright wide", 540, 960, false, 48, 8, 42, 42, 25, 34, 18, 10},
    };
    make(412, 915);
    for (const auto& hc : cases) {
        SCOPED_TRACE(hc.what);
        resize(hc.w, hc.h);
        // Set before the header is built, since the header reads its sizes from the view as well
        // as the window. The game is also the one case here built without scrolling.
        c().set_current_view(hc.game ? QStringLiteral("game") : QStringLiteral("settings"));
        c()._clear();
        c()._root(!hc.game);
        QWidget* bar = c()._header(QStringLiteral("НАСТРОЙКИ"), [] {});
        pump();
        EXPECT_EQ(c().scaffold().screen()->itemAt(0)->widget(), bar) << "the header is the first item of the column";
        EXPECT_EQ(bar->minimumHeight(), hc.row_min_h);
        EXPECT_EQ(bar->layout()->spacing(), hc.gap);
        auto* back = bar->findChild<ui::KitButton*>(QStringLiteral("HeaderBack"));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->text(), "‹");
        EXPECT_EQ(back->accessibleName(), "Назад");
        EXPECT_EQ(back->kind(), ui::ButtonKind::Secondary);
        EXPECT_EQ(back->minimumHeight(), hc.back_min_h);
        EXPECT_EQ(back->minimumWidth(), hc.back_min_w);
        // The layout could give the button more than its minimum, so the real width is compared
        // too.
        EXPECT_EQ(back->width(), hc.back_min_w) << "the back arrow keeps its width";
        EXPECT_EQ(back->font().pixelSize(), hc.back_font);
        auto* logo = bar->findChild<ImageBox*>(QStringLiteral("HeaderLogo"));
        ASSERT_NE(logo, nullptr);
        EXPECT_EQ(logo->size(), QSize(hc.logo, hc.logo));
        QLabel* brand = nullptr;
        QLabel* title = nullptr;
        // The labels are told apart by their text, so the title passed to _header() has to stay
        // different from the brand.
        for (QLabel* l : bar->findChildren<QLabel*>()) {
            if (l->text() == "ZIRK Dedora") brand = l;
            if (l->text() == "НАСТРОЙКИ") title = l;
        }
        ASSERT_TRUE(brand && title);
        EXPECT_EQ(brand->font().pixelSize(), hc.brand_font);
        EXPECT_EQ(title->font().pixelSize(), hc.title_font);
        // The title begins 3 pixels above the bottom edge of the brand label, hence the negative
        // distance.
        EXPECT_EQ(title->y() - (brand->y() + brand->height()), -3) << "the two brand lines overlap by 3";
        EXPECT_GT(brand->width(), 0);
    }
}

// A title of nothing but spaces and line breaks counts as blank. The second label is then not made
// at all, rather than left empty and taking up room.
TEST_F(Scaffold, HeaderWithBlankTitleShowsOnlyTheBrand) {
    start();
    c()._clear();
    c()._root();
    QWidget* bar = c()._header(QStringLiteral("  \n "), [] {});
    pump();
    const auto labels = bar->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels[0]->text(), "ZIRK Dedora");
}

TEST_F(Scaffold, BackArrowClicksBeforeItsAction) {
    start();
    c()._clear();
    c()._root();
    // 99 is a count the test cannot reach, so it would show that the action never ran.
    std::size_t plays_at_action = 99;
    c()._header(QStringLiteral("Т"), [&] { plays_at_action = sound.plays.size(); });
    pump();
    sound.plays.clear();
    // The arrow's visible text is "‹", so it is looked up here by its accessible name.
    ASSERT_TRUE(click(QStringLiteral("Назад")));
    EXPECT_EQ(plays_at_action, 1u);
}

TEST_F(Scaffold, WatermarkLiesBehindAViewThatDoesNotScroll) {
    make(412, 915);
    for (const char* mode : {"zirk", "kolhoz"}) {
        SCOPED_TRACE(mode);
        c()._clear();
        QVBoxLayout* column = c()._root(false);
        column->addWidget(c()._label(nullptr, QStringLiteral("содержимое")));
        QWidget* host = column->parentWidget();
        QWidget* layer = c()._add_game_watermark(host, *mode_of_key(mode));
        pump();
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->objectName(), "GameWatermark");
        EXPECT_EQ(layer->parentWidget(), host->parentWidget());
        // Qt paints siblings in the order of their parent's child list, so index 0 puts the layer
        // beneath the content.
        EXPECT_EQ(host->parentWidget()->children().indexOf(layer), 0) << "drawn before everything else there";
        EXPECT_EQ(layer->geometry(), host->geometry()) << "covers the area inside the screen margins";
        EXPECT_TRUE(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        auto* logo = layer->findChild<ImageBox*>();
        ASSERT_NE(logo, nullptr);
        // The tolerance is smaller than the 0.005 between the two modes, so a swapped opacity
        // fails, yet wide enough for rounding to 8 bits.
        EXPECT_NEAR(logo->modulate().alphaF(), std::string(mode) == "kolhoz" ? 0.05 : 0.055, 0.002);
        EXPECT_EQ(logo->modulate().rgb() & 0xffffff, 0xffffffu);
        // The fractions leave equal borders: 0.15 + 0.70 + 0.15 across and 0.16 + 0.68 + 0.16
        // down. A layer 400 wide puts the logo at 60 with a width of 280, give or take a pixel.
        EXPECT_NEAR(logo->x(), 0.15 * layer->width(), 1);
        EXPECT_NEAR(logo->width(), 0.70 * layer->width(), 1);
        EXPECT_NEAR(logo->y(), 0.16 * layer->height(), 1);
        EXPECT_NEAR(logo->height(), 0.68 * layer->height(), 1);
        EXPECT_EQ(logo->fit(), ImageBox::Fit::KeepAspectCentered);
    }
}

TEST_F(Scaffold, WatermarkOfAScrollingViewIsGivenNoArea) {
    make(412, 915);
    c()._clear();
    QVBoxLayout* column = c()._root(true);
    // The column's parent is the scrolled content here. The layer is still created and returned,
    // but stays without a size, so nothing of it is drawn.
    QWidget* layer = c()._add_game_watermark(column->parentWidget(), GameMode::Zirk);
    pump();
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(layer->size().isEmpty()) << "a watermark shows on a scrolling game view";
    // The layer is placed beside its host, under the host's parent. A host without a parent has no
    // such place, and the call returns null.
    auto* orphan = new QWidget;
    EXPECT_EQ(c()._add_game_watermark(orphan, GameMode::Zirk), nullptr);
    delete orphan;
}

// The heights fit 0.44 of the window with a floor of 220: 800 gives 352, 400 would give 176 and is
// raised to 220, and 915 gives 402.6, rounded to 403.
TEST_F(Scaffold, ReservedKeyboardHeight) {
    make(412, 800);
    EXPECT_EQ(c().keyboard_reveal().reserved_height(), 352);
    resize(412, 400);
    EXPECT_EQ(c().keyboard_reveal().reserved_height(), 220);
    resize(412, 915);
    EXPECT_EQ(c().keyboard_reveal().reserved_height(), 403);  // 402.6
}

// ensure_spacer() can be called again and again: it returns the spacer it already made. The spacer
// has no height until a field takes the focus, so it does not lengthen the view before that.
TEST_F(Scaffold, SpacerIsMadeOnceAtTheEndOfTheColumn) {
    make();
    c()._clear();
    QVBoxLayout* column = c()._root(true);
    column->addWidget(c()._label(nullptr, QStringLiteral("А")));
    QWidget* spacer = c().keyboard_reveal().ensure_spacer();
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->objectName(), "KeyboardSafeSpace");
    EXPECT_EQ(column->itemAt(column->count() - 1)->widget(), spacer);
    EXPECT_EQ(c().keyboard_reveal().ensure_spacer(), spacer);
    EXPECT_EQ(spacer->minimumHeight(), 0);
    EXPECT_TRUE(spacer->testAttribute(Qt::WA_TransparentForMouseEvents));
}

// Builds views with number fields and measures where a field stands in the scroll area. Both
// measuring helpers need a current scroll area, so they work only after a scrolling root has been
// made.
class NumberFields : public ControllerTest {
protected:
    // A scrolling view: 30 tall labels, then `count` number fields at the end.
    QList<QLineEdit*> long_view(int count = 1, int filler = 30) {
        c()._clear();
        QVBoxLayout* column = c()._root(true);
        for (int i = 0; i < filler; ++i) {
            auto* l = c()._label(nullptr, QStringLiteral("строка %1").arg(i));
            // Thirty labels of at least 60 make 1800 pixels or more, so in a window 915 high the
            // fields start out of view. With a filler of 0 the fields stand alone.
            l->setMinimumHeight(60);
            column->addWidget(l);
        }
        QList<QLineEdit*> out;
        for (int i = 0; i < count; ++i) {
            auto* e = new ui::KitLineEdit;
            e->setText(QStringLiteral("0"));
            c()._style_input(e);
            // This call connects the field to the clearing of a lone 0 and to the keyboard reveal;
            // the tests depend on it rather than on the styling.
            c()._prepare_numeric_input(e);
            e->setMinimumHeight(c()._rh(48));
            column->addWidget(e);
            out << e;
        }
        // Laid out before returning, so that callers can focus a field and measure it straight
        // away.
        pump();
        return out;
    }
    // Whether the whole field lies inside the visible area of the scroll area.
    bool fully_visible(QWidget* field) {
        QScrollArea* s = c().current_scroll();
        const QRect in_view(field->mapTo(s->viewport(), QPoint(0, 0)), field->size());
        return s->viewport()->rect().contains(in_view);
    }
    int scroll_value() { return c().current_scroll()->verticalScrollBar()->value(); }
};

TEST_F(NumberFields, ZeroIsEmptiedOnFocusAndPutBackWhenLeftEmpty) {
    make();
    // No filler, as only the text matters here. The second field is there to take the focus away
    // from the first.
    auto fields = long_view(2, 0);
    QLineEdit* e = fields[0];
    EXPECT_TRUE(e->inputMethodHints() & (Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers))
        << "number fields ask for the numeric keyboard";
    focus(e);
    EXPECT_EQ(e->text(), "");
    focus(fields[1]);
    EXPECT_EQ(e->text(), "0");
    EXPECT_EQ(e->cursorPosition(), 1);
    // Each case sets a text while the field is unfocused, focuses it, types if there is something
    // to type, and leaves. " 0 " is trimmed to a lone 0 and emptied, then comes back as "0"; "00"
    // is left alone; two spaces survive the focus but become "0" on leaving.
    struct Case {
        const char* before;
        const char* on_focus;
        const char* typed;
        const char* after;
    } cases[] = {
        {" 0 ", "", "", "0"},
        {"00", "00", "", "00"},
        {"0", "", "15", "15"},
        {"150", "150", "", "150"},
        {"", "", "", "0"},
        {"  ", "  ", "", "0"},
    };
    for (const auto& cs : cases) {
        SCOPED_TRACE(cs.before);
        e->setText(QString::fromUtf8(cs.before));
        focus(e);
        EXPECT_EQ(e->text(), QString::fromUtf8(cs.on_focus));
        if (*cs.typed) {
            // Typing starts at the end of the text, without relying on where the focus left the
            // cursor.
            e->end(false);
            type(e, QString::fromUtf8(cs.typed));
        }
        // Moving on also leaves the field unfocused for the next case, so its setText() is not
        // taken for typing.
        focus(fields[1]);
        EXPECT_EQ(e->text(), QString::fromUtf8(cs.after));
    }
}

TEST_F(NumberFields, RevealScrollsJustIntoViewThenLiftsTheField) {
    make(412, 915);
    QLineEdit* e = long_view().front();
    ASSERT_FALSE(fully_visible(e));
    const int reserved = c().keyboard_reveal().reserved_height();
    focus(e);
    ASSERT_FALSE(c().keyboard_reveal().keyboard_spacer().isNull());
    // The spacer grows at once on focus, before any scrolling, because without it a field at the
    // end of the view would have no range to be lifted into.
    EXPECT_EQ(c().keyboard_reveal().keyboard_spacer()->minimumHeight(), reserved);
    EXPECT_EQ(c().keyboard_reveal().keyboard_focus().data(), e);
    EXPECT_EQ(scheduler.pending_of(platform::FakeScheduler::Kind::Frame), 1u) << "the first step waits for the next frame";
    const int at_focus = scroll_value();

    run_due();  // the next frame
    EXPECT_TRUE(fully_visible(e));
    const int first = scroll_value();
    EXPECT_GT(first, at_focus);
    const QRect in_view(e->mapTo(c().current_scroll()->viewport(), QPoint(0, 0)), e->size());
    // QRect::bottom() is the last row inside the rectangle, so a field flush with the lower edge
    // ends at height - 1.
    EXPECT_EQ(in_view.bottom(), c().current_scroll()->viewport()->height() - 1) << "scrolled the smallest distance";

    // Just short of the 0.3 second wait, so nothing may move yet; the next hundredth completes it
    // and brings the lift.
    advance(0.29);
    EXPECT_EQ(scroll_value(), first);
    advance(0.01);
    const int lifted = scroll_value();
    const int max = c().current_scroll()->verticalScrollBar()->maximum();
    // The lift is 0.72 of the reserved height: 0.72 * 403 = 290.16, so 290 pixels, cut off at the
    // end of the scroll range.
    EXPECT_EQ(lifted, std::min(max, first + static_cast<int>(std::lround(0.72 * reserved))));
    EXPECT_TRUE(fully_visible(e));

    advance(0.35);
    EXPECT_EQ(scroll_value(), lifted) << "the last step only makes sure the field is still in view";
    EXPECT_EQ(scheduler.pending(), 0u);

    focus(c().current_scroll()->widget());  // tap elsewhere
    unfocus();
    EXPECT_EQ(c().keyboard_reveal().keyboard_spacer()->minimumHeight(), 0);
    EXPECT_TRUE(c().keyboard_reveal().keyboard_focus().isNull());
}

TEST_F(NumberFields, LeavingBeforeTheLiftGetsNoExtraScroll) {
    make(412, 915);
    auto fields = long_view(2);
    focus(fields[1]);
    run_due();
    const int first = scroll_value();
    unfocus();
    EXPECT_EQ(c().keyboard_reveal().keyboard_spacer()->minimumHeight(), 0) << "the reserved room is given back at once";
    advance(1.0);
    // Not an equality: taking the spacer away shortens the range, which may pull the position
    // back.
    EXPECT_LE(scroll_value(), first) << "a field that had lost the focus was scrolled further";
}

// Leaving the first field gives back the spacer and clears the remembered focus, so entering the
// second has to set both again. Steps still pending for the first field must not win over the new
// reveal.
TEST_F(NumberFields, MovingStraightToAnotherFieldRestartsTheReveal) {
    make(412, 915);
    auto fields = long_view(2);
    focus(fields[0]);
    run_due();
    focus(fields[1]);
    EXPECT_EQ(c().keyboard_reveal().keyboard_focus().data(), fields[1]);
    EXPECT_EQ(c().keyboard_reveal().keyboard_spacer()->minimumHeight(), c().keyboard_reveal().reserved_height());
    advance(1.0);
    EXPECT_TRUE(fully_visible(fields[1]));
}

TEST_F(NumberFields, ARevealThatOutlivesItsViewDoesNothing) {
    start(412, 915);
    QLineEdit* e = long_view().front();
    // The reveal steps are now pending; the change of view destroys their field and scroll area
    // before they come due.
    focus(e);
    c()._show_home();
    pump();
    advance(1.0);  // must neither crash nor touch the new view
    EXPECT_EQ(c().current_view(), "home");
}

TEST_F(NumberFields, NoRevealWithoutAScrollArea) {
    make();
    c()._clear();
    QVBoxLayout* column = c()._root(false);
    auto* e = new ui::KitLineEdit;
    c()._prepare_numeric_input(e);
    column->addWidget(e);
    pump();
    focus(e);
    EXPECT_TRUE(c().keyboard_reveal().keyboard_spacer().isNull());
    // With nothing to scroll, the focus must not even schedule a step.
    EXPECT_EQ(scheduler.pending(), 0u);
}

TEST_F(NumberFields, RoomAndRevealOnlyWhereTheKeyboardComesUpOnTheScreen) {
    // A phone brings its keyboard up over the lower part of the window; a desktop types from
    // a keyboard outside it, where the reserved room would only push the view up for nothing.
    for (const bool on_screen : {true, false}) {
        SCOPED_TRACE(on_screen ? "keyboard on the screen" : "keyboard outside the window");
        // Chosen before make(), so the reserved height, the fields and their focus handling all
        // meet the same kind of keyboard.
        keyboard.on_screen = on_screen;
        make(412, 800);
        EXPECT_EQ(c().keyboard_reveal().reserved_height(), on_screen ? 352 : 0);
        auto fields = long_view(2);
        // A field near the end, already in view: only the lift would move it.
        c().current_scroll()->verticalScrollBar()->setValue(c().current_scroll()->verticalScrollBar()->maximum());
        pump();
        ASSERT_TRUE(fully_visible(fields[0]));
        // The view already stands at the end of its range, so a larger value later is possible
        // only because the spacer has extended that range.
        const int before = scroll_value();
        focus(fields[0]);
        EXPECT_EQ(fields[0]->text(), "") << "a lone 0 is still cleared for typing";
        advance(1.0);
        // The spacer may not exist at all when the keyboard is off the screen; that counts as no
        // room kept.
        const int spacer_h = c().keyboard_reveal().keyboard_spacer().isNull() ? 0 : c().keyboard_reveal().keyboard_spacer()->minimumHeight();
        if (on_screen) {
            EXPECT_EQ(spacer_h, 352);
            EXPECT_GT(scroll_value(), before) << "the field is lifted above the keyboard";
        } else {
            EXPECT_EQ(spacer_h, 0) << "room kept for a keyboard that never comes";
            EXPECT_EQ(scroll_value(), before) << "the view scrolled away from where the player clicked";
            EXPECT_EQ(scheduler.pending(), 0u);
        }
        // The 0 is put back with either kind of keyboard, as the text handling does not depend on
        // the reveal.
        focus(fields[1]);
        EXPECT_EQ(fields[0]->text(), "0");
    }
}

// The reveal test steps by literal times, 0.29 + 0.01 and then 0.35, so changing a constant means
// changing those too. Together the waits last 0.65 seconds, which is why advance(1.0) covers a
// whole reveal.
TEST_F(NumberFields, RevealTimingConstants) {
    EXPECT_DOUBLE_EQ(KeyboardReveal::REVEAL_FIRST_WAIT_SECONDS, 0.3);
    EXPECT_DOUBLE_EQ(KeyboardReveal::REVEAL_SECOND_WAIT_SECONDS, 0.35);
}

}  // namespace
}  // namespace zirk::testing
