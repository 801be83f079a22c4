#include "platform/text/Unicode.h"

namespace tl::text {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int extra;
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<size_t>(extra) >= n) {  // truncated sequence at the end
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Overlong forms, surrogates and out-of-range values are not characters.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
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
    return out;
}

Script ScriptOf(char32_t c) {
    if (c < 0x80) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return Script::Latin;
        return Script::Common;
    }
    if (c < 0x0300) return (c == 0xD7 || c == 0xF7 || c < 0xC0) ? Script::Common : Script::Latin;
    if (c < 0x0370) return Script::Inherited;
    if (c < 0x0400) return Script::Greek;
    if (c < 0x0530) return Script::Cyrillic;
    if (c < 0x0590) return Script::Armenian;
    if (c < 0x0600) return Script::Hebrew;
    if (c < 0x0900) {
        // Arabic, Syriac, Thaana, N'Ko... only Arabic matters here; its digits and
        // tashkeel stay Arabic so they shape with the word around them.
        if (c >= 0x064B && c <= 0x065F) return Script::Inherited;
        if (c == 0x0670) return Script::Inherited;
        if ((c >= 0x0600 && c < 0x0700) || (c >= 0x0750 && c < 0x0780) || (c >= 0x08A0))
            return Script::Arabic;
        return Script::Other;
    }
    if (c < 0x0980) return Script::Devanagari;
    if (c >= 0x0E00 && c < 0x0E80) return Script::Thai;
    if (c >= 0x1100 && c < 0x1200) return Script::Hangul;
    if (c >= 0x1AB0 && c < 0x1B00) return Script::Inherited;
    if (c >= 0x1DC0 && c < 0x1E00) return Script::Inherited;
    if (c >= 0x1E00 && c < 0x1F00) return Script::Latin;
    if (c >= 0x1F00 && c < 0x2000) return Script::Greek;
    if (c >= 0x2000 && c < 0x2E80) {
        if (c >= 0x20D0 && c < 0x2100) return Script::Inherited;
        if (c >= 0x2C60 && c < 0x2C80) return Script::Latin;
        if (c >= 0x2DE0 && c < 0x2E00) return Script::Cyrillic;
        return Script::Common;
    }
    if (c >= 0x2E80 && c < 0x3000) return Script::Han;
    if (c >= 0x3000 && c < 0x3040) {
        if (c == 0x3005 || c == 0x3007 || (c >= 0x3021 && c <= 0x3029) || (c >= 0x3038 && c <= 0x303B))
            return Script::Han;
        return Script::Common;  // CJK punctuation
    }
    if (c < 0x30A0) return (c >= 0x3099 && c <= 0x309C) ? Script::Common : Script::Hiragana;
    if (c < 0x3100) return c == 0x30FC ? Script::Common : Script::Katakana;
    if (c >= 0x3130 && c < 0x3190) return Script::Hangul;
    if (c >= 0x31F0 && c < 0x3200) return Script::Katakana;
    if (c >= 0x3200 && c < 0x3400) return Script::Common;  // enclosed CJK, compatibility
    if (c >= 0x3400 && c < 0xA000) return Script::Han;
    if (c >= 0xA640 && c < 0xA6A0) return Script::Cyrillic;
    if (c >= 0xA720 && c < 0xA800) return Script::Latin;
    if (c >= 0xAC00 && c < 0xD7B0) return Script::Hangul;
    if (c >= 0xF900 && c < 0xFB00) return Script::Han;
    if (c >= 0xFB1D && c < 0xFB50) return Script::Hebrew;
    if (c >= 0xFB50 && c < 0xFE00) return Script::Arabic;
    if (c >= 0xFE00 && c < 0xFE10) return Script::Inherited;  // variation selectors
    if (c >= 0xFE20 && c < 0xFE30) return Script::Inherited;
    if (c >= 0xFE70 && c < 0xFF00) return Script::Arabic;
    if (c >= 0xFF00 && c < 0xFFF0) {
        if ((c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A)) return Script::Latin;
        if (c >= 0xFF66 && c <= 0xFF9D) return Script::Katakana;
        if (c >= 0xFFA0 && c <= 0xFFDC) return Script::Hangul;
        return Script::Common;  // full-width punctuation and digits
    }
    if (c >= 0x20000 && c < 0x32000) return Script::Han;
    if (c >= 0x1F000 && c < 0x20000) return Script::Common;  // emoji and symbols
    return Script::Other;
}

const char* ScriptTag(Script s) {
    switch (s) {
        case Script::Latin:
            return "Latn";
        case Script::Greek:
            return "Grek";
        case Script::Cyrillic:
            return "Cyrl";
        case Script::Armenian:
            return "Armn";
        case Script::Hebrew:
            return "Hebr";
        case Script::Arabic:
            return "Arab";
        case Script::Devanagari:
            return "Deva";
        case Script::Thai:
            return "Thai";
        case Script::Hangul:
            return "Hang";
        case Script::Hiragana:
            return "Hira";
        case Script::Katakana:
            return "Kana";
        case Script::Han:
            return "Hani";
        case Script::Inherited:
            return "Zinh";
        case Script::Common:
        case Script::Other:
            break;
    }
    return "Zyyy";
}

namespace {
bool IsWideBreakable(char32_t c) {
    Script s = ScriptOf(c);
    if (s == Script::Han || s == Script::Hiragana || s == Script::Katakana) return true;
    return (c >= 0x3000 && c < 0x3040) || (c >= 0xFF00 && c < 0xFF60);
}
// Characters a line must not start with (closing marks, small kana, prolonged sound).
bool NoBreakBefore(char32_t c) {
    switch (c) {
        case 0x3001:
        case 0x3002:
        case 0xFF0C:
        case 0xFF0E:
        case 0xFF01:
        case 0xFF1F:
        case 0x300D:
        case 0x300F:
        case 0x3011:
        case 0xFF09:
        case 0x30FC:
        case 0x30FB:
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case U'.':
        case U',':
        case U'!':
        case U'?':
        case U':':
        case U';':
        case U')':
            return true;
        default:
            return false;
    }
}
// Characters a line must not end with (opening marks).
bool NoBreakAfter(char32_t c) {
    return c == 0x300C || c == 0x300E || c == 0x3010 || c == 0xFF08 || c == U'(';
}
}  // namespace

bool CanBreakBetween(char32_t a, char32_t b) {
    if (IsSpace(b)) return false;  // spaces stay at the end of the line they follow
    if (IsSpace(a)) return a != 0x00A0;
    if (NoBreakBefore(b) || NoBreakAfter(a)) return false;
    // Korean wraps at spaces like Latin; Chinese and Japanese wrap between characters.
    return IsWideBreakable(a) || IsWideBreakable(b);
}

}  // namespace tl::text
