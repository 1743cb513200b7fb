#pragma once
// The key under which the statistics gather a player's games: the name with blanks taken
// off both ends, its case folded by the Unicode rules and its accents composed, so that
// "Иван", " иван" and "ИВАН" are one player, and so are an "ё" typed as one character
// and one typed as "е" with a combining diaeresis.
#include <string>
#include <string_view>

namespace zirk::ui {

std::string player_name_key(std::string_view name);

}  // namespace zirk::ui
