// Messages, confirmations and toasts: what they show, how they stack, and that nothing
// below a dialog can be reached while it is open.
#include <QPointer>

#include <cstddef>
#include <string>
#include <vector>
#include <QVBoxLayout>

#include "screens/support/controller_fixture.h"

namespace zirk::testing {
namespace {

// Opens messages, confirmations and toasts on a phone-sized window and checks their look,
// stacking, focus and what they let through. The tests call the controller's dialog methods, run
// the pending events with pump(), and then press a button by its caption or a point of the window.
// Closing has two steps that several tests depend on: the press hides the dialog at once, but the
// widget is destroyed only when events run, so handlers of that press still find it. Showing
// another view removes the open dialogs with the old one.
class Dialogs : public ControllerTest {
protected:
    void SetUp() override { start(412, 915); }

    // A view whose one big button counts its presses.
    ui::KitButton* counting_view(int* presses) {
        // The settings serve only as a view to put the button in. Its minimum height of 700 in a
        // window 915 high leaves plenty of it outside a dialog's card, so a press beside the card
        // would reach it if the dimmed layer let it through. The counter is kept by pointer and
        // must outlive the button.
        c()._show_settings();
        pump();
        ui::KitButton* b = c()._button(nullptr, QStringLiteral("ПОД ДИАЛОГОМ"));
        b->setMinimumHeight(700);
        // The button was made without a parent; adding it to the view's layout gives it one, so
        // the test must not delete it.
        c().scaffold().screen()->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, [presses] { ++*presses; });
        pump();
        return b;
    }
};

TEST_F(Dialogs, ToastShowsTheAppNameTheMessageAndOneButton) {
    QWidget* overlay = c()._toast(QStringLiteral("Введите имена игроков"));
    pump();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->objectName(), "PremiumDialogOverlay");
    EXPECT_DOUBLE_EQ(static_cast<DialogOverlay*>(overlay)->alpha(), 0.72);
    EXPECT_EQ(overlay->geometry(), c().rect()) << "the dimmed layer covers the whole window";
    EXPECT_EQ(dialog_title(overlay), "ZIRK Dedora");
    EXPECT_EQ(dialog_message(overlay), "Введите имена игроков");
    const auto buttons = overlay->findChildren<ui::KitButton*>();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), "ПОНЯТНО");
    EXPECT_EQ(buttons[0]->kind(), ui::ButtonKind::Primary);
    // The height and font are compared with the controller's own scaling, so these two checks
    // follow the scale, while the title and the message have fixed pixel sizes for this window.
    EXPECT_EQ(buttons[0]->minimumHeight(), c()._rh(50));
    EXPECT_EQ(buttons[0]->font().pixelSize(), c()._rf(16));
    auto* title = overlay->findChild<QLabel*>(QStringLiteral("DialogTitle"));
    EXPECT_EQ(title->font().pixelSize(), 18);
    auto* message = overlay->findChild<QLabel*>(QStringLiteral("DialogMessage"));
    EXPECT_EQ(message->font().pixelSize(), 15);
    EXPECT_TRUE(message->wordWrap());
    EXPECT_GE(message->width(), 250);
    auto* logo = overlay->findChild<ImageBox*>(QStringLiteral("DialogLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(46, 46));
    EXPECT_FALSE(logo->pixmap().isNull()) << "the logo picture did not load";
    EXPECT_EQ(overlay->findChildren<ui::Divider*>().size(), 2);
    QWidget* card = overlay->findChild<QWidget*>(QStringLiteral("PremiumDialogOverlayCard"));
    ASSERT_NE(card, nullptr);
    EXPECT_GE(card->width(), 306);
    // The card's geometry is relative to the overlay. It can be compared with the window directly
    // because the overlay was found above to cover all of it. One pixel is allowed for rounding
    // when the sizes differ in parity.
    EXPECT_NEAR(card->geometry().center().x(), c().rect().center().x(), 1);
    EXPECT_NEAR(card->geometry().center().y(), c().rect().center().y(), 1);
}

TEST_F(Dialogs, LongMessagesWrapInsideTheWindowAndBlankLinesStay) {
    // Eighty times six characters make 480, far more than one line of the card can hold, so the
    // label has to wrap.
    const QString long_text = QString(QStringLiteral("Слово ")).repeated(80);
    QWidget* overlay = c()._toast(long_text);
    pump();
    QWidget* card = overlay->findChild<QWidget*>(QStringLiteral("PremiumDialogOverlayCard"));
    auto* message = overlay->findChild<QLabel*>(QStringLiteral("DialogMessage"));
    EXPECT_GE(card->width(), 306);
    EXPECT_LE(card->width(), c().width()) << "a long message pushed the card out of the window";
    EXPECT_GT(message->height(), 3 * message->fontMetrics().height()) << "the long message did not wrap";
    EXPECT_TRUE(c().rect().contains(card->geometry())) << "card runs off the screen";

    c()._clear();
    QWidget* blank = c()._show_premium_dialog(QStringLiteral("Т"), QStringLiteral("одна\n\nтри"), QStringLiteral("OK"));
    pump();
    auto* m = blank->findChild<QLabel*>(QStringLiteral("DialogMessage"));
    EXPECT_EQ(m->text(), "одна\n\nтри");
    // Three lines are expected: the first word, the blank line and the last word. With a line
    // height of 20 the label must be at least 58 high, while a swallowed blank line would leave
    // about 40.
    EXPECT_GE(m->height(), 3 * m->fontMetrics().height() - 2) << "the blank line is shown";
}

TEST_F(Dialogs, InAWideWindowTheyKeepToTheViewsColumnOutsideAGame) {
    // A confirmation whose buttons would widen it well past the column.
    const QString long_text = QString(QStringLiteral("ПОДТВЕРДИТЬ ")).repeated(6).trimmed();
    resize(1280, 800);
    for (const char* view : {"settings", "game"}) {
        SCOPED_TRACE(view);
        c()._clear();
        // Only the name of the current view is changed; no game is opened. The same confirmation
        // is built both times, so the difference in width comes from that name alone.
        c().set_current_view(QString::fromLatin1(view));
        QWidget* overlay = c()._show_premium_confirm(QStringLiteral("Т"), QStringLiteral("Да?"), long_text, [] {});
        pump();
        QWidget* card = overlay->findChild<QWidget*>(QStringLiteral("PremiumConfirmOverlayCard"));
        ASSERT_NE(card, nullptr);
        // The centre of a window 1280 wide is 640, for both views.
        EXPECT_NEAR(card->mapTo(&c(), QPoint(0, 0)).x() + card->width() / 2.0, 640.0, 1.0) << "not centred";
        if (QLatin1String(view) == QLatin1String("game")) {
            EXPECT_GT(card->width(), 600) << "the game's dialogs may use the whole window";
        } else {
            // The column is 600 wide and the card keeps 12 free on each side, which leaves 576.
            // Centred on 640, such a card reaches from 352 to 928.
            EXPECT_LE(card->width(), 600 - 2 * 12) << "the card is wider than the view's column";
        }
    }
}

TEST_F(Dialogs, MessagesArePlainText) {
    const QString marked_up = QStringLiteral("<b>Игрок</b> <img src=x>");
    QWidget* overlay = c()._toast(marked_up);
    pump();
    auto* m = overlay->findChild<QLabel*>(QStringLiteral("DialogMessage"));
    ASSERT_NE(m, nullptr);
    // The format is the check that matters. A QLabel left at its default guesses whether a text is
    // rich and would draw these tags as markup, while text() would return the same string either
    // way.
    EXPECT_EQ(m->textFormat(), Qt::PlainText);
    EXPECT_EQ(m->text(), marked_up) << "the message is shown as typed, its tags as letters";
}

TEST_F(Dialogs, ButtonClicksThenCloses) {
    c()._toast(QStringLiteral("А"));
    pump();
    // Cleared after the dialog has opened, so that the single play expected below can come only
    // from the press.
    sound.plays.clear();
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    EXPECT_TRUE(dialogs().isEmpty());
    ASSERT_EQ(sound.plays.size(), 1u);
    EXPECT_EQ(sound.plays[0].clip, platform::SoundClip::UiClick);
}

TEST_F(Dialogs, RemovalIsDeferredButPressesStopAtOnce) {
    // A QPointer turns null when its widget is destroyed. This lets the test tell a hidden dialog
    // from a deleted one without touching freed memory.
    QPointer<QWidget> overlay = c()._toast(QStringLiteral("А"));
    pump();
    QAbstractButton* ok = button(QStringLiteral("ПОНЯТНО"));
    bool still_there_in_handler = false;
    // Qt runs the handlers of a signal in the order they were connected, so this one comes after
    // those the dialog connected when it was built. It sees the state they leave behind: the
    // overlay must still exist as a child of the controller.
    QObject::connect(ok, &QAbstractButton::clicked, [&] {
        // The button's handlers run with the dialog still on the stage.
        still_there_in_handler = !overlay.isNull() && overlay->parent() == controller.get();
    });
    // click() runs the handlers before it returns, and no events are processed until pump(). The
    // checks in between therefore see the dialog closed but not yet destroyed.
    ok->click();
    EXPECT_TRUE(still_there_in_handler);
    EXPECT_FALSE(overlay.isNull());
    EXPECT_FALSE(overlay->isVisible()) << "a closed dialog still takes presses until the frame ends";
    pump();
    EXPECT_TRUE(overlay.isNull()) << "the closed dialog is destroyed at the end of the frame";
}

TEST_F(Dialogs, ToastsStackAndAreDismissedTopFirst) {
    c()._toast(QStringLiteral("первый"));
    c()._toast(QStringLiteral("второй"));
    pump();
    ASSERT_EQ(dialogs().size(), 2);
    EXPECT_EQ(dialog_message(top_dialog()), "второй");
    // Both toasts have a button with this caption. The message left afterwards shows that the
    // upper one was pressed.
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_message(top_dialog()), "первый");
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(Dialogs, ConfirmationLayout) {
    QWidget* overlay = c()._show_premium_confirm(QStringLiteral("НОВАЯ ИГРА"), QStringLiteral("Начать?"),
                                                 QStringLiteral("НАЧАТЬ НОВУЮ"), [] {});
    pump();
    EXPECT_EQ(overlay->objectName(), "PremiumConfirmOverlay");
    EXPECT_DOUBLE_EQ(static_cast<DialogOverlay*>(overlay)->alpha(), 0.74);
    EXPECT_EQ(dialog_title(overlay), "НОВАЯ ИГРА");
    auto* cancel = qobject_cast<ui::KitButton*>(button(QStringLiteral("ОТМЕНА")));
    auto* confirm = qobject_cast<ui::KitButton*>(button(QStringLiteral("НАЧАТЬ НОВУЮ")));
    ASSERT_TRUE(cancel && confirm);
    EXPECT_EQ(cancel->kind(), ui::ButtonKind::Secondary);
    EXPECT_EQ(confirm->kind(), ui::ButtonKind::Primary);
    EXPECT_EQ(cancel->minimumHeight(), c()._rh(46));
    EXPECT_EQ(cancel->font().pixelSize(), c()._rf(17));
    EXPECT_LT(cancel->x(), confirm->x()) << "cancel stands on the left";
    EXPECT_NEAR(cancel->width(), confirm->width(), 1) << "the two buttons share the row equally";
    // The two x values can be subtracted directly because the buttons stand in the same row. The
    // gap of 8 counts again in the logo's width: two buttons of 130 would need a logo of 268.
    EXPECT_EQ(confirm->x() - (cancel->x() + cancel->width()), 8);
    auto* logo = overlay->findChild<ImageBox*>(QStringLiteral("DialogLogo"));
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->height(), 44);
    EXPECT_EQ(logo->width(), cancel->width() + confirm->width() + 8) << "the logo spans the card's inner width";
}

