// The known players of the archive and the names offered for what a field holds.
#include "core/known_players.h"

#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/name_key.h"

namespace zirk {
namespace {

// The balance is 0 throughout because only names and the number of games matter in these tests.
// The names arrive by value and can be moved out.
GameSummary game(std::vector<std::string> names, bool zirk = true) {
    GameSummary g;
    g.zirk = zirk;
    for (std::string& n : names) g.players.push_back(PlayerResult{std::move(n), 0});
    return g;
}

// Joins name and count into one text, so a single comparison covers order, spelling and number of
// games. The key is not compared.
std::vector<std::string> names_of(const std::vector<KnownPlayer>& known) {
    std::vector<std::string> out;
    for (const KnownPlayer& p : known) out.push_back(p.name + " " + std::to_string(p.games));
    return out;
}

// "аня" and "Боря" both played three games, and "аня" comes first because the newest game has her.
// That game also sets the spelling, without its spaces. Blank names are nobody, and games of
// either mode count.
TEST(KnownPlayers, MostGamesFirstThenTheMostRecentWithTheNewestSpelling) {
    // Newest game first.
    const std::vector<GameSummary> games = {
        game({"Вика", " аня "}),
        game({"Гена", "Боря"}, false),
        game({"Боря", "АНЯ", "аня"}),  // one player twice in one game plays it once
        game({"Аня", "Вика", "   ", ""}),
        game({"Дима", "Боря"}),
    };
    EXPECT_EQ(names_of(known_players(games)),
              (std::vector<std::string>{"аня 3", "Боря 3", "Вика 2", "Гена 1", "Дима 1"}));
    EXPECT_TRUE(known_players({}).empty());
    EXPECT_EQ(names_of(known_players({game({"Я", "Ты"})})), (std::vector<std::string>{"Я 1", "Ты 1"}))
        << "players of one game keep their order in it";
}

// The known players gathered for a read left behind: nobody once the stop is requested,
// and the same players as ever while it is not.
TEST(KnownPlayers, AStopRequestedGivesNobodyAndOneNotRequestedChangesNothing) {
    const std::vector<GameSummary> games = {game({"Вика", "Аня"}), game({"Аня", "Боря"}, false)};
    std::stop_source stop;
    // Must come before request_stop, because a stop cannot be taken back and later tokens of this
    // source report it too.
    EXPECT_EQ(names_of(known_players(games, stop.get_token())), (std::vector<std::string>{"Аня 2", "Вика 1", "Боря 1"}));
    stop.request_stop();
    EXPECT_TRUE(known_players(games, stop.get_token()).empty());
}

TEST(KnownPlayers, OffersThePlayersWhoseKeyStartsWithWhatIsTyped) {
    // Each entry is name, key and games, already in order of frequency. Offers keep this order.
    const std::vector<KnownPlayer> known = {
        {"Боря", "боря", 9}, {"Аня", "аня", 8}, {"Алёна", "алёна", 7}, {"Алена", "алена", 6}, {"Анатолий", "анатолий", 5},
        {"Антон", "антон", 4}, {"Ангелина", "ангелина", 3}, {"Андрей", "андрей", 2}, {"Артём", "артём", 1},
    };
    struct Case {
        const char* what;
        std::string typed;
        std::vector<std::string> named;
        std::vector<std::string> offered;
    };
    // The typed text is turned into a key before it is compared, so case does not matter and е
    // with a combining diaeresis matches ё. The name already in the field is compared as written:
    // "аня" still offers "Аня", but "Аня" does not. An empty name among those named elsewhere
    // rules nobody out.
    const std::vector<Case> cases = {
        {"an empty field: the most frequent five", "", {}, {"Боря", "Аня", "Алёна", "Алена", "Анатолий"}},
        {"a prefix", "ан", {}, {"Аня", "Анатолий", "Антон", "Ангелина", "Андрей"}},
        {"players named elsewhere are left out, in any spelling", "ан", {" АНЯ", "антон", ""},
         {"Анатолий", "Ангелина", "Андрей"}},
        {"ё is not е", "алё", {}, {"Алёна"}},
        {"е is not ё", "але", {}, {"Алена"}},
        {"ё typed as е and a combining diaeresis", "Але\u0308", {}, {"Алёна"}},
        {"the whole name is still offered in another spelling", "аня", {}, {"Аня"}},
        {"the name the field holds as it is is not offered again", "Аня", {}, {}},
        {"nobody", "я", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(offered_players(known, c.typed, c.named), c.offered);
    }
    // The last argument replaces the usual limit of five.
    EXPECT_EQ(offered_players(known, "", {}, 2), (std::vector<std::string>{"Боря", "Аня"}));
}

}  // namespace
}  // namespace zirk
