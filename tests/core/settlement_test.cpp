/*
 * Follows a game from the request to finish through the split of the table cost to the completed
 * record. finish_game either moves the record to "settlement" or reports the penalty bank still to
 * be played for. calculate_settlement then works out shares, nets and transfers from the balances
 * and the typed amounts, and leaves the record as it is. store_settlement writes an accepted
 * result into the record, and complete_game closes it.
 */
#include "core/settlement.h"

#include <gtest/gtest.h>

#include <limits>
#include <cstddef>
#include <initializer_list>

using namespace zirk;

namespace {
// Takes at most five balances, since each one is paired with a name from the fixed list.
json game(std::string mode, std::vector<Money> balances, Money bank = 0) {
    const char* names[] = {"Аня", "Борис", "Вика", "Гена", "Даша"};
    json players = json::array();
    for (std::size_t k = 0; k < balances.size(); ++k) players.push_back({{"name", names[k]}, {"balance", balances[k]}});
    return {{"mode", mode}, {"players", players}, {"bank", bank}, {"status", "running"}};
}

json transfer(const char* from, const char* to, Money amount) {
    return {{"from", from}, {"to", to}, {"amount", amount}};
}
}  // namespace

TEST(FinishGame, ZirkBankBlocksKolhozAlwaysFinishes) {
    // The 300 missing from the balances lies in the bank, so the players' results do not add up to
    // zero until it is played for.
    json r = game("zirk", {-300, 0}, 300);
    const json copy = r;
    FinishResult f = finish_game(r);
    EXPECT_FALSE(f.to_settlement);
    ASSERT_TRUE(f.bank_left);
    EXPECT_EQ(*f.bank_left, 300);
    EXPECT_EQ(r, copy) << "a refused finish changes nothing";
    EXPECT_EQ(bank_dialog_text(300),
              "В банке штрафов осталось 300 ₽.\n\nДля корректного завершения игры необходимо разыграть банк штрафов.");

    // The last record has neither bank nor mode, and a missing bank counts as empty. The loop
    // copies each record because elements of an initializer_list are const and finish_game writes
    // the status.
    for (json ok : {game("zirk", {0, 0}), game("kolhoz", {0, 0}, 300), [] { json g = game("zirk", {0, 0}, 5); g.erase("bank"); g.erase("mode"); return g; }()}) {
        f = finish_game(ok);
        EXPECT_TRUE(f.to_settlement) << ok;
        EXPECT_FALSE(f.bank_left);
        EXPECT_EQ(ok["status"], "settlement");
    }
}

TEST(Settlement, SharesSpreadTheRemainderOverTheFirstPlayers) {
    // 101 over three players is 33 each with 2 left, so the first two pay 34. The extra goes by
    // seat, whoever paid the bill, and empty payments count as zero.
    struct Case {
        const char* cost;
        std::vector<std::string> pays;
        std::vector<Money> shares;
    } cases[] = {
        {"100", {"100", "0", "0"}, {34, 33, 33}},
        {"101", {"0", "101", "0"}, {34, 34, 33}},
        {"2", {"1", "1", "0"}, {1, 1, 0}},
        {"0", {"", "", ""}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const SettlementResult r = calculate_settlement(game("zirk", {0, 0, 0}), c.cost, c.pays);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.shares, c.shares) << "table cost " << c.cost;
    }
}

TEST(Settlement, NetsAndTransfers) {
    // A net is balance plus payment minus share. With 900 split into 300 each, Аня has 200 + 900 -
    // 300 = 800 and Борис has -50 - 300 = -350. In the last case each player paid exactly their
    // share, so nobody owes anything.
    struct Case {
        std::vector<Money> balances;
        const char* cost;
        std::vector<std::string> pays;
        std::vector<Money> nets;
        json transfers;
    } cases[] = {
        {{200, -50, -150}, "900", {"900", "0", "0"}, {800, -350, -450}, {transfer("Борис", "Аня", 350), transfer("Вика", "Аня", 450)}},
        {{300, -100, -200}, "0", {"0", "0", "0"}, {300, -100, -200}, {transfer("Борис", "Аня", 100), transfer("Вика", "Аня", 200)}},
        {{-500, 200, 300}, "0", {"0", "0", "0"}, {-500, 200, 300}, {transfer("Аня", "Борис", 200), transfer("Аня", "Вика", 300)}},
        {{0, 0}, "600", {"300", "300"}, {0, 0}, json::array()},
    };
    for (const auto& c : cases) {
        const SettlementResult r = calculate_settlement(game("zirk", c.balances), c.cost, c.pays);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.nets, c.nets);
        EXPECT_EQ(r.transfers, c.transfers);
    }
}

