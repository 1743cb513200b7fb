// The settlement screen: the final balances, the table cost and what each player paid
// (each keystroke stored in the record and written to the active game file), the
// transfers that square everybody with the result to share, and completion into the
// archive. The arithmetic is the engine's (core/settlement.h), the shared text too
// (core/statistics.h).
#include "screens/settlement_screen.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include <QHBoxLayout>
#include <QMetaObject>
#include <QVBoxLayout>

#include "core/game.h"
#include "core/name_key.h"
#include "core/settlement.h"
#include "core/setup.h"
#include "core/statistics.h"
#include "screens/box_holders.h"
#include "storage/data_files.h"
#include "ui/panel_vbox.h"
#include "ui/widgets.h"

namespace zirk {

namespace {

ui::KitLineEdit* number_field(StageKit& kit, Shell& shell, Money value) {
    auto* field = new ui::KitLineEdit;
    kit._style_input(field);
    field->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    field->setText(QString::number(value));
    shell._prepare_numeric_input(field);
    return field;
}

// A player's name beside a field or an amount: wraps at word boundaries and is cut off
// rather than pushing what stands beside it out of the window.
QLabel* fitted_name(QLabel* name) {
    name->setWordWrap(true);
    if (auto* kit = qobject_cast<ui::KitLabel*>(name)) kit->set_clip_text(true);
    return name;
}

}  // namespace

SettlementScreen::SettlementScreen(Shell& shell) : Screen(shell) {}

SettlementScreen::~SettlementScreen() {
    // The app is going with the game on its way to the archive: the write is waited for and
    // the active game file follows its result, so that the game is neither lost nor settled
    // twice at the next start.
    if (saving_ && append_) {
        saving_ = false;
        _settle_files(append_->wait());
    }
}

void SettlementScreen::show(const json& state) {
    // More players than a game can have: damaged, the way the game screen takes it.
    if (player_count(state) > static_cast<Money>(MAX_PLAYERS)) {
        shell_._show_home();
        shell_._toast(QStringLiteral("Повреждено состояние игры"));
        return;
    }
    game_state() = state.is_object() ? state : json::object();
    table_cost_edit_ = nullptr;
    payment_edits_.clear();
    settlement_box_ = nullptr;
    save_button_ = nullptr;
    share_button_ = nullptr;
    completing_ = false;
    shell_._clear();

    QVBoxLayout* column = shell_._root(true);
    QWidget* header =
        shell_._header(QString::fromStdString(mode_title(game_state())) + QStringLiteral(" • РАСЧЁТ"), [this] {
            if (completing_) return;
            // Back into play with everything typed so far; the status stays "settlement".
            const json record = game_state();
            shell_._show_game(record);
        });
    back_button_ = header != nullptr ? header->findChild<QPushButton*>(QStringLiteral("HeaderBack")) : nullptr;
    QWidget* page = column->parentWidget();

    column->addWidget(_label(page, QStringLiteral("Итог игры"), 22, ui::GOLD, true));

    const json& players_list = read_array(game_state(), "players");
    ui::PanelVBox* results = _panel(page, ui::Accent::Green);
    results->setObjectName(QStringLiteral("SettlementResults"));
    for (const json& player : players_list) {
        QWidget* line = make_box(Qt::Horizontal, 8);
        line->setObjectName(QStringLiteral("SettlementBalanceLine"));
        const Money balance = read_int(player, "balance", 0);
        box_of(line)->addWidget(fitted_name(_label(line, QString::fromStdString(read_shown_name(player, "name")), 16, ui::TEXT)), 1);
        QLabel* amount = _label(line, _money(balance), 16, balance >= 0 ? ui::GREEN : ui::RED);
        amount->setObjectName(QStringLiteral("SettlementBalance"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
        box_of(line)->addWidget(amount, 0);
        results->add(line);
    }
    column->addWidget(results);

    column->addWidget(_label(page, QStringLiteral("Стоимость стола"), 15, ui::TEXT));
    ui::KitLineEdit* table_cost = number_field(*this, shell_, read_int(game_state(), "table_cost", 0));
    table_cost->setObjectName(QStringLiteral("SettlementTableCost"));
    table_cost->setAccessibleName(QStringLiteral("Стоимость стола"));
    table_cost->setPlaceholderText(QStringLiteral("Например, 1800"));
    table_cost->setFixedHeight(_rh(44));
    QObject::connect(table_cost, &QLineEdit::textChanged, stage(), [this](const QString& text) {
        if (completing_) return;
        game_state()["table_cost"] = parse_whole_number(text.toStdString());
        shell_.files().save_state_soon(game_state());
        _tell_if_game_not_saved();
    });
    table_cost_edit_ = table_cost;
    column->addWidget(table_cost);

    column->addWidget(_label(page, QStringLiteral("Кто сколько фактически оплатил"), 15, ui::TEXT));
    const json& stored_payments = read_array(game_state(), "payments");
    const std::size_t count = players_list.size();
    for (std::size_t k = 0; k < count; ++k) {
        QWidget* line = make_box(Qt::Horizontal, 8);
        line->setObjectName(QStringLiteral("SettlementPaymentLine"));
        const QString name = QString::fromStdString(read_shown_name(players_list[k], "name"));
        QLabel* name_label = fitted_name(_label(line, name, 15, ui::TEXT));
        box_of(line)->addWidget(name_label, 1, Qt::AlignVCenter);
        const Money shown = k < stored_payments.size() ? to_whole(stored_payments[k], 0) : 0;
        ui::KitLineEdit* payment = number_field(*this, shell_, shown);
        payment->setObjectName(QStringLiteral("SettlementPayment"));
        payment->setAccessibleName(QStringLiteral("Оплата: %1").arg(name));
        payment->setFixedSize(_compact_phone() ? 88 : 110, _rh(40));
        QObject::connect(payment, &QLineEdit::textChanged, stage(), [this, k, count](const QString& text) {
            if (completing_) return;
            json payments = read_array(game_state(), "payments");
            while (payments.size() < count) payments.push_back(0);
            payments[k] = parse_whole_number(text.toStdString());
            game_state()["payments"] = std::move(payments);
            shell_.files().save_state_soon(game_state());
            _tell_if_game_not_saved();
        });
        box_of(line)->addWidget(payment, 0, Qt::AlignVCenter);
        payment_edits_.append(payment);
        column->addWidget(line);
    }

    QPushButton* calculate = _button(page, QStringLiteral("РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН"), ui::ButtonKind::Primary, 56);
    QObject::connect(calculate, &QPushButton::clicked, stage(), [this] {
        if (!completing_) _calculate_settlement_ui();
    });
    calculate_button_ = calculate;
    column->addWidget(calculate);

    settlement_box_ = make_box(Qt::Vertical, 6);
    settlement_box_->setObjectName(QStringLiteral("SettlementBox"));
    column->addWidget(settlement_box_);

    if (game_state().contains("settlement") && game_state().contains("payments")) _calculate_settlement_ui();
}

void SettlementScreen::_calculate_settlement_ui() {
    QBoxLayout* area = box_of(settlement_box_);
    if (area == nullptr) return;
    _clear_box(settlement_box_);

    const std::string table_cost = table_cost_edit_ ? table_cost_edit_->text().toStdString() : std::string();
    std::vector<std::string> payments;
    for (const QPointer<QLineEdit>& edit : payment_edits_) payments.push_back(edit ? edit->text().toStdString() : "");
    const SettlementResult result = calculate_settlement(game_state(), table_cost, payments);
    if (!result.ok) {
        shell_._toast(QString::fromStdString(result.message));
        return;
    }

    area->addWidget(_label(settlement_box_, QStringLiteral("ИТОГОВЫЕ ПЕРЕВОДЫ"), 16, ui::GOLD, true));
    if (result.transfers.empty()) {
        area->addWidget(_label(settlement_box_, QStringLiteral("Никто никому не должен"), 15, ui::TEXT, true));
    }
    for (const json& transfer : result.transfers) {
        ui::PanelVBox* panel = _panel(settlement_box_, ui::Accent::Green);
        panel->setObjectName(QStringLiteral("SettlementTransfer"));
        // Each name laid out on its own: nothing in one can turn the arrow.
        const QString names = QStringLiteral("%1  →  %2")
                                  .arg(QString::fromStdString(name_in_line(read_shown_name(transfer, "from"))),
                                       QString::fromStdString(name_in_line(read_shown_name(transfer, "to"))));
        panel->add(fitted_name(_label(panel, names, 16, ui::TEXT, true)));
        panel->add(_label(panel, QStringLiteral("%1 ₽").arg(read_int(transfer, "amount", 0)), 22, ui::GOLD, true));
        area->addWidget(panel);
    }

    // The result as shown, to send on: the text is made now, from this calculation.
    const QString share_text = QString::fromStdString(game_result_share_text(game_state(), result.table_cost, result.transfers));
    ui::KitButton* share = _button(settlement_box_, QStringLiteral("ПОДЕЛИТЬСЯ ИТОГОМ"), ui::ButtonKind::Secondary, 46);
    share->setObjectName(QStringLiteral("SettlementShare"));
    share->set_font_px(_rf(14));
    QObject::connect(share, &QPushButton::clicked, stage(), [this, share_text] { _share_result(share_text); });
    share_button_ = share;
    area->addWidget(share);

    store_settlement(game_state(), result);
    shell_.files().save_state_soon(game_state());
    _tell_if_game_not_saved();

    QPushButton* save = _button(settlement_box_, QStringLiteral("✓  СОХРАНИТЬ И ЗАВЕРШИТЬ"), ui::ButtonKind::Gold, 54);
    QObject::connect(save, &QPushButton::clicked, stage(), [this] { _save_and_close_game(); });
    save_button_ = save;
    area->addWidget(save);
}

json SettlementScreen::_minimize_transfers(const json& players, const std::vector<Money>& net) const {
    return minimize_transfers(players, net);
}

void SettlementScreen::_share_result(const QString& text) {
    platform::Sharer* sharer = shell_.services().sharer;
    const platform::ShareOutcome outcome = sharer != nullptr ? sharer->share(text) : platform::ShareOutcome::Failed;
    switch (outcome) {
        case platform::ShareOutcome::Copied:
            shell_._toast(QStringLiteral("Итог скопирован. Его можно вставить в сообщение."));
            break;
        case platform::ShareOutcome::Failed: shell_._toast(QStringLiteral("Не удалось поделиться итогом")); break;
        case platform::ShareOutcome::Offered: break;  // the system's share sheet takes it from here
    }
}

void SettlementScreen::_save_and_close_game() {
    if (completing_) return;
    json record = game_state();
    complete_game(record, shell_._now());
    completed_ = std::move(record);
    completing_ = true;
    saving_ = true;
    const unsigned serial = ++save_serial_;

    // From now on nothing on the view may act on the game: no second press, no way back
    // into play, no new calculation, no share, no edit of what was paid (a field that loses the focus
    // as the view goes writes nothing either). The buttons are disabled and look it, the
    // fields read-only; they take no focus, which would clear a lone 0.
    if (save_button_) {
        save_button_->setText(QStringLiteral("СОХРАНЕНИЕ…"));
        save_button_->setEnabled(false);
    }
    if (back_button_) back_button_->setEnabled(false);
    if (calculate_button_) calculate_button_->setEnabled(false);
    if (share_button_) share_button_->setEnabled(false);  // its notice would go with the view
    QList<QPointer<QLineEdit>> fields = payment_edits_;
    fields.prepend(table_cost_edit_);
    for (const QPointer<QLineEdit>& field : fields) {
        if (!field) continue;
        field->setReadOnly(true);
        field->setFocusPolicy(Qt::NoFocus);
    }

    // The archive is read and written whole, which takes long with many games: it is done on
    // a thread of its own, and its result comes back to this thread as a queued call. The
    // stage outlives the write (this screen waits for it when it goes).
    QWidget* back_to = stage();
    append_.reset();  // the last write, long over
    append_ = shell_.files().append_history_in_background(completed_, [this, back_to, serial](bool ok) {
        QMetaObject::invokeMethod(
            back_to, [this, serial, ok] { _saved(serial, ok); }, Qt::QueuedConnection);
    });
}

void SettlementScreen::_finish_saving_now() {
    if (!saving_ || !append_) return;
    _saved(save_serial_, append_->wait());
}

void SettlementScreen::_settle_files(bool ok) {
    // The game did not reach the archive: keep it as the active game (still in its
    // settlement) rather than lose it.
    if (!ok) return;
    if (append_ && append_->done() && !append_->result().already) shell_.files().note_history_written(append_->result().set_aside);
    // Off this thread, after the writes before it. The game is archived; should its file not
    // go, the stored copy is marked completed so that the next start opens home instead of
    // settling the same game twice.
    shell_.files().delete_state_soon(completed_);
}

void SettlementScreen::_saved(unsigned serial, bool ok) {
    if (!saving_ || serial != save_serial_) return;
    saving_ = false;
    _settle_files(ok);
    shell_._show_home();
    if (!ok) {
        shell_._toast(QStringLiteral("Не удалось сохранить игру в истории. Игра осталась незавершённой."));
        return;
    }
    // The next game with the same players is one press away: its setup is made now, from
    // the finished game, and opened only when asked for.
    QString told = QStringLiteral("Результат и итоговые переводы сохранены в истории игр.");
    const std::string& aside = shell_.files().history_set_aside();
    if (!aside.empty()) told += QStringLiteral(" ") + QString::fromStdString(set_aside_message(aside));
    Shell& shell = shell_;
    shell_._show_premium_offer(
        QStringLiteral("ИГРА СОХРАНЕНА"), told,
        QStringLiteral("НОВАЯ ИГРА С ТЕМИ ЖЕ"), [&shell, next = next_game_setup(completed_)] { shell._show_setup(next); },
        QStringLiteral("ГОТОВО"));
}

}  // namespace zirk
