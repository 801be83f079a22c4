// UTF-8 conversion and the Unicode knowledge the text layout needs: which script a
// character belongs to (HarfBuzz's character data; to pick a font and tell the shaper),
// and where a line may break (the Unicode line breaking rules, through libunibreak).
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

// Scripts the layout has no font family of its own for read as Other.
Script ScriptOf(char32_t c);
// ISO 15924 tag for HarfBuzz ("Latn", "Arab", ...; "Zyyy" for Common).
const char* ScriptTag(Script s);

inline bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x00A0;
}
// Digits and the marks that join them into one number ("12,345", "3.5").
inline bool IsNumberPart(char32_t c) {
    return (c >= U'0' && c <= U'9') || c == U',' || c == U'.' || (c >= 0x0660 && c <= 0x066C) ||
           (c >= 0xFF10 && c <= 0xFF19);
}

// Break opportunities of one paragraph: entry i is true when a line may end after
// character i (the last entry is always true). The Unicode rules, with lang (a language
// code, "ja", "zh"...; may be empty) tailoring ambiguous characters; Japanese and Chinese
// break between characters but never before small kana, the prolonged sound mark or
// closing punctuation, and never inside a number.
std::vector<bool> LineBreaks(std::u32string_view paragraph, std::string_view lang);

}  // namespace tl::text