TEST_F(Dialogs, CancelNeverRunsTheActionConfirmRunsItOnce) {
    int runs = 0;
    c()._show_premium_confirm(QStringLiteral("Т"), QStringLiteral("С"), QStringLiteral("ДА"), [&] { ++runs; });
    pump();
    ASSERT_TRUE(click(QStringLiteral("ОТМЕНА")));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(runs, 0);

    c()._show_premium_confirm(QStringLiteral("Т"), QStringLiteral("С"), QStringLiteral("ДА"), [&] { ++runs; });
    pump();
    QAbstractButton* yes = button(QStringLiteral("ДА"));
    ASSERT_NE(yes, nullptr);
    // The button is kept in a pointer and pressed twice with no pump() in between. The first press
    // closes the dialog but leaves the button alive, so the second still reaches it and must not
    // run the action again. After pump() the pointer would be dangling.
    yes->click();
    yes->click();  // a second press within the same frame
    pump();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(dialogs().isEmpty());
}

TEST_F(Dialogs, ConfirmClicksBeforeTheActionRuns) {
    std::size_t plays_when_run = 0;
    // The action records how many sounds have been played when it runs. A count of 1 means the
    // click came first; 0 would mean that the action ran before it or did not run.
    c()._show_premium_confirm(QStringLiteral("Т"), QStringLiteral("С"), QStringLiteral("ДА"),
                              [&] { plays_when_run = sound.plays.size(); });
    pump();
    sound.plays.clear();
    ASSERT_TRUE(click(QStringLiteral("ДА")));
    EXPECT_EQ(plays_when_run, 1u);
}

