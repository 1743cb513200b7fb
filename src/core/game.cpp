/*
 * Turn order is computed from the record on each call, with nothing cached between calls. The
 * target and the next player both come from step, called with opposite flags, so they sit on
 * opposite sides of a player and coincide when there are two. Only advance_turn writes to the
 * caller's record; display_repair edits a copy.
 */
#include "core/game.h"

#include <algorithm>

namespace zirk {

namespace {
// i modulo n in 0..n-1 for any i, n > 0, without overflow.
Money wrap(Money i, Money n) {
    // The remainder takes the sign of i: -1 % 5 is -1, which the next line lifts to 4.
    const Money r = i % n;
    return r < 0 ? r + n : r;
}

Money step(const json& record, Money i, bool forward_in_direction_one) {
    const Money n = player_count(record);
    if (n <= 0) return 0;
    const bool dir_one = read_int(record, "direction", 1) == 1;
    const Money base = wrap(i, n);
    // Equal flags mean a step up, so any direction other than 1 swaps both neighbours.
    const bool forward = dir_one == forward_in_direction_one;
    // Adding n before subtracting keeps the sum non-negative: with n = 3 and base 0, stepping back
    // gives 2.
    return forward ? (base + 1) % n : (base + n - 1) % n;
}
}  // namespace

Money player_count(const json& record) {
    return static_cast<Money>(read_array(record, "players").size());
}

const char* mode_key(GameMode mode) { return mode == GameMode::Kolhoz ? "kolhoz" : "zirk"; }

std::optional<GameMode> mode_of_key(std::string_view key) {
    if (key == mode_key(GameMode::Zirk)) return GameMode::Zirk;
    if (key == mode_key(GameMode::Kolhoz)) return GameMode::Kolhoz;
    return std::nullopt;
}

GameMode game_mode(const json& record) {
    const char* zirk = mode_key(GameMode::Zirk);
    // An unknown mode counts as KOLHOZ here, yet display_repair turns it into ZIRK, so the answer
    // can change after repair.
    return read_text(record, "mode", zirk) == zirk ? GameMode::Zirk : GameMode::Kolhoz;
}

bool is_zirk(const json& record) { return game_mode(record) == GameMode::Zirk; }

std::string mode_title(const json& record) { return mode_title(game_mode(record)); }

std::string mode_title(GameMode mode) { return mode == GameMode::Zirk ? "ЗИРК" : "КОЛХОЗ"; }

std::string direction_title(const json& record) {
    return read_int(record, "direction", 1) == 1 ? "ПО ЧАСОВОЙ" : "ПРОТИВ ЧАСОВОЙ";
}

Money target_index(const json& record, Money i) { return step(record, i, false); }

Money next_index(const json& record, Money i) { return step(record, i, true); }

void advance_turn(json& record) {
    if (!record.is_object() || player_count(record) <= 0) return;
    record["current_index"] = next_index(record, read_int(record, "current_index", 0));
}

bool record_damaged(const json& record) {
    const Money n = player_count(record);  // 0 for a non-object record
    return n < static_cast<Money>(MIN_PLAYERS) || n > static_cast<Money>(MAX_PLAYERS);
}

std::optional<json> display_repair(const json& record) {
    if (record_damaged(record)) return std::nullopt;
    json out = record;
    if (out.contains("mode")) {
        const char* zirk = mode_key(GameMode::Zirk);
        if (!mode_of_key(read_text(out, "mode", zirk))) out["mode"] = zirk;
    }
    const Money n = player_count(out);
    // The damage check above guarantees n - 1 is at least 1, so the bounds are valid. Clamping
    // differs from the wrapping in step: with three players, a stored 7 becomes 2, not 1.
    out["current_index"] = std::clamp<Money>(read_int(out, "current_index", 0), 0, n - 1);
    const Money dir = read_int(out, "direction", 1);
    if (dir != 1 && dir != -1) out["direction"] = 1;
    return out;
}

}  // namespace zirk
