/*
 * Builds a table of extreme or malformed data files, held as closures that return text, so the
 * large ones take no memory until a test calls them. hostile_base_game supplies a sound record,
 * the two path walkers list the places in it, and hostile_corpus swaps values in at those places
 * or replaces whole lists. Numbers that a json value could not carry are put in later, in the
 * finished text, by with_every_number_as. The closures own copies of what they use, so they
 * outlive the call that made them and can run in any order. A case's position in the table goes
 * into its test name, so adding one in the middle renames those after it.
 */
#pragma once
// Files far larger or stranger than the app ever writes, made afresh for each test run:
// 100 000 players, names of a million characters, 10 000 coloured balls, 100 000 log
// entries, a million levels of nesting, a 100 MB settings file, numbers at and beyond the
// ends of every range in every numeric field, and every field of every wrong type. Each
// case names the data file it goes into and makes its bytes only when asked.
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/record.h"
#include "storage/data_files.h"
#include "storage/json_text.h"

namespace zirk::testing {

// One row of the table. Nothing here touches the disk: the caller writes what `bytes` returns to
// the place that `file` names. The closures use no clock and no random source, so a second call
// gives the same text.
struct HostileFile {
    std::string what;
    std::string file;                    // SAVE_PATH, HISTORY_PATH or SETTINGS_PATH
    std::function<std::string()> bytes;  // the file's content
};

// A failing case of a table is named by what it holds.
inline void PrintTo(const HostileFile& c, std::ostream* out) { *out << c.what << " (" << c.file << ")"; }

// The name of the case at `index` of a table (anything with a `what`), as a test name:
// "12_a_name_of_a_million_letters".
template <class Case>
std::string hostile_case_name(std::size_t index, const Case& c) {
    // The index goes first because the rest need not be unique: "1e400 in every switch" and
    // "-1e400 in every switch" both reduce to "_1e400_in_every_switch", and long descriptions are
    // cut.
    std::string name = std::to_string(index);
    // Starts as true so that an underscore parts the index from the first word.
    bool gap = true;
    for (const char ch : c.what) {
        // Plain ASCII ranges, not isalnum: the bytes of a Cyrillic letter fall outside them and
        // count as a gap, whatever the locale.
        const bool word = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (word) {
            // The underscore is written when the next word begins, so a run of other characters
            // gives a single one and none is left at the end: index 5 with "-0.0 in every switch"
            // gives "5_0_0_in_every_switch".
            if (gap) name += '_';
            name += ch;
        }
        gap = !word;
        // Tested after the append, which adds at most two characters, so a name can reach 73.
        if (name.size() >= 72) break;
    }
    return name;
}

// A game as the app writes it, with something in every field: ZIRK or KOLHOZ, two players,
// a log entry with its snapshot, coloured balls (KOLHOZ) and a settlement.
inline json hostile_base_game(const std::string& mode, const std::string& status) {
    // Used twice below, as the game's players and inside the log entry's snapshot; these are
    // separate copies, so a case that changes one leaves the other as it was.
    json players = json::array({{{"name", "Иван"}, {"balance", 300}}, {{"name", "Пётр"}, {"balance", -300}}});
    // The sums agree: payments of 1000 and 800 make the table cost of 1800, or 900 each, so the
    // first player has paid 100 too much, and with his balance of 300 he is due the transfer of
    // 400. Payments and settlement are there whatever the status, so the walkers below reach them
    // in a running game too.
    json game = {{"app_data_id", APP_DATA_ID},
                 {"version", 4},
                 {"mode", mode},
                 {"status", status},
                 {"players", players},
                 {"ball_cost", 100},
                 {"zirk_cost", 200},
                 {"bank", 0},
                 {"current_index", 1},
                 {"direction", 1},
                 {"created_at", "2024-05-01T21:00:00"},
                 {"history", json::array({{{"type", "plus"},
                                           {"timestamp", 1714597200.5},
                                           {"time_text", "21:00:00"},
                                           {"text", "Иван: ПЛЮС +100 ₽"},
                                           {"before",
                                            {{"players", players},
                                             {"bank", 0},
                                             {"current_index", 0},
                                             {"direction", 1}}}}})},
                 {"table_cost", 1800},
                 {"payments", json::array({1000, 800})},
                 {"settlement", json::array({{{"from", "Пётр"}, {"to", "Иван"}, {"amount", 400}}})}};
    // In the other mode the key is absent, not empty.
    if (mode == "kolhoz") {
        game["color_balls"] = json::array({{{"name", "ЖЁЛТЫЙ"}, {"hex", "#d9b62f"}, {"cost", 200}}});
    }
    if (status == "completed") game["completed_at"] = "2024-05-01T23:00:00";
    return game;
}

// Every numeric field of a game, as a path of keys and indices from the record.
inline std::vector<json::json_pointer> hostile_numeric_fields(const json& game) {
    std::vector<json::json_pointer> out;
    // A std::function, since a lambda held in `auto` cannot call itself by name. Paths grow by one
    // step on the way down, giving for example "/players/0/balance" and "/history/0/before/bank".
    // True and false do not count as numbers.
    std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& v, const json::json_pointer& at) {
        if (v.is_number()) {
            out.push_back(at);
        } else if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), at / it.key());
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) walk(v[i], at / i);
        }
    };
    walk(game, json::json_pointer());
    return out;
}

