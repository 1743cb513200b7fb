#pragma once
// The new-game setup: the lists the setup screen edits, the rule of each edit, the random
// draw of the turn order, the palette of coloured balls and the start of a game. Every
// rule returns the message to show ("" when there is none) and leaves the lists as they
// were when it refuses.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <cstddef>

#include "core/game.h"

namespace zirk {

struct PaletteColor {
    const char* name;
    const char* hex;
};

inline constexpr std::array<PaletteColor, 10> KOLHOZ_COLORS = {{
    {"ЖЁЛТЫЙ", "#d9b62f"},
    {"ЗЕЛЁНЫЙ", "#2bb56d"},
    {"КРАСНЫЙ", "#d64c45"},
    {"СИНИЙ", "#3b75c4"},
    {"ФИОЛЕТОВЫЙ", "#8c5ac7"},
    {"ОРАНЖЕВЫЙ", "#d98832"},
    {"БОРДОВЫЙ", "#8f3447"},
    {"БИРЮЗОВЫЙ", "#2ca7a1"},
    {"РОЗОВЫЙ", "#d36c9e"},
    {"КОРИЧНЕВЫЙ", "#805a3c"},
}};

inline constexpr std::size_t MAX_COLOR_BALLS = 4;
inline constexpr Money DEFAULT_COLOR_COST = 200;

// Shuffles a list uniformly at random (the platform's shuffle, or a fake in tests).
using Shuffle = std::function<void(std::vector<std::string>&)>;

// One coloured-ball row of the setup screen.
struct ColorBallChoice {
    Money color_index = 0;  // position in KOLHOZ_COLORS
    Money cost = DEFAULT_COLOR_COST;
    bool cost_in_range = true;  // false while the typed price lies beyond the 64-bit range
};

struct GameSetup {
    std::string current_mode = mode_key(GameMode::Zirk);  // a mode key
    std::vector<std::string> players{"", ""};             // as typed, 2..5 rows
    std::vector<std::string> draw_order;                  // trimmed (trim_name), turn order; empty: no draw
    std::vector<ColorBallChoice> color_balls;             // KOLHOZ rows, 1..4

    // The lists as the setup screen opens them for a mode: two empty names, no draw,
    // and in KOLHOZ one ЖЁЛТЫЙ ball at 200.
    static GameSetup fresh(std::string_view mode);

    // Appends an empty row unless there are five. Never clears the draw. True if added.
    bool add_player();
    // Removes a row when more than two are left, and clears the draw. True if removed.
    bool remove_player(std::size_t index);
    // Stores the typed text of a row and clears the draw (rows out of range: ignored).
    void set_player_name(std::size_t index, std::string text);
    // Draws the turn order from the rows, or returns why not (the draw then stays).
    std::string random_draw(const Shuffle& shuffle);

    // Appends the lowest unused colour at 200, unless there are four already.
    std::string add_color_ball();
    // Removes a row when more than one is left. True if removed.
    bool remove_color_ball(std::size_t index);
    // Sets a row's colour unless another row has it (then the message, and the row keeps
    // its colour; the screen rebuilds the rows).
    std::string choose_color(std::size_t row, Money palette_index);
    // Stores the whole-number reading of the typed price of a row.
    void set_color_cost(std::size_t row, std::string_view text);
    // The lowest palette index no row uses, or -1 when all ten are used.
    Money next_unused_color_index() const;
};

struct StartResult {
    std::optional<json> record;  // the new game, when it starts
    std::string message;         // why it did not start ("" for a silent stop)
};

// What a setup screen opens with: its lists and the text of the ball-price field.
struct SetupStart {
    GameSetup setup;
    std::string ball_price = "100";

    // The setup of a new game of the mode (GameSetup::fresh, the price "100").
    static SetupStart fresh(GameMode mode);
};

// The setup of the next game with the players of the finished game `record`, as if typed
// anew: its mode (game_mode), the names of its "players" entries that are objects in their
// turn order (five at most; empty rows make up two), its "ball_cost" (default 100) and, for
// KOLHOZ, its "color_balls" whose "name" is a palette colour, each colour once, with their
// "cost" (default 200), four at most; ЖЁЛТЫЙ at 200 when none is left. No draw is made.
SetupStart next_game_setup(const json& record);

// Checks everything in order and makes the new game record. Draws first when there is
// no draw (so the setup's draw_order may change even when the start is refused).
StartResult start_game(GameSetup& setup, std::string_view ball_price_text, const Now& now, const Shuffle& shuffle);

}  // namespace zirk
