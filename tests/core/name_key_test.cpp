// A player's name: what is kept of it, when it counts as empty, the one key that makes two
// spellings one player, and the isolate it stands in among other text.
#include "core/name_key.h"

#include <gtest/gtest.h>

#include "core/setup.h"
#include "core/statistics.h"

using namespace zirk;

namespace {

const Shuffle kKeep = [](std::vector<std::string>&) {};

TEST(NameKey, OnePlayerHowEverTheNameIsTyped) {
    struct Case {
        const char* a;
        const char* b;
    } same[] = {
        {"Иван", " иван"},
        {"Иван", "ИВАН\t"},
        {"Пётр", "ПЁТР"},
        {"Пётр", "Пе\u0308тр"},        // ё as е with a combining diaeresis
        {"Иван", "\u00a0Иван\u2003"},  // no-break and em spaces at the ends
        {"Иван", "Иван\u00a0"},
        {"Иван Петров", "иван \u00a0\t петров"},  // a run of white space inside is one space
        {"Иван", "Ив\u200bан"},                    // a zero-width space shows as nothing
        {"Иван", "\ufeffИван\u2060"},
        {"Иван", "Ив\x01ан\x7f\u0085"},  // control characters are dropped
        {"Σίσυφος", "ΣΊΣΥΦΟΣ"},          // final and inner sigma fold alike
        {"Ǆoko", "ǆoko"},
        {"Ðorđe", "ðorđe"},
        {"Ґанна", "ґанна"},
        {"Straße", "STRASSE"},
    };
    for (const Case& c : same) EXPECT_EQ(name_key(c.a), name_key(c.b)) << c.a << " / " << c.b;

    const Case different[] = {
        {"Иван", "Иван Петров"}, {"Ель", "Ёль"}, {"Иван", "Иванн"}, {"Anna", "Аnna"},  // Cyrillic А
        {"ИванПетров", "Иван Петров"},
    };
    for (const Case& c : different) EXPECT_NE(name_key(c.a), name_key(c.b)) << c.a << " / " << c.b;

    EXPECT_EQ(name_key("  Анна \u2003 Мария "), "анна мария");
    EXPECT_EQ(name_key("Пе\u0308тр"), "пётр") << "the key is composed";
    EXPECT_EQ(name_key(""), "");
    EXPECT_EQ(name_key(" \t\u200b "), "");
}

TEST(NameText, WhatIsKeptAsItIsTypedPastedOrRead) {
    struct Case {
        const char* typed;
        const char* cleaned;  // clean_name
        const char* stored;   // trim_name
    } cases[] = {
        {"Аня", "Аня", "Аня"},
        {" \t\n Аня \r\x01", "   Аня ", "Аня"},
        {"Иван\tГрозный", "Иван Грозный", "Иван Грозный"},
        {"Иван\nГрозный", "ИванГрозный", "ИванГрозный"},
        {"Ив\u0080ан\u009f\u2028\u2029", "Иван", "Иван"},  // C1 and the line and paragraph separators
        {"\x7f", "", ""},
        {"\u00a0Пётр\u3000", "\u00a0Пётр\u3000", "Пётр"},
        {"Иван  Петров", "Иван  Петров", "Иван  Петров"},  // the spelling is the user's
        {"\u200b", "\u200b", ""},                          // nothing to see: empty
        {" \u200b\u2060\ufeff\u200e\u202e ", " \u200b\u2060\ufeff\u200e\u202e ", ""},
        {"\u200bА", "\u200bА", "\u200bА"},
        {"Ив\xd0", "Ив\ufffd", "Ив\ufffd"},  // a cut-off UTF-8 sequence
        {"\xc0\xaf!", "\ufffd\ufffd!", "\ufffd\ufffd!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(clean_name(c.typed), c.cleaned) << c.typed;
        EXPECT_EQ(trim_name(c.typed), c.stored) << c.typed;
        EXPECT_EQ(trim_name(c.stored), c.stored) << "storing twice changes nothing: " << c.typed;
    }
    for (const char* blank : {"", "   ", "\u200b", "\u2060\u00a0\ufeff", "\u2066\u2069", "\x01\t"}) {
        EXPECT_TRUE(name_is_blank(blank)) << blank;
    }
    for (const char* seen : {"А", " . ", "\u200bЁ", "\u0301"}) EXPECT_FALSE(name_is_blank(seen)) << seen;
}

TEST(NameText, ANameStandsIsolatedAmongOtherText) {
    struct Case {
        const char* name;
        const char* isolated;
    } cases[] = {
        {"Иван", "\u2068Иван\u2069"},
        {"", "\u2068\u2069"},
        {"\u202eнави", "\u2068\u202eнави\u2069"},  // the closing isolate ends the override
        {"Ив\u2069ан\u202e", "\u2068Иван\u202e\u2069"},  // a stray closer would end the isolate early
        {"\u2067אב\u2069\u2069", "\u2068\u2067אב\u2069\u2069"},  // its own isolate stays closed
        {"\u2066\u2067x\u2069", "\u2068\u2066\u2067x\u2069\u2069"},
        {"Иван\nГрозный", "\u2068ИванГрозный\u2069"},
    };
    for (const Case& c : cases) EXPECT_EQ(isolated_name(c.name), c.isolated) << c.name;

    // On screen only a name that could turn what follows it needs the isolate.
    const Case in_line[] = {
        {"Иван", "Иван"},
        {"Ив\nан", "Иван"},
        {"Anna 2", "Anna 2"},
        {"אבי", "\u2068אבי\u2069"},
        {"Али ١٢", "\u2068Али ١٢\u2069"},  // Arabic digits
        {"\u202eнави", "\u2068\u202eнави\u2069"},
        {"Иван\u2069", "\u2068Иван\u2069"},
    };
    for (const Case& c : in_line) EXPECT_EQ(name_in_line(c.name), c.isolated) << c.name;
}

TEST(NameText, AViewShowsANameFromAFileCleanedAndCut) {
    std::string long_name;
    for (int i = 0; i < 250; ++i) long_name += "я\x01";
    std::string cut;
    for (std::size_t i = 0; i < SHOWN_TEXT_LIMIT; ++i) cut += "я";
    EXPECT_EQ(shown_name(long_name), cut + "…");
    EXPECT_EQ(shown_name(std::string(5000, '\n') + "Аня\tМ"), "Аня М") << "what is dropped does not count";
    EXPECT_EQ(shown_name(cut), cut);
    EXPECT_EQ(read_shown_name(json{{"name", "Б\u2028оря"}}, "name"), "Боря");
    EXPECT_EQ(read_shown_name(json{{"name", 5}}, "name"), "5");
    EXPECT_EQ(read_shown_name(json::array(), "name"), "");
}

// What the setup takes as two players the statistics keep as two, and what the setup
// refuses as one name the statistics gather as one player.
TEST(NameKey, SetupAndStatisticsAgreeOverTheSameNames) {
    struct Case {
        const char* a;
        const char* b;
        bool one_player;
    } cases[] = {
        {"Пётр", "Пе\u0308тр", true}, {"Иван", "Иван\u00a0", true}, {"Иван", "ИВАН", true},
        {"Иван", "Ив\u200bан", true}, {"Ель", "Ёль", false},         {"Иван", "Иванов", false},
    };
    for (const Case& c : cases) {
        GameSetup setup = GameSetup::fresh("zirk");
        setup.players = {c.a, c.b};
        const std::string refused = setup.random_draw(kKeep);
        EXPECT_EQ(refused, c.one_player ? "Имена игроков должны различаться" : "") << c.a << " / " << c.b;

        GameSummary game;
        game.completed_at = "2026-01-01T00:00:00";
        game.players = {{c.a, 300}, {c.b, -300}};
        const Statistics stats = player_statistics({game}, StatsMode::All);
        ASSERT_EQ(stats.players.size(), c.one_player ? 1u : 2u) << c.a << " / " << c.b;
        if (!c.one_player) {
            EXPECT_EQ(wide_decimal(stats.players[0].total), "300");
            EXPECT_EQ(wide_decimal(stats.players[1].total), "-300");
        }
    }
}

}  // namespace