TEST(Settlement, RefusalsInTheirOrder) {
    constexpr Money kMax = std::numeric_limits<Money>::max();
    // Several rows break two rules at once to fix which message wins. A bad cost comes before a
    // negative payment, and a negative payment before a wrong sum. With kMax, 10 paid and a share
    // of 5, the net would pass the range, and that is reported instead of the unbalanced total.
    struct Case {
        json record;
        const char* cost;
        std::vector<std::string> pays;
        const char* message;
    } cases[] = {
        {game("zirk", {0, 0}), "-1", {"-5", "0"}, "Некорректная стоимость стола"},
        {game("zirk", {0, 0}), "100", {"-5", "-7"}, "Оплата не может быть отрицательной"},
        {game("zirk", {0, 0, 0}), "900", {"500", "300", ""}, "Сумма фактических оплат (800) должна совпадать со стоимостью стола (900)."},
        {game("zirk", {-300, 0}, 300), "0", {"0", "0"}, "Расчёт не сходится: общий баланс -300. Проверьте банк штрафов и данные игры."},
        {game("zirk", {0, 0}), "9223372036854775807", {"9223372036854775807", "1"}, "Сумма слишком велика"},
        {game("zirk", {kMax, 0}), "10", {"10", "0"}, "Сумма слишком велика"},
        {[] { json g = game("zirk", {0, 0}); g["players"][0]["balance"] = 1e300; return g; }(), "0", {"0", "0"}, "Сумма слишком велика"},
        // Typed amounts beyond the range would otherwise be settled as a smaller number.
        {game("zirk", {0, 0}), "99999999999999999999", {"99999999999999999999", "0"}, "Сумма слишком велика"},
        {game("zirk", {0, 0}), "0", {"0", "99999999999999999999"}, "Сумма слишком велика"},
    };
    for (const auto& c : cases) {
        const SettlementResult r = calculate_settlement(c.record, c.cost, c.pays);
        EXPECT_FALSE(r.ok) << c.message;
        EXPECT_EQ(r.message, c.message);
        EXPECT_TRUE(r.transfers.empty());
    }
}

TEST(Settlement, StoreAndComplete) {
    // The cost of 1000 gives shares of 500, so Аня's net is 150 + 1000 - 500 = 650 and Борис owes
    // the same amount.
    json r = game("kolhoz", {150, -150});
    r["status"] = "settlement";
    const SettlementResult s = calculate_settlement(r, "1 000", {"1000", "0"});
    ASSERT_TRUE(s.ok) << s.message;
    store_settlement(r, s);
    EXPECT_EQ(r["table_cost"], 1000);
    EXPECT_EQ(r["payments"], json::array({1000, 0}));
    EXPECT_EQ(r["settlement"], json::array({transfer("Борис", "Аня", 650)}));

    const json before = r;
    // Payments of 0 do not match a cost of 5, so this result is not ok, and storing it must leave
    // the earlier settlement in place.
    store_settlement(r, calculate_settlement(r, "5", {"0", "0"}));
    EXPECT_EQ(r, before) << "a refused calculation stores nothing";

    complete_game(r, Now{0, "10:00:00", "2024-01-02T10:00:00"});
    EXPECT_EQ(r["status"], "completed");
    EXPECT_EQ(r["completed_at"], "2024-01-02T10:00:00");
}

TEST(MinimizeTransfers, ExtremeNetsAndOddPlayers) {
    constexpr Money kMin = std::numeric_limits<Money>::min();
    constexpr Money kMax = std::numeric_limits<Money>::max();
    const json players = json::parse(R"([{"name":"A"}, 7, {"name":"C"}])");
    // The nets add up to zero, but the debt kMin has no positive counterpart in Money, so it
    // cannot simply be negated. It is paid off as kMax and then 1. The entry 7 is no object and
    // gives an empty name, and the zero net, which has no player entry, makes no transfer.
    const json t = minimize_transfers(players, {kMin, kMax, 1, 0});
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], (json{{"from", "A"}, {"to", ""}, {"amount", kMax}}));
    EXPECT_EQ(t[1], (json{{"from", "A"}, {"to", "C"}, {"amount", 1}}));
    EXPECT_TRUE(minimize_transfers(players, {}).empty());
}

TEST(Settlement, NoPlayersDoesNotDivideByZero) {
    // A record without players still passes when nothing was spent. A record that is not even an
    // object is treated the same way and reaches the check of payments against cost.
    const SettlementResult r = calculate_settlement(json::object(), "0", {});
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.transfers.empty());
    EXPECT_EQ(calculate_settlement(json("x"), "5", {}).message,
              "Сумма фактических оплат (0) должна совпадать со стоимостью стола (5).");
}
