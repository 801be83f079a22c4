// UTF-8 conversion and the little Unicode knowledge the text layout needs: which
// script a character belongs to (to pick a font and tell HarfBuzz), and where a
// line may break.
#pragma once

#include <string>
#include <string_view>

namespace tl::text {

// Malformed bytes decode to U+FFFD, so a bad string still shows something.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);

enum class Script : unsigned char {
    Common,     // digits, punctuation, spaces, symbols: takes the script of its neighbours
    Inherited,  // combining marks: take the script of the preceding character
    Latin,
    Greek,
    Cyrillic,
    Armenian,
    Hebrew,
    Arabic,
    Devanagari,
    Thai,
    Hangul,
    Hiragana,
    Katakana,
    Han,
    Other,
};

Script ScriptOf(char32_t c);
// ISO 15924 tag for HarfBuzz ("Latn", "Arab", ...; "Zyyy" for Common).
const char* ScriptTag(Script s);
// Han, kana and Hangul: one font family serves them all.
inline bool IsCjk(Script s) {
    return s == Script::Han || s == Script::Hiragana || s == Script::Katakana || s == Script::Hangul;
}

inline bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x00A0;
}
// A line may break between a and b (a space before, or ideographs that wrap anywhere,
// except before closing punctuation and small kana).
bool CanBreakBetween(char32_t a, char32_t b);

}  // namespace tl::text