TEST_F(Dialogs, AnActionThatShowsAMessageLeavesOnlyThatMessage) {
    // The action opens a new dialog while the confirmation is still closing. Removing the old one
    // must not take the new one along, which the title and the object name check at the end.
    c()._show_premium_confirm(QStringLiteral("ОЧИСТИТЬ ИСТОРИЮ"), QStringLiteral("Удалить?"), QStringLiteral("УДАЛИТЬ"), [&] {
        c()._show_premium_dialog(QStringLiteral("ГОТОВО"), QStringLiteral("История игр очищена."), QStringLiteral("ПОНЯТНО"));
    });
    pump();
    ASSERT_TRUE(click(QStringLiteral("УДАЛИТЬ")));
    ASSERT_EQ(dialogs().size(), 1);
    EXPECT_EQ(dialog_title(top_dialog()), "ГОТОВО");
    EXPECT_EQ(top_dialog()->objectName(), "PremiumDialogOverlay");
}

TEST_F(Dialogs, AnActionThatRebuildsTheViewTakesTheDialogAlong) {
    // The action replaces the view while the dialog's own button is still handling its press, so
    // closing has to cope with a dialog that the view change removes as well.
    c()._show_premium_confirm(QStringLiteral("Т"), QStringLiteral("С"), QStringLiteral("ДА"), [&] { c()._show_home(); });
    pump();
    ASSERT_TRUE(click(QStringLiteral("ДА")));
    EXPECT_TRUE(dialogs().isEmpty());
    EXPECT_EQ(c().current_view(), "home");
}

