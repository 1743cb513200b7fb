#pragma once
// A player's name: what is kept of it as it is typed, pasted or read from a file, the
// name a game stores, the key under which the whole app knows a player, and the form in
// which a name stands among other text.
//
// The setup's rule that names differ, the start of a game and the statistics all compare
// names by name_key, so a name that the setup takes as a new player is a new player in
// the statistics too, and two spellings the statistics gather are refused as one name.
#include <string>
#include <string_view>

#include "core/record.h"

namespace zirk {

// The text with every control character dropped (C0, DEL, C1, the line and paragraph
// separators U+2028 and U+2029) and a tab turned into a space. Broken UTF-8 becomes
// U+FFFD. Nothing else changes, so a field can keep what the user types as it is typed.
std::string clean_name(std::string_view text);

// True when the text has no character a reader can see: only white space, zero-width and
// other characters that are drawn as nothing (U+200B, U+2060, U+FEFF, direction marks...).
bool name_is_blank(std::string_view text);

// The name a game stores: clean_name, with Unicode white space taken off both ends; ""
// when nothing visible is left (see name_is_blank).
std::string trim_name(std::string_view text);

// The key of a player: equal keys are one player. The cleaned name in Unicode
// normalisation form C, its case folded, the characters drawn as nothing left out, white
// space taken off both ends and every run of it inside made one space. "Иван", " ИВАН",
// "Иван\u00A0" are one key, and so are "Пётр" and "Пе\u0308тр"; "ё" and "е" stay apart.
std::string name_key(std::string_view name);

// The name as it stands inside a longer text (a shared result, a line on screen): cleaned
// (see clean_name, so no line break splits the line it stands on) and wrapped
// in U+2068 FIRST STRONG ISOLATE … U+2069 POP DIRECTIONAL ISOLATE, with any U+2069 of the
// name that closes nothing of its own left out, so no direction control of the name can
// reach past it and the amounts and arrows beside it stay where they are.
std::string isolated_name(std::string_view name);

// A name from a file as a view shows it: cleaned (see clean_name), then cut as shown_text
// cuts a text (the first SHOWN_TEXT_LIMIT characters and "…").
std::string shown_name(std::string_view name);

// obj[key] taken as text (see read_text, "" when missing) as a view shows a name (shown_name).
std::string read_shown_name(const json& obj, std::string_view key);

// The name as it stands inside a line on screen: as isolated_name when anything in it could
// turn the direction of what follows (a right-to-left letter, a direction control), else
// cleaned and nothing more, so that ordinary names are laid out exactly as typed.
std::string name_in_line(std::string_view name);

}  // namespace zirk
