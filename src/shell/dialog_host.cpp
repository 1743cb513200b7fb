// The message dialog, the confirmation, the toast and the start-up notice: cards over a dimmed stage.
#include "shell/dialog_host.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QSizePolicy>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include "screens/shell.h"
#include "screens/stage_widgets.h"
#include "shell/app_files.h"
#include "shell/scaffold.h"
#include "storage/data_files.h"

namespace zirk {

namespace {

// Builds the modal cards the shell lays over its stage. Each one starts as a frame (overlay,
// centred card, content column), gets a logo, a title and a message between dividers, then its
// buttons, and last hands those buttons to the overlay for keyboard use. The message, offer, toast
// and start-up notice share one message frame, while the confirmation lays out its own logo and a
// row of two buttons. Callbacks are moved out of shared holders when pressed, so that a repeated
// click finds nothing left to run.
constexpr int CARD_MIN_WIDTH = 306;
constexpr int MESSAGE_MIN_WIDTH = 250;
constexpr int CARD_SIDE_ROOM = 12;  // kept free between the card and the window's sides

// Plain pointers into the widget tree, which own nothing; they serve only while a dialog is being
// put together.
struct DialogFrame {
    DialogOverlay* overlay;
    QWidget* body;  // the card's content, which owns what the dialog lays into it
    QVBoxLayout* content;
};

// Overlay on top of everything, a centring box, the gold card and its content column.
DialogFrame make_dialog_frame(Shell& c, double alpha, const QString& name) {
    // Created without a parent and given to the shell only at the end, once the card and its empty
    // content column are in place.
    auto* overlay = new DialogOverlay(alpha);
    overlay->setObjectName(name);
    auto* centre = new QVBoxLayout(overlay);
    centre->setContentsMargins(0, 0, 0, 0);

    ui::Card* card = c._premium_card(overlay, ui::Accent::Gold);
    card->setObjectName(name + QStringLiteral("Card"));
    card->setMinimumWidth(CARD_MIN_WIDTH);
    // The outer max keeps the maximum from falling below the minimum on a narrow column: a column
    // of 360 allows 336, while one of 320 would leave 296 and so gets 306.
    card->setMaximumWidth(std::max(CARD_MIN_WIDTH, view_column_width(c) - 2 * CARD_SIDE_ROOM));
    centre->addWidget(card, 0, Qt::AlignCenter);

    auto* inner = new QWidget;
    auto* content = new QVBoxLayout(inner);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(10);
    card->add(inner);

    c._add_layer(overlay);
    return {overlay, inner, content};
}

// Whole pixels, left and right sides together.
struct BoxStyleMargins {
    int total;
};

// Left and right inner margins plus borders of a kit button, where its text may not go.
BoxStyleMargins button_side_margins(const ui::KitButton* b) {
    const ui::BoxStyle& st = b->state_style(ui::KitButton::Normal);
    const double sides = st.margin_or_zero(ui::BoxStyle::Left) + st.margin_or_zero(ui::BoxStyle::Right) +
                         st.border_width[ui::BoxStyle::Left] + st.border_width[ui::BoxStyle::Right];
    // Rounded up, so that a fraction of a pixel is not taken from the text: sides of 10.4 and 10.4
    // with borders of 1 and 1 make 22.8, counted as 23.
    return {static_cast<int>(std::ceil(sides))};
}

void add_title_and_message(Shell& c, QVBoxLayout* content, const QString& title, const QString& message) {
    // The column is the top layout of the card's inner widget, so this is that widget, and the
    // labels and dividers are made as its children. A layout nested in another one would not do as
    // `content` in the same way.
    QWidget* body = content->parentWidget();
    content->addWidget(c._premium_divider(body));
    ui::KitLabel* title_label = c._label(body, title, 18, ui::GOLD, true);
    title_label->setObjectName(QStringLiteral("DialogTitle"));
    content->addWidget(title_label);
    ui::KitLabel* message_label = c._label(body, message, 15, ui::TEXT, true);
    message_label->setObjectName(QStringLiteral("DialogMessage"));
    message_label->setWordWrap(true);
    // A wrapping label can otherwise be squeezed into a narrow, tall column.
    message_label->setMinimumWidth(MESSAGE_MIN_WIDTH);
    content->addWidget(message_label);
    content->addWidget(c._premium_divider(body));
}

// A card of the least width is wider than 306 where that lets the texts of the buttons of a
// row show whole (the buttons would cut them off), as far as the window allows.
void widen_for_buttons(Shell& c, QWidget* overlay, std::initializer_list<ui::KitButton*> row) {
    auto* card = overlay->findChild<ui::Card*>();
    if (card == nullptr || row.size() == 0) return;
    int widest = 0;
    for (ui::KitButton* b : row) {
        const BoxStyleMargins m = button_side_margins(b);
        // The widest button sets the measure for the whole row, as buttons of equal stretch share
        // the width evenly. The 12 is spare room beyond the text and the sides.
        widest = std::max(widest, b->fontMetrics().horizontalAdvance(b->text()) + m.total + 12);
    }
    const auto& style = card->card_style();
    const int card_sides = static_cast<int>(std::ceil(style.margin_or_zero(ui::BoxStyle::Left) +
                                                      style.margin_or_zero(ui::BoxStyle::Right)));
    // The 8 is the spacing of the confirmation's row and must change with it. Two buttons of 150
    // in a card with sides of 24 want 2 * 150 + 8 + 24 = 332.
    const int wanted = static_cast<int>(row.size()) * widest + 8 * (static_cast<int>(row.size()) - 1) + card_sides;
    // The same limit as the card's maximum width. It is never below CARD_MIN_WIDTH, which
    // std::clamp needs, since its lower bound may not exceed its upper one.
    const int room = std::max(CARD_MIN_WIDTH, view_column_width(c) - 2 * CARD_SIDE_ROOM);
    card->setMinimumWidth(std::clamp(wanted, CARD_MIN_WIDTH, room));
}

// The message dialog up to its buttons: the overlay, the logo in its row, the title and
// the message between dividers.
DialogFrame message_frame(Shell& c, const QString& title_text, const QString& message) {
    DialogFrame frame = make_dialog_frame(c, 0.72, QStringLiteral("PremiumDialogOverlay"));

    auto* logo_row = new QHBoxLayout;
    logo_row->setContentsMargins(0, 0, 0, 0);
    auto* logo = c._picture(frame.body, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("DialogLogo"));
    logo->setFixedSize(46, 46);
    logo_row->addWidget(logo, 0, Qt::AlignCenter);
    frame.content->addLayout(logo_row);

    add_title_and_message(c, frame.content, title_text, message);
    return frame;
}

// The button of a message dialog, which closes it.
ui::KitButton* closing_button(Shell& c, const DialogFrame& frame, const QString& text) {
    ui::KitButton* button = c._button(frame.body, text, ui::ButtonKind::Primary, 50);
    button->set_font_px(c._rf(16));
    QPointer<DialogOverlay> overlay(frame.overlay);
    QObject::connect(button, &QPushButton::clicked, frame.overlay, [overlay] {
        if (overlay) overlay->close_dialog();
    });
    frame.content->addWidget(button);
    return button;
}

// A press on `button` asks for the dialog's removal and then runs `action`, in the same
// press, at most once.
void close_then_run(DialogOverlay* dialog, QAbstractButton* button, std::function<void()> action) {
    QPointer<DialogOverlay> overlay(dialog);
    // Shared, because the handler's captures are const in a lambda that is not mutable, yet it has
    // to empty the function after the first press.
    auto pending = std::make_shared<std::function<void()>>(std::move(action));
    QObject::connect(button, &QAbstractButton::clicked, dialog, [overlay, pending] {
        // A dialog already on its way out, by this button or another way, ignores further presses.
        if (!overlay || overlay->closing()) return;
        overlay->close_dialog();
        // Moved to a local, so that the action does not depend on the dialog's handler while it
        // runs. The holder is then cleared explicitly, as a moved-from std::function is not
        // guaranteed to be empty.
        std::function<void()> run = std::move(*pending);
        *pending = nullptr;
        if (run) run();
    });
}

}  // namespace

QWidget* DialogHost::show_message(const QString& title_text, const QString& message, const QString& action_text) {
    DialogFrame frame = message_frame(shell_, title_text, message);
    ui::KitButton* button = closing_button(shell_, frame, action_text);
    frame.overlay->take_keyboard({button}, button);
    return frame.overlay;
}

QWidget* DialogHost::show_offer(const QString& title_text, const QString& message, const QString& offer_text,
                               std::function<void()> offer_cb, const QString& action_text) {
    DialogFrame frame = message_frame(shell_, title_text, message);
    ui::KitButton* offer = shell_._button(frame.body, offer_text, ui::ButtonKind::Gold, 50);
    offer->set_font_px(shell_._rf(16));
    frame.content->addWidget(offer);
    ui::KitButton* button = closing_button(shell_, frame, action_text);
    // The two buttons stand one above the other, so the offer is measured as a row of one, with no
    // gap added.
    widen_for_buttons(shell_, frame.overlay, {offer});

    close_then_run(frame.overlay, offer, std::move(offer_cb));
    // The buttons go in the order they are shown, with the closing one named separately, as in the
    // confirmation.
    frame.overlay->take_keyboard({offer, button}, button);
    return frame.overlay;
}

QWidget* DialogHost::show_confirm(const QString& title_text, const QString& message,
                                  const QString& confirm_text, std::function<void()> confirmed_cb) {
    DialogFrame frame = make_dialog_frame(shell_, 0.74, QStringLiteral("PremiumConfirmOverlay"));

    auto* logo = shell_._picture(frame.body, QStringLiteral("assets/zirk_logo.png"));
    logo->setObjectName(QStringLiteral("DialogLogo"));
    logo->setFixedHeight(44);
    // The picture widget takes the column's full width at a fixed height, so it needs no centring
    // row of its own.
    logo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    frame.content->addWidget(logo);

    add_title_and_message(shell_, frame.content, title_text, message);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    ui::KitButton* cancel = shell_._button(frame.body, QStringLiteral("ОТМЕНА"), ui::ButtonKind::Secondary, 46);
    ui::KitButton* confirm = shell_._button(frame.body, confirm_text, ui::ButtonKind::Primary, 46);
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    frame.content->addLayout(row);
    widen_for_buttons(shell_, frame.overlay, {cancel, confirm});

    QPointer<DialogOverlay> overlay(frame.overlay);
    QObject::connect(cancel, &QPushButton::clicked, frame.overlay, [overlay] {
        if (overlay) overlay->close_dialog();
    });
    close_then_run(frame.overlay, confirm, std::move(confirmed_cb));
    frame.overlay->take_keyboard({cancel, confirm}, cancel);
    return frame.overlay;
}

// An ordinary message dialog: no timer is started here to take it away.
QWidget* DialogHost::toast(const QString& message) {
    return show_message(QStringLiteral("ZIRK Dedora"), message, QStringLiteral("ПОНЯТНО"));
}

void DialogHost::tell_unreadable_files() {
    const AppFiles& files = shell_.files();
    QStringList notes;
    // This flag comes from the last read of the game file; nothing is read again here.
    if (files.game_file_unreadable()) {
        notes << QString::fromUtf8(GAME_UNREADABLE_MESSAGE) + QLatin1Char('\n') + files.data_file_line(SAVE_PATH);
    }
    (void)files.load_settings();
    // The settings are loaded just before for the sake of this flag alone, and the values are
    // dropped.
    if (files.settings_file_unreadable()) {
        notes << QString::fromUtf8(SETTINGS_UNREADABLE_MESSAGE) + QLatin1Char('\n') + files.data_file_line(SETTINGS_PATH);
    }
    // Both notes share one dialog, parted by an empty line, so the user closes one card and not
    // two.
    if (!notes.isEmpty()) toast(notes.join(QStringLiteral("\n\n")));
}

void DialogHost::show_startup_notice(const QString& message, const QString& button_text,
                                     std::function<void()> then) {
    auto* backdrop = new ImageBox(QStringLiteral("assets/ui/ui_bg.png"), ImageBox::Fit::Stretch);
    backdrop->setObjectName(QStringLiteral("NoticeBackdrop"));
    // Added before the message, so that the dialog's overlay comes above it.
    shell_._add_layer(backdrop);
    QWidget* overlay = show_message(QStringLiteral("ZIRK Dedora"), message, button_text);
    // The dialog's own handler closes it first; then the app goes on (or ends).
    auto* button = overlay->findChild<QAbstractButton*>();
    if (button == nullptr) return;
    auto next = std::make_shared<std::function<void()>>(std::move(then));
    // Qt calls the slots of a signal in the order they were connected, so the closing handler made
    // in show_message runs before this one. The context is the stage and not the overlay, so the
    // connection does not hang on the dialog's lifetime.
    QObject::connect(button, &QAbstractButton::clicked, shell_.stage(), [next] {
        std::function<void()> run = std::move(*next);
        *next = nullptr;
        if (run) run();
    });
}

}  // namespace zirk
