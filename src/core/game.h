#pragma once
// Turn order over the game record and the repair a record receives before the game
// screen is built from it. Everything reads the record through the defensive readers,
// so a damaged record never throws here.
#include <optional>
#include <string>
#include <string_view>
#include <cstddef>

#include "core/record.h"

namespace zirk {

// A game has two to five players; a record with fewer or more cannot be played or shown.
inline constexpr std::size_t MIN_PLAYERS = 2;
inline constexpr std::size_t MAX_PLAYERS = 5;

// Refusal of any operation whose money would leave the 64-bit range.
inline constexpr const char* TOO_LARGE_MESSAGE = "Сумма слишком велика";

// The clock, read once by the caller for each operation that stamps the record.
struct Now {
    double unix_time = 0.0;  // seconds since the epoch, with fraction
    std::string time_text;   // local time of day, HH:MM:SS
    std::string local_iso;   // local date and time, YYYY-MM-DDTHH:MM:SS
};

// Number of entries of the record's "players" (0 when it is not an array).
Money player_count(const json& record);

// The two games. Their keys in the record's "mode" ("zirk", "kolhoz") are spelt only by
// mode_key and mode_of_key.
enum class GameMode {
    Zirk,
    Kolhoz
};
const char* mode_key(GameMode mode);
std::optional<GameMode> mode_of_key(std::string_view key);

// The mode as the views read it: ZIRK when "mode" is "zirk" or missing, KOLHOZ for any
// other value.
GameMode game_mode(const json& record);
// True for a ZIRK game (see game_mode).
bool is_zirk(const json& record);

// "ЗИРК" for a ZIRK game (see is_zirk), "КОЛХОЗ" otherwise.
std::string mode_title(const json& record);
std::string mode_title(GameMode mode);

// "ПО ЧАСОВОЙ" for direction 1 (the default), "ПРОТИВ ЧАСОВОЙ" for any other value.
std::string direction_title(const json& record);

// The player from whom player i takes winnings: the one before i in direction 1,
// the one after i in any other direction. Any i is reduced modulo the number of
// players; 0 when there are no players.
Money target_index(const json& record, Money i);

// The player who takes the turn after player i (the opposite side from the target).
Money next_index(const json& record, Money i);

// Moves "current_index" to next_index of it. Nothing happens without players or when
// the record is not an object.
void advance_turn(json& record);

// True when the record cannot be shown or played: its "players" holds fewer than
// MIN_PLAYERS or more than MAX_PLAYERS entries (also when it is no list, or the record no
// object). The app never writes such a record, so a file holding one is damaged.
bool record_damaged(const json& record);

// The repaired copy that the game screen is built from, or nothing when the record is
// damaged (see record_damaged) and cannot be shown. A "mode" other than "zirk"/"kolhoz" becomes
// "zirk" (a missing one stays missing); "current_index" is clamped into range and always
// written; a "direction" other than 1 and -1 becomes 1.
std::optional<json> display_repair(const json& record);

}  // namespace zirk
