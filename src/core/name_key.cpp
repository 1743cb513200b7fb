#include "core/name_key.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include "core/record.h"

namespace zirk {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr char32_t FSI = 0x2068, PDI = 0x2069;
constexpr char32_t LRI = 0x2066, RLI = 0x2067;

// The code point that starts at byte `i` of a UTF-8 text, `i` moved past it; a byte that starts
// no well-formed sequence (a stray continuation byte, an overlong form, a surrogate, a value
// beyond U+10FFFF, a cut-off sequence) is one U+FFFD.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    std::size_t len = 0;
    char32_t c = 0, least = 0;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2, c = b & 0x1F, least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3, c = b & 0x0F, least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4, c = b & 0x07, least = 0x10000;
    }
    bool ok = len != 0 && i + len <= text.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
        const auto n = static_cast<unsigned char>(text[i + k]);
        ok = (n & 0xC0) == 0x80;
        c = (c << 6) | (n & 0x3F);
    }
    ok = ok && c >= least && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    i += ok ? len : 1;
    return ok ? c : REPLACEMENT;
}

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(next_code_point(text, i));
    return out;
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

std::string encode(const std::u32string& text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) append_utf8(out, c);
    return out;
}

bool is_control(char32_t c) {
    return u_charType(static_cast<UChar32>(c)) == U_CONTROL_CHAR || c == 0x2028 || c == 0x2029;
}

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

bool drawn_as_nothing(char32_t c) {
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0;
}

// What clean_name keeps of a character: a tab is a space; a control character, nothing.
std::optional<char32_t> kept(char32_t c) {
    if (c == U'\t') return U' ';
    if (is_control(c)) return std::nullopt;
    return c;
}

std::u32string cleaned(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const auto c = kept(next_code_point(text, i))) out.push_back(*c);
    }
    return out;
}

std::u16string to_utf16(const std::u32string& text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c < 0x10000) {
            out.push_back(static_cast<char16_t>(c));
        } else {
            out.push_back(static_cast<char16_t>(U16_LEAD(c)));
            out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
        }
    }
    return out;
}

std::u32string to_utf32(const std::u16string& text) {
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        UChar32 c = 0;
        U16_NEXT(text.data(), i, text.size(), c);
        out.push_back(static_cast<char32_t>(c));
    }
    return out;
}

// One ICU pass over a UTF-16 text that writes its result into a buffer it sizes: the
// text itself when the pass fails (it cannot with well-formed input).
template <typename Pass>
std::u16string icu_pass(const std::u16string& text, Pass pass) {
    std::u16string out(text.size() * 3 + 8, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = pass(out.data(), static_cast<int32_t>(out.size()), status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<std::size_t>(n), u'\0');
        status = U_ZERO_ERROR;
        n = pass(out.data(), n, status);
    }
    if (U_FAILURE(status)) return text;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

std::u16string nfc(const std::u16string& text) {
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* form = unorm2_getNFCInstance(&status);
    if (U_FAILURE(status)) return text;
    return icu_pass(text, [&](char16_t* dest, int32_t capacity, UErrorCode& s) {
        return unorm2_normalize(form, text.data(), static_cast<int32_t>(text.size()), dest, capacity, &s);
    });
}

std::u16string case_folded(const std::u16string& text) {
    return icu_pass(text, [&](char16_t* dest, int32_t capacity, UErrorCode& s) {
        return u_strFoldCase(dest, capacity, text.data(), static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &s);
    });
}

// True for a character that sets or changes a direction: a right-to-left letter, an Arabic
// digit, a direction embedding, override or isolate.
bool turns_direction(char32_t c) {
    switch (u_charDirection(static_cast<UChar32>(c))) {
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
        case U_ARABIC_NUMBER:
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_RIGHT_TO_LEFT_OVERRIDE:
        case U_POP_DIRECTIONAL_FORMAT:
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
        case U_POP_DIRECTIONAL_ISOLATE: return true;
        default: return false;
    }
}

}  // namespace

std::string clean_name(std::string_view text) { return encode(cleaned(text)); }

bool name_is_blank(std::string_view text) {
    for (char32_t c : decode(text)) {
        if (!is_space(c) && !drawn_as_nothing(c) && !is_control(c)) return false;
    }
    return true;
}

std::string trim_name(std::string_view text) {
    const std::u32string name = cleaned(text);
    std::size_t b = 0, e = name.size();
    while (b < e && is_space(name[b])) ++b;
    while (e > b && is_space(name[e - 1])) --e;
    const std::string out = encode(name.substr(b, e - b));
    return name_is_blank(out) ? std::string() : out;
}

namespace {

// The key of a name of Latin letters, digits, signs, spaces and the Cyrillic letters of
// U+0400-U+045F only, the names nearly every player types, worked out without ICU: none of
// these characters composes with another or folds to more than one, so the key is the name
// with its capitals made small. Nothing when the name holds any other character.
std::optional<std::string> plain_name_key(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    bool space = false;
    for (std::size_t i = 0; i < name.size();) {
        char32_t c = next_code_point(name, i);
        if (c == U'\t' || c == U' ') {
            space = true;
            continue;
        }
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) continue;  // control characters are dropped
        if (c >= 'A' && c <= 'Z') {
            c += 0x20;
        } else if (c >= 0x400 && c <= 0x40F) {
            c += 0x50;  // Ѐ..Џ, Ё among them
        } else if (c >= 0x410 && c <= 0x42F) {
            c += 0x20;  // А..Я
        } else if (!(c < 0x7F || (c >= 0x430 && c <= 0x45F))) {
            return std::nullopt;
        }
        if (space && !key.empty()) key.push_back(' ');
        space = false;
        append_utf8(key, c);
    }
    return key;
}

}  // namespace

std::string name_key(std::string_view name) {
    if (std::optional<std::string> plain = plain_name_key(name)) return *plain;
    std::u32string visible;
    for (char32_t c : cleaned(name)) {
        if (!drawn_as_nothing(c)) visible.push_back(c);
    }
    const std::u32string folded = to_utf32(nfc(case_folded(nfc(to_utf16(visible)))));
    // White space off both ends, every run inside one space.
    std::u32string key;
    bool space = false;
    for (char32_t c : folded) {
        if (is_space(c)) {
            space = true;
            continue;
        }
        if (space && !key.empty()) key.push_back(U' ');
        space = false;
        key.push_back(c);
    }
    return encode(key);
}

std::string isolated_name(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 6);
    append_utf8(out, FSI);
    std::size_t open = 0;  // isolates the name itself opened and has not closed
    for (char32_t c : cleaned(name)) {
        if (c == LRI || c == RLI || c == FSI) {
            ++open;
        } else if (c == PDI) {
            if (open == 0) continue;  // it would close the isolate around the name
            --open;
        }
        append_utf8(out, c);
    }
    // The closing isolate also ends every embedding and override the name left open.
    append_utf8(out, PDI);
    return out;
}

std::string shown_name(std::string_view name) {
    // Only as much of a long name is looked at as is shown.
    std::string out;
    std::size_t count = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = kept(next_code_point(name, i));
        if (!c) continue;
        if (count == SHOWN_TEXT_LIMIT) return out + "…";
        append_utf8(out, *c);
        ++count;
    }
    return out;
}

std::string read_shown_name(const json& obj, std::string_view key) { return shown_name(read_text(obj, key, "")); }

std::string name_in_line(std::string_view name) {
    const std::u32string text = cleaned(name);
    for (char32_t c : text) {
        if (turns_direction(c)) return isolated_name(name);
    }
    return encode(text);
}

}  // namespace zirk