// Every field of a game (and every entry of its lists), each reached by its path.
inline std::vector<json::json_pointer> hostile_all_fields(const json& game) {
    std::vector<json::json_pointer> out;
    std::function<void(const json&, const json::json_pointer&)> walk = [&](const json& v, const json::json_pointer& at) {
        // The root has an empty path and is left out, as replacing it would replace the whole
        // record. Lists and maps are recorded as well as what they hold, parent first: "/players",
        // "/players/0", then the fields of that player.
        if (!at.empty()) out.push_back(at);
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) walk(it.value(), at / it.key());
        } else if (v.is_array()) {
            for (std::size_t i = 0; i < v.size(); ++i) walk(v[i], at / i);
        }
    };
    walk(game, json::json_pointer());
    return out;
}

// One value of each JSON type.
inline std::vector<json> hostile_values_of_every_type() {
    // Seven values, because whole and real numbers are separate types in the library. Callers that
    // want wrong types must skip those that match the field.
    return {json("ZIRK"), json(7), json(-2.5), json(true), json(nullptr), json::array({1, "x"}),
            json::object({{"name", "Иван"}})};
}

inline const char* json_type_word(const json& v) {
    switch (v.type()) {
        case json::value_t::string: return "text";
        case json::value_t::boolean: return "true/false";
        case json::value_t::null: return "null";
        case json::value_t::array: return "list";
        case json::value_t::object: return "map";
        case json::value_t::number_float: return "real";
        // Signed and unsigned whole numbers are two types in the library and share this word.
        default: return "whole number";
    }
}

// The text of `value` with every number in the numeric fields replaced by `literal`
// exactly as written (it may be beyond what the reader accepts, such as 1e400).
inline std::string with_every_number_as(json value, const std::vector<json::json_pointer>& fields,
                                        const std::string& literal) {
    // Numbers are swapped in the text because a json value cannot hold 1e400 or keep the spelling
    // of a literal. With "1e400", `"bank": 0` becomes `"bank": 987654321012345` and then `"bank":
    // 1e400`, without quotes. The mark must not occur inside a string either, as the search does
    // not tell the two apart.
    constexpr long long MARK = 987654321012345LL;  // no field of the base game holds it
    for (const auto& at : fields) value[at] = MARK;
    std::string text = to_file_text(value);
    const std::string mark = std::to_string(MARK);
    // The search resumes after the inserted literal, so it never looks again at what it has just
    // written.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + literal.size())) {
        text.replace(at, mark.size(), literal);
    }
    return text;
}

