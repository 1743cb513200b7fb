#pragma once
// The settlement screen: the final balances, the table cost and what each player paid
// (each keystroke stored in the record and written to the active game file), the
// transfers that square everybody, and completion into the archive.
#include <vector>

#include <QList>
#include <QPointer>

#include "screens/screen.h"

class QLineEdit;

namespace zirk {

class SettlementScreen : public Screen {
public:
    using Screen::Screen;
    // Takes a copy of the record as the game on show, clears the stage and builds the view.
    void show(const json& state);
    // РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН: the transfers (or the refusal) in the results area.
    void _calculate_settlement_ui();
    // Archives the game, deletes the active game file and goes home with a notice; when the
    // archive cannot be written the active game file stays and home says so.
    void _save_and_close_game();

    // The fields and the results area of the view on show.
    QPointer<QLineEdit> table_cost_edit() const { return table_cost_edit_; }
    const QList<QPointer<QLineEdit>>& payment_edits() const { return payment_edits_; }
    QPointer<QWidget> settlement_box() const { return settlement_box_; }

private:
    json& game_state() const { return shell_.game_state(); }
    json _minimize_transfers(const json& players, const std::vector<Money>& net) const;

    QPointer<QLineEdit> table_cost_edit_;       // the table cost field
    QList<QPointer<QLineEdit>> payment_edits_;  // payment fields, in player order
    QPointer<QWidget> settlement_box_;          // the results area
};

}  // namespace zirk
