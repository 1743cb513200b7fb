#pragma once
// Finishing a game, the settlement arithmetic (even shares of the table cost, nets,
// transfers) and completion.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/game.h"

namespace zirk {

struct FinishResult {
    bool to_settlement = false;      // "status" is now "settlement": write, open settlement
    std::optional<Money> bank_left;  // ZIRK bank not empty: show the bank dialog, nothing changed
};

// A ZIRK game whose bank is not 0 is refused (bank_left); otherwise, and always in
// KOLHOZ, "status" becomes "settlement".
FinishResult finish_game(json& record);

// "БАНК ШТРАФОВ" dialog text for the bank amount.
std::string bank_dialog_text(Money bank);

struct SettlementResult {
    bool ok = false;
    std::string message;  // the refusal to show ("" when ok)
    Money table_cost = 0;
    std::vector<Money> payments;     // one per player, in turn order
    std::vector<Money> shares;       // each player's part of the table cost
    std::vector<Money> nets;         // balance + payment - share
    json transfers = json::array();  // array of {"from", "to", "amount"}
};

// The settlement calculation over the typed table cost and payments (one text per
// player in turn order; a missing text reads as 0, extra texts are ignored). Checks in
// order: table cost below 0, the first payment below 0, payments not adding up to the
// table cost, nets not adding up to 0; sums beyond the 64-bit range give
// TOO_LARGE_MESSAGE. Changes nothing: store a good result with store_settlement.
SettlementResult calculate_settlement(const json& record, std::string_view table_cost_text,
                                      const std::vector<std::string>& payment_texts);

// Writes "table_cost", "payments" and "settlement" of a successful calculation.
void store_settlement(json& record, const SettlementResult& result);

// Debtors pay creditors in player order, each transfer the smaller remaining amount.
// players: the record's "players" (names read with default ""); nets: one per player.
json minimize_transfers(const json& players, const std::vector<Money>& nets);

// "status" "completed" and "completed_at" the local date and time now.
void complete_game(json& record, const Now& now);

}  // namespace zirk
