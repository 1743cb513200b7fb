#pragma once
// The scoring actions, the action log ("history", newest first, at most 20 entries) and
// undo. Each operation either takes effect completely or leaves the record exactly as it
// was; money never wraps around.
#include <optional>
#include <string>
#include <string_view>
#include <cstddef>

#include "core/game.h"

namespace zirk {

inline constexpr std::size_t LOG_LIMIT = 20;
inline constexpr const char* NOTHING_TO_UNDO_MESSAGE = "Нет действий для отмены";

struct ActionResult {
    bool effective = false;  // the record changed: write it and rebuild the game screen
    std::string sound;       // sound cue key to ask for ("" for none)
    std::string message;     // refusal to show as a toast ("" for none)
    json entry;              // the new log entry (null when not effective)
};

struct UndoResult {
    bool effective = false;  // the record changed: write it and rebuild the game screen
    std::string message;     // refusal to show as a toast ("" for none)
};

// {"players": copy, "bank", "current_index", "direction"} of the record, read with
// their defaults.
json snapshot(const json& record);

// Puts a snapshot's four values back into the record (players as a copy, default empty;
// bank 0, current_index 0, direction 1 as whole numbers). No-op on a non-object record.
void restore_snapshot(json& record, const json& snap);

// The scoring actions. Their keys ("plus", "color", "zirk", "penalty", "next", "reverse")
// are the log entries' "type" and the sound cues; action_key and action_of_key are the one
// place they are spelt.
enum class ScoringAction {
    Plus,
    Color,
    Zirk,
    Penalty,
    Next,
    Reverse
};
std::string_view action_key(ScoringAction action);
std::optional<ScoringAction> action_of_key(std::string_view key);

// Runs one scoring action (Color: color_index into "color_balls"). A colour index out of
// range, or a record without two players (or whose acting entries are not objects) does
// nothing and gives no message. A move whose balances or bank would leave the 64-bit range is refused
// with TOO_LARGE_MESSAGE and changes nothing.
ActionResult apply_action(json& record, ScoringAction action, Money color_index, const Now& now);
// The same by key; an unknown key does nothing.
ActionResult apply_action(json& record, std::string_view key, Money color_index, const Now& now);

// Takes back the newest logged action by restoring its snapshot. An empty log gives
// NOTHING_TO_UNDO_MESSAGE. An entry without a usable snapshot (no "before" object, or one
// whose "players" is not a list of at least two) is dropped without touching the game.
// A snapshot holding a balance or bank beyond the 64-bit range is refused with
// TOO_LARGE_MESSAGE and changes nothing.
UndoResult undo_action(json& record);

}  // namespace zirk