TEST_F(Dialogs, TheDimmedAreaSwallowsEveryPress) {
    int presses = 0;
    ui::KitButton* below = counting_view(&presses);
    // A point near the button's corner, in window coordinates. It must fall outside the card,
    // since the press is meant for the dimmed area, and the first press proves that it reaches the
    // button while no dialog is open.
    const QPoint on_button = below->mapTo(controller.get(), QPoint(10, 10));
    click_at(on_button);
    ASSERT_EQ(presses, 1) << "the view button can be pressed before the dialog opens";

    bool ran = false;
    c()._show_premium_confirm(QStringLiteral("Т"), QStringLiteral("С"), QStringLiteral("ДА"), [&] { ran = true; });
    pump();
    click_at(on_button);
    EXPECT_EQ(presses, 1) << "a press on the dimmed area reached the view below";
    EXPECT_EQ(dialogs().size(), 1) << "a press on the dimmed area closed the dialog";
    EXPECT_FALSE(ran);

    // A second dialog shields the first one too.
    c()._toast(QStringLiteral("сверху"));
    pump();
    QAbstractButton* lower_confirm = button(QStringLiteral("ДА"));
    ASSERT_NE(lower_confirm, nullptr);
    const QPoint on_lower = lower_confirm->mapTo(controller.get(), lower_confirm->rect().center());
    // childAt() gives the topmost visible widget at the point, the one a press would reach. It
    // must be the toast's overlay or something inside it, although the confirmation's button lies
    // at the same place.
    QWidget* hit = c().childAt(on_lower);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(hit == top_dialog() || top_dialog()->isAncestorOf(hit))
        << "the confirmation below the toast can be reached through it";
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    click(button(QStringLiteral("ДА")));
    EXPECT_TRUE(ran);
    click_at(on_button);
    // One press came before the dialogs and one after them, so 2 also shows that the press made in
    // between was dropped and not delivered late.
    EXPECT_EQ(presses, 2) << "the view is reachable again once the dialogs are gone";
}

TEST_F(Dialogs, AToastFollowedByAViewChangeIsNotSeen) {
    c()._toast(QStringLiteral("не видно"));
    // There is no pump() between the two calls, so the view changes before the toast has had a
    // frame of its own.
    c()._show_settings();
    pump();
    EXPECT_TRUE(dialogs().isEmpty());
}

// The keyboard follows the dialog into its card (no key reaches the field under it) and
// comes back to the field when the dialog closes.
TEST_F(Dialogs, ShowingADialogTakesTheFocusAndClosingItGivesItBack) {
    c()._show_settings();
    pump();
    auto* edit = new ui::KitLineEdit;
    c().scaffold().screen()->addWidget(edit);
    pump();
    // The field must really hold the focus first; otherwise the last check could not show that
    // closing the dialog gave it back.
    focus(edit);
    ASSERT_TRUE(edit->hasFocus());
    c()._toast(QStringLiteral("А"));
    pump();
    EXPECT_FALSE(edit->hasFocus());
    ASSERT_TRUE(click(QStringLiteral("ПОНЯТНО")));
    pump();
    EXPECT_TRUE(edit->hasFocus());
}

}  // namespace
}  // namespace zirk::testing
