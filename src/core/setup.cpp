/*
 * Holds the editing rules of a new game's setup and turns the setup into a game record. Edits
 * change the lists in place, and changing or removing a name drops the drawn order, because that
 * order is a separate copy of the names. start_game uses the existing draw or makes one, then
 * checks price, names and colours before it hands out a record. next_game_setup goes the other
 * way, from a finished record back to editable lists.
 */
#include "core/setup.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "core/game.h"
#include "core/name_key.h"
#include "core/record.h"

namespace zirk {

namespace {

// The trimmed names of the rows, or the message of the first row that fails. Two names
// with one key (see name_key) are one player, whatever their spelling.
std::string checked_names(const std::vector<std::string>& rows, std::vector<std::string>& kept,
                          bool refuse_empty) {
    // Holds keys, not spellings. With refuse_empty off one empty name passes, but a second one
    // repeats its key and is refused. After a refusal, kept holds the rows accepted before the
    // failing one, so callers must not use it.
    std::set<std::string> seen;
    for (const std::string& row : rows) {
        std::string name = trim_name(row);
        if (name.empty() && refuse_empty) return "Заполните имена всех добавленных игроков";
        if (!seen.insert(name_key(name)).second) return "Имена игроков должны различаться";
        kept.push_back(std::move(name));
    }
    return {};
}

}  // namespace

GameSetup GameSetup::fresh(std::string_view mode) {
    GameSetup s;
    s.current_mode = std::string(mode);
    // In other modes the list of coloured balls stays empty, and start_game does not look at it.
    if (mode_of_key(mode) == GameMode::Kolhoz) s.color_balls.push_back({0, DEFAULT_COLOR_COST});
    return s;
}

bool GameSetup::add_player() {
    if (players.size() >= MAX_PLAYERS) return false;
    // An existing draw stays without the new row until set_player_name puts text into a row and
    // clears it.
    players.emplace_back();
    return true;
}

bool GameSetup::remove_player(std::size_t index) {
    if (players.size() <= MIN_PLAYERS || index >= players.size()) return false;
    players.erase(players.begin() + static_cast<std::ptrdiff_t>(index));
    // The draw stores names rather than row numbers, so it would still contain the removed player.
    draw_order.clear();
    return true;
}

void GameSetup::set_player_name(std::size_t index, std::string text) {
    if (index >= players.size()) return;
    players[index] = std::move(text);
    draw_order.clear();
}

std::string GameSetup::random_draw(const Shuffle& shuffle) {
    if (players.size() < MIN_PLAYERS) return "Введите минимум двух игроков";
    std::vector<std::string> kept;
    // Names go into a local list first, so a refusal leaves the previous draw as it was.
    std::string message = checked_names(players, kept, true);
    if (!message.empty()) return message;
    // Calling an empty std::function throws, so without a shuffle the typed order becomes the
    // draw.
    if (shuffle) shuffle(kept);
    draw_order = std::move(kept);
    return {};
}

std::string GameSetup::add_color_ball() {
    if (color_balls.size() >= MAX_COLOR_BALLS) return "Можно выбрать до 4 разных цветов";
    const Money k = next_unused_color_index();
    // At most three rows exist at this point and the palette has ten colours, so a free index is
    // always found.
    if (k >= 0) color_balls.push_back({k, DEFAULT_COLOR_COST});
    return {};
}

bool GameSetup::remove_color_ball(std::size_t index) {
    if (color_balls.size() <= 1 || index >= color_balls.size()) return false;
    color_balls.erase(color_balls.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::string GameSetup::choose_color(std::size_t row, Money palette_index) {
    if (row >= color_balls.size()) return {};
    for (std::size_t r = 0; r < color_balls.size(); ++r) {
        // The row itself is left out of the comparison, so choosing its present colour again is
        // accepted. Whether the index lies in the palette is checked only in start_game.
        if (r != row && color_balls[r].color_index == palette_index) {
            return "Этот цвет уже добавлен. Выберите другой цвет.";
        }
    }
    color_balls[row].color_index = palette_index;
    return {};
}

void GameSetup::set_color_cost(std::size_t row, std::string_view text) {
    if (row >= color_balls.size()) return;
    color_balls[row].cost = parse_whole_number(text);
    // A saturated cost looks like any other number, so the flag carries this fact to start_game.
    // Zero and negative prices are stored too and refused there.
    color_balls[row].cost_in_range = typed_whole_in_range(text);
}

Money GameSetup::next_unused_color_index() const {
    // With rows using 0, 1 and 3 the answer is 2.
    for (Money k = 0; k < static_cast<Money>(KOLHOZ_COLORS.size()); ++k) {
        const bool used = std::any_of(color_balls.begin(), color_balls.end(),
                                      [k](const ColorBallChoice& c) { return c.color_index == k; });
        if (!used) return k;
    }
    return -1;
}

SetupStart SetupStart::fresh(GameMode mode) { return SetupStart{GameSetup::fresh(mode_key(mode)), "100"}; }

SetupStart next_game_setup(const json& record) {
    const GameMode mode = game_mode(record);
    // The price goes back to text because start_game parses it from the field again.
    SetupStart start{GameSetup::fresh(mode_key(mode)), std::to_string(read_int(record, "ball_cost", 100))};
    GameSetup& setup = start.setup;

    // fresh has put in two empty rows. Without this the old names would start at the third row.
    setup.players.clear();
    for (const json& player : read_array(record, "players")) {
        if (setup.players.size() >= MAX_PLAYERS) break;
        if (player.is_object()) setup.players.push_back(clean_name(read_text(player, "name", "")));
    }
    while (setup.players.size() < MIN_PLAYERS) setup.players.emplace_back();

    if (mode == GameMode::Kolhoz) {
        std::vector<ColorBallChoice> balls;
        for (const json& ball : read_array(record, "color_balls")) {
            if (balls.size() >= MAX_COLOR_BALLS) break;
            if (!ball.is_object()) continue;
            const std::string name = read_text(ball, "name", "");
            // The record stores a colour's name and hex but not its palette index, so the index is
            // found again by comparing names.
            const auto colour = std::find_if(KOLHOZ_COLORS.begin(), KOLHOZ_COLORS.end(),
                                             [&name](const PaletteColor& c) { return name == c.name; });
            if (colour == KOLHOZ_COLORS.end()) continue;
            const auto index = static_cast<Money>(colour - KOLHOZ_COLORS.begin());
            const bool taken = std::any_of(balls.begin(), balls.end(),
                                           [index](const ColorBallChoice& c) { return c.color_index == index; });
            // When a colour occurs twice, the first entry and its cost win.
            if (!taken) balls.push_back({index, read_int(ball, "cost", DEFAULT_COLOR_COST)});
        }
        // With no usable entry, the default ball set by fresh stays in place.
        if (!balls.empty()) setup.color_balls = std::move(balls);
    }
    return start;
}

StartResult start_game(GameSetup& setup, std::string_view ball_price_text, const Now& now, const Shuffle& shuffle) {
    StartResult r;
    // A draw made here is kept even when a later check refuses the start, so the next attempt
    // plays the same order instead of shuffling again.
    if (setup.draw_order.empty()) {
        r.message = setup.random_draw(shuffle);
        if (!r.message.empty()) return r;
    }
    // A successful random_draw gives at least two names, so this silent stop concerns only a
    // shorter order put into the public field by other means.
    if (setup.draw_order.size() < MIN_PLAYERS) return r;

    const Money p = parse_whole_number(ball_price_text);
    if (p <= 0) {
        r.message = "Стоимость шара должна быть больше нуля";
        return r;
    }
    if (!typed_whole_in_range(ball_price_text)) {
        r.message = TOO_LARGE_MESSAGE;
        return r;
    }
    std::vector<std::string> names;
    // The order is checked again because draw_order can be set from outside. The trimmed copy in
    // names is thrown away, and the record takes the names from draw_order itself.
    r.message = checked_names(setup.draw_order, names, false);
    if (!r.message.empty()) return r;
    // zirk_cost is twice the ball price, so 100 gives 200. A price above half the 64-bit maximum
    // is refused here although it fits by itself.
    const auto pot = checked_mul(p, 2);
    if (!pot) {
        r.message = TOO_LARGE_MESSAGE;
        return r;
    }

    json players = json::array();
    // The JSON library reads a braced list of pairs that each begin with a string as an object, so
    // each player becomes an object with "name" and "balance".
    for (const std::string& name : setup.draw_order) players.push_back({{"name", name}, {"balance", 0}});
    json record = {
        // clang-format off
        {"version", 4},         {"app_data_id", APP_DATA_ID}, {"mode", setup.current_mode},
        {"players", players},   {"ball_cost", p},             {"zirk_cost", *pot},
        {"bank", 0},            {"current_index", 0},         {"direction", 1},
        {"history", json::array()}, {"created_at", now.local_iso}, {"status", "running"},
        // clang-format on
    };

    if (mode_of_key(setup.current_mode) == GameMode::Kolhoz) {
        if (setup.color_balls.empty()) {
            r.message = "Добавьте минимум один цветной шар";
            return r;
        }
        json balls = json::array();
        std::vector<Money> seen;
        for (const ColorBallChoice& c : setup.color_balls) {
            // This test must come before the palette lookup below, which indexes the array without
            // a check of its own.
            if (c.color_index < 0 || c.color_index >= static_cast<Money>(KOLHOZ_COLORS.size())) {
                r.message = "Некорректный цвет шара. Выберите цвет заново.";
                return r;
            }
            if (std::find(seen.begin(), seen.end(), c.color_index) != seen.end()) {
                r.message = "Каждый выбранный цвет должен быть уникальным";
                return r;
            }
            if (c.cost <= 0) {
                r.message = "Стоимость каждого цветного шара должна быть больше нуля";
                return r;
            }
            if (!c.cost_in_range) {
                r.message = TOO_LARGE_MESSAGE;
                return r;
            }
            seen.push_back(c.color_index);
            const PaletteColor& pc = KOLHOZ_COLORS[static_cast<std::size_t>(c.color_index)];
            balls.push_back({{"name", pc.name}, {"hex", pc.hex}, {"cost", c.cost}});
        }
        record["color_balls"] = std::move(balls);
    }
    // Set only after all checks have passed, so a record in the result means that the game has
    // started.
    r.record = std::move(record);
    r.message.clear();
    return r;
}

}  // namespace zirk