// Builds the whole table. Closures returned from here must capture by copy: `[=]` copies even what
// a loop reference refers to, while a capture by reference would dangle once the loop or this
// function ends.
inline std::vector<HostileFile> hostile_corpus() {
    std::vector<HostileFile> corpus;
    // This one captures by reference, which is fine because it is called only while the table is
    // being built and is not stored in it.
    const auto add = [&corpus](std::string what, std::string file, std::function<std::string()> bytes) {
        corpus.push_back({std::move(what), std::move(file), std::move(bytes)});
    };
    // An archive is a list at its top, so even a single game has to be wrapped.
    const auto archive_of = [](json game) { return to_file_text(json::array({std::move(game)})); };

    for (const std::string status : {"running", "settlement"}) {
        const std::string in = " (" + status + ")";
        const auto many_players = [status](bool compact) {
            json game = hostile_base_game("zirk", status);
            json players = json::array();
            // Balances run from -3 to 3.
            for (int i = 0; i < 100000; ++i) players.push_back({{"name", "P" + std::to_string(i)}, {"balance", i % 7 - 3}});
            game["players"] = std::move(players);
            // The base game's two payments would not match 100 000 players, so the list is
            // emptied.
            game["payments"] = json::array();
            return compact ? game.dump() : to_file_text(game);
        };
        // The two cases hold the same data and differ in white space, hence in size.
        add("100 000 players as the app writes a file" + in, SAVE_PATH, [=] { return many_players(false); });
        add("100 000 players in a compact file" + in, SAVE_PATH, [=] { return many_players(true); });

        // The name is a million characters; the transfer and the log entry that show it hold
        // 400 000 of them, which keeps the file within the size limit.
        const auto long_name = [status](bool words) {
            json game = hostile_base_game("zirk", status);
            std::string name;
            // In bytes, as the letter takes two in UTF-8.
            name.reserve(2000000);
            // In the version with words, every ninth character is a space, which makes words of
            // eight letters.
            for (int i = 0; i < 1000000; ++i) name += (words && i % 9 == 8) ? " " : "Ж";
            game["players"][0]["name"] = name;
            // Cuts bytes, not characters, and must not split a letter, or the text would stop
            // being UTF-8. In one word, 800 000 bytes are 400 000 letters. In words, eight letters
            // and a space take 17 bytes: 47 058 such groups fill 799 986, and the 14 left are
            // seven whole letters. Check this again if either number changes.
            name.resize(800000);
            game["settlement"][0]["to"] = name;
            game["history"][0]["text"] = name;
            return to_file_text(game);
        };
        add("a name of a million letters in one word" + in, SAVE_PATH, [=] { return long_name(false); });
        add("a name of a million characters in words" + in, SAVE_PATH, [=] { return long_name(true); });

        add("10 000 coloured balls" + in, SAVE_PATH, [status] {
            json game = hostile_base_game("kolhoz", status);
            json balls = json::array();
            // Costs run from 200 to 10 199, so no two balls cost the same.
            for (int i = 0; i < 10000; ++i) balls.push_back({{"name", "ЖЁЛТЫЙ"}, {"hex", "#d9b62f"}, {"cost", 200 + i}});
            game["color_balls"] = std::move(balls);
            return game.dump();
        });
        add("100 000 log entries" + in, SAVE_PATH, [status] {
            json game = hostile_base_game("zirk", status);
            json log = json::array();
            // These entries have no time and no snapshot, unlike the base game's entry; the
            // archived case further down repeats the full one.
            for (int i = 0; i < 100000; ++i) log.push_back({{"type", "plus"}, {"text", "x"}});
            game["history"] = std::move(log);
            return game.dump();
        });
    }

    add("a million characters in a name in the archive", HISTORY_PATH, [=] {
        json game = hostile_base_game("zirk", "completed");
        std::string name;
        for (int i = 0; i < 1000000; ++i) name += "Ж";
        game["players"][0]["name"] = name;
        // The transfer names the first player, so it gets the same long name and still refers to
        // him.
        game["settlement"][0]["to"] = name;
        return archive_of(game);
    });
    add("100 000 players in an archived game", HISTORY_PATH, [=] {
        json game = hostile_base_game("kolhoz", "completed");
        json players = json::array();
        for (int i = 0; i < 100000; ++i) players.push_back({{"name", "P" + std::to_string(i)}, {"balance", 0}});
        game["players"] = std::move(players);
        return archive_of(game);
    });
    add("100 000 log entries in an archived game", HISTORY_PATH, [=] {
        json game = hostile_base_game("zirk", "completed");
        json log = json::array();
        // Copies the original entry with its snapshot, so the old list has to stay in place until
        // the loop is over.
        for (int i = 0; i < 100000; ++i) log.push_back(game["history"][0]);
        game["history"] = std::move(log);
        return archive_of(game);
    });
    add("100 000 transfers in an archived game", HISTORY_PATH, [=] {
        json game = hostile_base_game("zirk", "completed");
        json transfers = json::array();
        // Amounts start at 0, so the first transfer moves nothing.
        for (int i = 0; i < 100000; ++i) transfers.push_back({{"from", "Пётр"}, {"to", "Иван"}, {"amount", i}});
        game["settlement"] = std::move(transfers);
        return archive_of(game);
    });
    add("10 000 coloured balls in an archived game", HISTORY_PATH, [=] {
        json game = hostile_base_game("kolhoz", "completed");
        json balls = json::array();
        for (int i = 0; i < 10000; ++i) balls.push_back({{"name", "ЖЁЛТЫЙ"}, {"hex", "#d9b62f"}, {"cost", 200}});
        game["color_balls"] = std::move(balls);
        return archive_of(game);
    });

    // Joins the text directly, so that no json value of such depth is ever made: three levels of
    // "[" and "]" give "[[[]]]".
    const auto nested = [](int levels, const std::string& open, const std::string& close) {
        std::string text;
        text.reserve(levels * (open.size() + close.size()));
        for (int i = 0; i < levels; ++i) text += open;
        for (int i = 0; i < levels; ++i) text += close;
        return text;
    };
    // The tag and the status are sound, so the nesting is the one strange thing in the record.
    add("a million levels of nesting in the players", SAVE_PATH, [=] {
        return "{\"app_data_id\": \"" + std::string(APP_DATA_ID) + "\", \"status\": \"running\", \"players\": " +
               nested(1000000, "[", "]") + "}";
    });
    add("a million levels of nesting", HISTORY_PATH, [=] { return nested(1000000, "[", "]"); });
    add("a million levels of nested maps", SETTINGS_PATH, [=] { return nested(1000000, "{\"a\":", "}"); });
    // About 20 KB, so a limit on size would not catch it; the depth alone is extreme. A sound
    // switch stands before the nesting.
    add("ten thousand levels of nesting in a small file", SETTINGS_PATH,
        [=] { return "{\"ui_sounds\": false, \"x\": " + nested(10000, "[", "]") + "}"; });
    add("a settings file of 100 MB", SETTINGS_PATH, [] {
        std::string text = "{\"ui_sounds\": false, \"game_sounds\": false, \"pad\": \"";
        // The padding alone is 104 857 600 bytes, and the rest of the text comes on top.
        text.append(100u << 20, 'x');
        text += "\"}";
        return text;
    });

    // Kept as text, since no one C++ type holds them all. They include both ends of the signed
    // 64-bit range and one below it, the largest unsigned value, the largest and the smallest
    // positive double, and exponents too large or too small for a double.
    const std::string numbers[] = {"1e400", "-1e400", "-9223372036854775808", "9223372036854775807",
                                   "18446744073709551615", "-9223372036854775809", "1.7976931348623157e308",
                                   "-1e300", "1e-400", "-0.0", "4.9e-324"};
    for (const std::string& number : numbers) {
        for (const std::string mode : {"zirk", "kolhoz"}) {
            for (const std::string status : {"running", "settlement"}) {
                const json game = hostile_base_game(mode, status);
                // The walk over the fields runs inside the closure, when the text is asked for.
                add(number + " in every numeric field (" + mode + ", " + status + ")", SAVE_PATH,
                    [=] { return with_every_number_as(game, hostile_numeric_fields(game), number); });
            }
        }
        const json done = hostile_base_game("kolhoz", "completed");
        add(number + " in every numeric field of an archived game", HISTORY_PATH, [=] {
            std::vector<json::json_pointer> fields;
            // The paths are taken from the game alone, but the file is a list, so each gets the
            // index of the entry in front: "/players/0/balance" becomes "/0/players/0/balance".
            for (const auto& at : hostile_numeric_fields(done)) fields.push_back(json::json_pointer("/0") / at);
            return with_every_number_as(json::array({done}), fields, number);
        });
        add(number + " in every switch", SETTINGS_PATH, [=] {
            // The zeros are placeholders: the walk finds numbers only, and would pass over true or
            // false.
            const json cfg = {{"ui_sounds", 0}, {"game_sounds", 0}, {"confirm_finish", 0}};
            return with_every_number_as(cfg, hostile_numeric_fields(cfg), number);
        });
    }

    // Every field, one at a time, of every type it must not have; and every field at once.
    for (const std::string mode : {"zirk", "kolhoz"}) {
        for (const std::string status : {"running", "settlement"}) {
            const json game = hostile_base_game(mode, status);
            for (const auto& at : hostile_all_fields(game)) {
                if (at.to_string() == "/app_data_id") continue;  // without the tag it is no game of the app
                for (const json& value : hostile_values_of_every_type()) {
                    // The second test is needed because whole and real numbers differ in type: 7
                    // in place of the log entry's timestamp is still a number. A numeric field
                    // thus gets five wrong values, and a text, list or map field six.
                    if (value.type() == game[at].type() ||
                        (value.is_number() && game[at].is_number())) {
                        continue;
                    }
                    add(at.to_string() + " as a " + json_type_word(value) + " (" + mode + ", " + status + ")",
                        SAVE_PATH, [=] {
                            json bad = game;
                            bad[at] = value;
                            return to_file_text(bad);
                        });
                }
            }
        }
        // No value is skipped here, so a field may get its own type, as the mode does from the
        // text. The status is overwritten too, which is why one base game per mode is enough: it
        // only lends its keys.
        for (const json& value : hostile_values_of_every_type()) {
            const json game = hostile_base_game(mode, "running");
            add(std::string("every field as a ") + json_type_word(value) + " (" + mode + ")", SAVE_PATH, [=] {
                json bad = json::object({{"app_data_id", APP_DATA_ID}});
                for (auto it = game.begin(); it != game.end(); ++it) {
                    if (it.key() != "app_data_id") bad[it.key()] = value;
                }
                return to_file_text(bad);
            });
        }
    }
    const json done = hostile_base_game("kolhoz", "completed");
    for (const auto& at : hostile_all_fields(done)) {
        for (const json& value : hostile_values_of_every_type()) {
            if (value.type() == done[at].type() || (value.is_number() && done[at].is_number())) continue;
            add("an archived game's " + at.to_string() + " as a " + json_type_word(value), HISTORY_PATH, [=] {
                json bad = done;
                bad[at] = value;
                // An unaltered game follows the altered one, so the file holds a sound entry
                // whatever became of the first.
                return to_file_text(json::array({bad, done}));
            });
        }
    }
    for (const json& value : hostile_values_of_every_type()) {
        // The map among these values is an entry too, but one with neither the tag nor a status.
        add(std::string("an archive entry as a ") + json_type_word(value), HISTORY_PATH,
            [=] { return to_file_text(json::array({value, done})); });
        // The true/false case is of the right type and turns the three switches on; the other six
        // are wrong.
        add(std::string("every switch as a ") + json_type_word(value), SETTINGS_PATH, [=] {
            return to_file_text(json{{"ui_sounds", value}, {"game_sounds", value}, {"confirm_finish", value}});
        });
    }
    return corpus;
}

}  // namespace zirk::testing
