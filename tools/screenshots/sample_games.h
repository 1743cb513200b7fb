#pragma once
// Games as the engine itself makes them (started from names, played through a run of
// scoring actions, settled and completed), for the screenshot scenes and the benchmarks.
// Header only, so that a benchmark can include it as well.
#include <string>
#include <vector>

#include "core/actions.h"
#include "core/record.h"
#include "core/settlement.h"
#include "core/setup.h"

namespace zirk::samples {

inline Now sample_now(const std::string& local_iso) {
    Now now;
    now.unix_time = 1714564800.0;
    now.time_text = local_iso.size() >= 19 ? local_iso.substr(11, 8) : "12:00:00";
    now.local_iso = local_iso;
    return now;
}

// A running game: started with `names` in that turn order, then `actions` scoring actions
// chosen from a fixed cycle, shifted by `seed`.
inline json running_game(const std::string& mode, const std::vector<std::string>& names, int actions, int seed = 0,
                         const std::string& started_at = "2024-05-01T19:30:00") {
    GameSetup setup = GameSetup::fresh(mode);
    setup.players = names;
    const Now now = sample_now(started_at);
    StartResult started = start_game(setup, "100", now, [](std::vector<std::string>&) {});
    if (!started.record) return json::object();
    json game = *started.record;
    static const char* const CYCLE[] = {"plus", "next", "penalty", "plus", "zirk", "next", "color",
                                        "next", "plus", "reverse", "next", "plus", "zirk"};
    constexpr int CYCLE_LEN = static_cast<int>(sizeof(CYCLE) / sizeof(CYCLE[0]));
    for (int i = 0; i < actions; ++i) apply_action(game, CYCLE[(i + seed) % CYCLE_LEN], 0, now);
    return game;
}

// A completed game: a running game whose penalty bank is swept up, finished, settled with
// the first player having paid the whole table and completed at `completed_at`.
inline json completed_game(const std::string& mode, const std::vector<std::string>& names, int actions,
                           const std::string& completed_at, int seed = 0, Money table_cost = 600) {
    json game = running_game(mode, names, actions, seed);
    if (!game.is_object() || game.empty()) return game;
    const Now now = sample_now(completed_at);
    for (int guard = 0; guard < 8 && read_int(game, "bank", 0) != 0; ++guard) {
        apply_action(game, "zirk", 0, now);
    }
    finish_game(game);
    std::vector<std::string> payments(names.size(), "0");
    if (!payments.empty()) payments[0] = std::to_string(table_cost);
    SettlementResult result = calculate_settlement(game, std::to_string(table_cost), payments);
    if (result.ok) store_settlement(game, result);
    complete_game(game, now);
    game["app_data_id"] = APP_DATA_ID;
    return game;
}

}  // namespace zirk::samples
