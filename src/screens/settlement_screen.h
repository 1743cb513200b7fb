#pragma once
// The settlement screen: the final balances, the table cost and what each player paid
// (each keystroke stored in the record and written to the active game file), the
// transfers that square everybody with the result to share, and completion into the
// archive, written on a thread of its own while the view waits with its controls out of
// reach.
#include <memory>
#include <vector>

#include <QList>
#include <QPointer>

#include "screens/screen.h"

class QLineEdit;
class QPushButton;

namespace zirk {

class BackgroundAppend;

class SettlementScreen : public Screen {
public:
    explicit SettlementScreen(Shell& shell);
    // Waits for an archive write under way, which then has its files put in order.
    ~SettlementScreen();
    // Takes a copy of the record as the game on show, clears the stage and builds the view.
    void show(const json& state);
    // РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН: the transfers (or the refusal) in the results area.
    void _calculate_settlement_ui();
    // Hands the result's text to the sharer and tells what became of it.
    void _share_result(const QString& text);
    // Starts archiving the game on a thread of its own; until it ends the view takes no
    // press that would act on the game and the button says "СОХРАНЕНИЕ…". Then (on the
    // interface thread) the active game file is deleted and home opens with a notice; when
    // the archive cannot be written the active game file stays and home says so.
    void _save_and_close_game();
    // Whether the game is on its way to the archive.
    bool saving() const { return saving_; }
    // Waits for the archive write under way, if any, and goes on at once as its result
    // would have (the window is closing: nothing may be left half done).
    void _finish_saving_now();

    // The fields and the results area of the view on show.
    QPointer<QLineEdit> table_cost_edit() const { return table_cost_edit_; }
    const QList<QPointer<QLineEdit>>& payment_edits() const { return payment_edits_; }
    QPointer<QWidget> settlement_box() const { return settlement_box_; }

private:
    json& game_state() const { return shell_.game_state(); }
    json _minimize_transfers(const json& players, const std::vector<Money>& net) const;
    // The end of the archive write numbered `serial`, on the interface thread: a result that
    // was already taken (the window closing waited for it) is passed over.
    void _saved(unsigned serial, bool ok);
    // The files after the archive write: the active game file goes once the game is in the
    // archive, and stays when it is not.
    void _settle_files(bool ok);

    QPointer<QLineEdit> table_cost_edit_;       // the table cost field
    QList<QPointer<QLineEdit>> payment_edits_;  // payment fields, in player order
    QPointer<QWidget> settlement_box_;          // the results area
    QPointer<QPushButton> back_button_;         // the header's back arrow
    QPointer<QPushButton> calculate_button_;    // РАССЧИТАТЬ КТО КОМУ ДОЛЖЕН
    QPointer<QPushButton> share_button_;        // ПОДЕЛИТЬСЯ ИТОГОМ
    QPointer<QPushButton> save_button_;         // СОХРАНИТЬ И ЗАВЕРШИТЬ

    // The last archive write started. It is kept after its result came: its thread may still
    // be closing the old archive, and joining it then would hold up the interface.
    std::unique_ptr<BackgroundAppend> append_;
    json completed_ = json::object();  // the completed record on its way to the archive
    bool completing_ = false;          // completion was pressed on the view on show
    bool saving_ = false;              // and its archive write has not been taken on yet
    unsigned save_serial_ = 0;
};

}  // namespace zirk
