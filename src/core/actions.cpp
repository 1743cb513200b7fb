#include "core/actions.h"

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>

#include "core/name_key.h"

namespace zirk {

namespace {

std::string num(Money v) { return std::to_string(v); }

json log_entry(std::string_view type, const Now& now, std::string text, json before) {
    json e = json::object();
    e["type"] = std::string(type);
    e["timestamp"] = now.unix_time;
    e["time_text"] = now.time_text;
    e["text"] = std::move(text);
    e["before"] = std::move(before);
    return e;
}

// A refused move: nothing changes, the user is told why.
ActionResult too_large() {
    ActionResult r;
    r.message = TOO_LARGE_MESSAGE;
    return r;
}

}  // namespace

json snapshot(const json& record) {
    json s = json::object();
    s["players"] = read_array(record, "players");
    s["bank"] = read_int(record, "bank", 0);
    s["current_index"] = read_int(record, "current_index", 0);
    s["direction"] = read_int(record, "direction", 1);
    return s;
}

void restore_snapshot(json& record, const json& snap) {
    if (!record.is_object()) return;
    record["players"] = read_array(snap, "players");
    record["bank"] = read_int(snap, "bank", 0);
    record["current_index"] = read_int(snap, "current_index", 0);
    record["direction"] = read_int(snap, "direction", 1);
}

namespace {

// The keys of the scoring actions, as the log writes them in "type", by ScoringAction.
constexpr std::string_view ACTION_KEYS[] = {"plus", "color", "zirk", "penalty", "next", "reverse"};

}  // namespace

std::string_view action_key(ScoringAction action) { return ACTION_KEYS[static_cast<std::size_t>(action)]; }

std::optional<ScoringAction> action_of_key(std::string_view key) {
    for (std::size_t k = 0; k < std::size(ACTION_KEYS); ++k) {
        if (ACTION_KEYS[k] == key) return static_cast<ScoringAction>(k);
    }
    return std::nullopt;
}

ActionResult apply_action(json& record, std::string_view key, Money color_index, const Now& now) {
    const std::optional<ScoringAction> action = action_of_key(key);
    if (!action) return {};
    return apply_action(record, *action, color_index, now);
}

ActionResult apply_action(json& record, ScoringAction action, Money color_index, const Now& now) {
    using enum ScoringAction;
    const Money n = player_count(record);
    if (!record.is_object() || n < 2) return {};

    json& players = record["players"];
    const Money i = std::clamp<Money>(read_int(record, "current_index", 0), 0, n - 1);
    const Money t = target_index(record, i);
    // Each name laid out on its own in the log's line: nothing in it turns the amounts after it.
    const std::string c_name = name_in_line(read_text(players[i], "name", ""));
    const std::string t_name = name_in_line(read_text(players[t], "name", ""));
    const Money p = read_int(record, "ball_cost", 0);
    const Money b = read_int(record, "bank", 0);
    json before = snapshot(record);

    std::string text;
    if (action == Next || action == Reverse) {
        if (action == Next) {
            record["current_index"] = next_index(record, i);
            text = c_name + " → ход передан";
        } else {
            const Money d = read_int(record, "direction", 1);
            record["direction"] = checked_sub(0, d).value_or(1);
            text = "↻ Направление изменено";
        }
    } else {
        // Money moves between the current player C, the target T and the bank.
        json& c = players[i];
        json& tp = players[t];
        if (!c.is_object() || !tp.is_object()) return {};
        const json& balls = read_array(record, "color_balls");
        const bool color = action == Color;
        if (color && (color_index < 0 || color_index >= static_cast<Money>(balls.size()))) return {};
        // A stored value that could only be read by saturating would put a wrong number
        // into the sums: refuse instead of guessing. Only the values the action uses count.
        const bool zirk_penalty = action == Penalty && is_zirk(record);
        const bool uses_bank = action == Zirk || zirk_penalty;
        const bool uses_target = !zirk_penalty;
        if (!stored_whole_in_range(c, "balance") || (uses_target && !stored_whole_in_range(tp, "balance")) ||
            (uses_bank && !stored_whole_in_range(record, "bank")) ||
            (!color && !stored_whole_in_range(record, "ball_cost"))) {
            return too_large();
        }
        const Money cb = read_int(c, "balance", 0);
        const Money tb = read_int(tp, "balance", 0);
        std::optional<Money> new_c, new_t, new_bank;  // unset: unchanged

        if (action == Plus) {
            new_c = checked_add(cb, p);
            new_t = checked_sub(tb, p);
            text = c_name + " ПЛЮС +" + num(p) + " / " + t_name + " −" + num(p);
            if (!new_c || !new_t) return too_large();
        } else if (action == Color) {
            const json& ball = balls[static_cast<std::size_t>(color_index)];
            if (!stored_whole_in_range(ball, "cost")) return too_large();
            const Money a = read_int(ball, "cost", 0);
            new_c = checked_add(cb, a);
            new_t = checked_sub(tb, a);
            if (!new_c || !new_t) return too_large();
            text = c_name + " " + read_text(ball, "name", "") + " +" + num(a) + " / " + t_name + " −" + num(a);
        } else if (action == Zirk) {
            const auto pot = checked_mul(p, 2);
            const auto gain = pot ? checked_add(*pot, b) : std::nullopt;
            if (!gain) return too_large();
            new_c = checked_add(cb, *gain);
            new_t = checked_sub(tb, *pot);
            new_bank = 0;
            if (!new_c || !new_t) return too_large();
            text = c_name + " ZIRK +" + num(*gain) + " / " + t_name + " −" + num(*pot);
            if (b > 0) text += " • банк +" + num(b);
        } else if (zirk_penalty) {  // penalty into the bank
            new_c = checked_sub(cb, p);
            new_bank = checked_add(b, p);
            if (!new_c || !new_bank) return too_large();
            text = c_name + " штраф −" + num(p) + " → банк";
        } else {  // KOLHOZ penalty, paid to the target
            new_c = checked_sub(cb, p);
            new_t = checked_add(tb, p);
            if (!new_c || !new_t) return too_large();
            text = c_name + " штраф −" + num(p) + " / " + t_name + " +" + num(p);
        }
        // Every value is known: commit them together.
        if (new_c) c["balance"] = *new_c;
        if (new_t) tp["balance"] = *new_t;
        if (new_bank) record["bank"] = *new_bank;
    }

    ActionResult r;
    r.effective = true;
    r.sound = action == Reverse ? "" : std::string(action_key(action));
    r.entry = log_entry(action_key(action), now, std::move(text), std::move(before));

    // The new entry in front of the newest entries of the log, LOG_LIMIT in all; a stored
    // log that is longer (the app never writes one) is cut to the limit too.
    const json& old_log = read_array(record, "history");
    json log = json::array();
    log.push_back(r.entry);
    for (std::size_t k = 0; k < old_log.size() && log.size() < LOG_LIMIT; ++k) log.push_back(old_log[k]);
    record["history"] = std::move(log);
    return r;
}

UndoResult undo_action(json& record) {
    UndoResult r;
    const json& log = read_array(record, "history");
    if (log.empty()) {
        r.message = NOTHING_TO_UNDO_MESSAGE;
        return r;
    }
    const json& before = read_object(log.front(), "before");
    const json& snap_players = read_array(before, "players");
    // The app always writes a snapshot; one that is missing or holds no game cannot be
    // restored without wiping the players, so such an entry is only dropped.
    const bool usable = snap_players.size() >= 2;
    if (usable) {
        bool in_range = stored_whole_in_range(before, "bank");
        for (const json& pl : snap_players) in_range = in_range && stored_whole_in_range(pl, "balance");
        if (!in_range) {
            r.message = TOO_LARGE_MESSAGE;
            return r;
        }
    }
    // Copy what survives before the record (which owns `log`) changes.
    json rest(log.begin() + 1, log.end());
    if (usable) {
        const json snap = before;
        restore_snapshot(record, snap);
    }
    record["history"] = std::move(rest);
    r.effective = true;
    return r;
}

}  // namespace zirk
