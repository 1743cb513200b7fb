/*
 * Takes a game from its last turn to its archive state. finish_game moves the record to the
 * settlement stage, calculate_settlement works out shares, nets and transfers from the typed texts
 * without touching the record, store_settlement writes a good result into it, and complete_game
 * marks the end. The caller keeps that order, since none of these functions checks the current
 * "status".
 */
#include "core/settlement.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <utility>

namespace zirk {

FinishResult finish_game(json& record) {
    FinishResult r;
    if (!record.is_object()) return r;
    if (is_zirk(record)) {
        const Money bank = read_int(record, "bank", 0);
        // A bank of either sign stops the finish before "status" is touched. A missing or
        // non-numeric bank reads as 0 and lets the game go on.
        if (bank != 0) {
            r.bank_left = bank;
            return r;
        }
    }
    record["status"] = "settlement";
    r.to_settlement = true;
    return r;
}

std::string bank_dialog_text(Money bank) {
    return "В банке штрафов осталось " + std::to_string(bank) +
           " ₽.\n\nДля корректного завершения игры необходимо разыграть банк штрафов.";
}

SettlementResult calculate_settlement(const json& record, std::string_view table_cost_text,
                                      const std::vector<std::string>& payment_texts) {
    SettlementResult r;
    // A refusal is a new result, so payments and shares already gathered in r never leave with it.
    auto refuse = [](std::string message) {
        SettlementResult out;
        out.message = std::move(message);
        return out;
    };
    const Money t = parse_whole_number(table_cost_text);
    // The sign is tested before the range, so a negative amount too large to hold is still
    // reported as a wrong cost.
    if (t < 0) return refuse("Некорректная стоимость стола");
    // A typed amount beyond the range would be settled as another number than the one typed.
    if (!typed_whole_in_range(table_cost_text)) return refuse(TOO_LARGE_MESSAGE);

    const json& players = read_array(record, "players");
    const std::size_t n = players.size();
    Money sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::string_view text = i < payment_texts.size() ? std::string_view(payment_texts[i]) : std::string_view();
        const Money pay = parse_whole_number(text);
        if (pay < 0) return refuse("Оплата не может быть отрицательной");
        if (!typed_whole_in_range(text)) return refuse(TOO_LARGE_MESSAGE);
        r.payments.push_back(pay);
    }
    // Added up in a second pass, so a negative payment in a later row is reported before an
    // overflowing sum.
    for (Money pay : r.payments) {
        const auto s = checked_add(sum, pay);
        if (!s) return refuse(TOO_LARGE_MESSAGE);
        sum = *s;
    }
    if (sum != t) {
        return refuse("Сумма фактических оплат (" + std::to_string(sum) +
                      ") должна совпадать со стоимостью стола (" + std::to_string(t) + ").");
    }

    const Money count = static_cast<Money>(n);
    const Money q = count > 0 ? t / count : 0;
    // The remainder goes out one unit each to the first players: 1000 among 3 gives q 333 and rem
    // 1, so shares of 334, 333 and 333. They add up to t exactly.
    const Money rem = count > 0 ? t - q * count : 0;
    Money net_sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Money share = q + (static_cast<Money>(i) < rem ? 1 : 0);
        if (!stored_whole_in_range(players[i], "balance")) return refuse(TOO_LARGE_MESSAGE);
        // Balance 150, payment 0 and share 334 give a net of -184. An overflow at any step leaves
        // the later values empty, so one test below covers the whole chain.
        const auto up = checked_add(read_int(players[i], "balance", 0), r.payments[i]);
        const auto net = up ? checked_sub(*up, share) : std::nullopt;
        const auto total = net ? checked_add(net_sum, *net) : std::nullopt;
        if (!total) return refuse(TOO_LARGE_MESSAGE);
        net_sum = *total;
        r.shares.push_back(share);
        r.nets.push_back(*net);
    }
    // Payments and shares both add up to t and cancel out, so a sum other than 0 comes from the
    // stored balances alone.
    if (net_sum != 0) {
        return refuse("Расчёт не сходится: общий баланс " + std::to_string(net_sum) +
                      ". Проверьте банк штрафов и данные игры.");
    }
    r.ok = true;
    r.table_cost = t;
    r.transfers = minimize_transfers(players, r.nets);
    return r;
}

void store_settlement(json& record, const SettlementResult& result) {
    if (!record.is_object() || !result.ok) return;
    record["table_cost"] = result.table_cost;
    record["payments"] = result.payments;
    record["settlement"] = result.transfers;
}

json minimize_transfers(const json& players, const std::vector<Money>& nets) {
    // Amounts are kept as magnitudes so that even the most negative net is representable.
    struct Side {
        std::string name;
        std::uint64_t left;
    };
    std::vector<Side> debtors, creditors;
    for (std::size_t i = 0; i < nets.size(); ++i) {
        const std::string name = i < players.size() ? read_text(players[i], "name", "") : std::string();
        // Negating in unsigned arithmetic also works for the lowest signed value. A net of 0 joins
        // neither list.
        if (nets[i] < 0) debtors.push_back({name, std::uint64_t(0) - static_cast<std::uint64_t>(nets[i])});
        if (nets[i] > 0) creditors.push_back({name, static_cast<std::uint64_t>(nets[i])});
    }
    json out = json::array();
    std::size_t d = 0, c = 0;
    // Each turn settles at least one side, so the loop ends. Nets -300, 100 and 200 give transfers
    // of 100 and then 200. When the nets add up to 0, both lists run out together.
    while (d < debtors.size() && c < creditors.size()) {
        // Never above a creditor's amount, so it always fits a signed whole number.
        const std::uint64_t amount = std::min(debtors[d].left, creditors[c].left);
        out.push_back({{"from", debtors[d].name}, {"to", creditors[c].name}, {"amount", static_cast<Money>(amount)}});
        debtors[d].left -= amount;
        creditors[c].left -= amount;
        if (debtors[d].left == 0) ++d;
        if (creditors[c].left == 0) ++c;
    }
    return out;
}

void complete_game(json& record, const Now& now) {
    if (!record.is_object()) return;
    record["status"] = "completed";
    record["completed_at"] = now.local_iso;
}

}  // namespace zirk
