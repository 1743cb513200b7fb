// The key that makes two spellings of a name one player in the statistics.
#include "ui/name_key.h"

#include <gtest/gtest.h>

namespace zirk::ui {
namespace {

TEST(PlayerNameKey, OnePlayerHowEverTheNameIsTyped) {
    struct Case {
        const char* a;
        const char* b;
    } same[] = {
        {"Иван", " иван"},
        {"Иван", "ИВАН\t"},
        {"Пётр", "ПЁТР"},
        {"Пётр", "Пе\u0308тр"},        // ё as е with a combining diaeresis
        {"Иван", "\u00a0Иван\u2003"},  // no-break and em spaces at the ends
        {"Σίσυφος", "ΣΊΣΥΦΟΣ"},        // final and inner sigma fold alike
        {"Ǆoko", "ǆoko"},
        {"Ðorđe", "ðorđe"},
        {"Ґанна", "ґанна"},
    };
    for (const Case& c : same) EXPECT_EQ(player_name_key(c.a), player_name_key(c.b)) << c.a << " / " << c.b;

    const Case different[] = {
        {"Иван", "Иван Петров"}, {"Ель", "Ёль"}, {"Иван", "Иванн"}, {"Anna", "Аnna"},  // Cyrillic А
    };
    for (const Case& c : different) EXPECT_NE(player_name_key(c.a), player_name_key(c.b)) << c.a << " / " << c.b;
}

TEST(PlayerNameKey, KeepsTheLettersInsideTheName) {
    EXPECT_EQ(player_name_key("  Анна  Мария "), "анна  мария");
    EXPECT_EQ(player_name_key(""), "");
    EXPECT_EQ(player_name_key(" \t "), "");
}

}  // namespace
}  // namespace zirk::ui
