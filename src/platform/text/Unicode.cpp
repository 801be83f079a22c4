/*
 * Converts between UTF-8 and code points, classifies characters by script through HarfBuzz, and
 * finds line break opportunities through libunibreak. Text is decoded once, then worked on by code
 * point index, so script lookups and break flags line up one to one with the characters; pieces
 * are encoded again when SDL2_ttf needs them. Malformed input never fails: it turns into U+FFFD.
 * The functions keep no state apart from the break library's one-time setup.
 */
#include "platform/text/Unicode.h"

#include <hb.h>
#include <linebreak.h>

#include <mutex>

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
        // The lead byte tells how many continuation bytes follow and gives the top bits. E3 81 82
        // starts with 3, becomes C1 after the second byte and 3042 after the third.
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
            // A continuation byte without a lead, or a byte that can't start a sequence: one
            // replacement, then on to the next byte.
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
        // Skips only the lead byte, so the byte that broke the sequence is read again as a start:
        // C3 41 42 gives U+FFFD, "A", "B".
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Overlong forms, surrogates and out-of-range values are not characters.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        // kMin is indexed by the number of continuation bytes. C0 80 decodes to 0, below the 0x80
        // that a two-byte form must reach, so the whole sequence becomes one U+FFFD.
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
        // Such values have no valid UTF-8 form; replacing them first keeps the output well formed
        // for any input.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // U+20AC splits into 2, 02 and 2C, written as E2 82 AC.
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
    // A script without a case here comes out as Other, which ScriptTag maps to the neutral tag.
    // Supporting a new one takes a case in both functions.
    switch (hb_unicode_script(hb_unicode_funcs_get_default(), c)) {
        case HB_SCRIPT_COMMON:
            return Script::Common;
        case HB_SCRIPT_INHERITED:
            return Script::Inherited;
        case HB_SCRIPT_LATIN:
            return Script::Latin;
        case HB_SCRIPT_GREEK:
            return Script::Greek;
        case HB_SCRIPT_CYRILLIC:
            return Script::Cyrillic;
        case HB_SCRIPT_ARMENIAN:
            return Script::Armenian;
        case HB_SCRIPT_HEBREW:
            return Script::Hebrew;
        case HB_SCRIPT_ARABIC:
            return Script::Arabic;
        case HB_SCRIPT_DEVANAGARI:
            return Script::Devanagari;
        case HB_SCRIPT_THAI:
            return Script::Thai;
        case HB_SCRIPT_HANGUL:
            return Script::Hangul;
        case HB_SCRIPT_HIRAGANA:
            return Script::Hiragana;
        case HB_SCRIPT_KATAKANA:
            return Script::Katakana;
        case HB_SCRIPT_HAN:
            return Script::Han;
        default:
            return Script::Other;
    }
}

const char* ScriptTag(Script s) {
    // Four-letter ISO 15924 tags, as SDL2_ttf's script setting expects. The strings are literals,
    // so callers may keep the pointer, and it is never null. TextLayout folds kana into Han first,
    // so its Japanese runs arrive here as "Hani".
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
// Small kana and the prolonged sound mark may not start a line (the strict Japanese rule;
// the library's data lets a line start with them).
bool ConditionalJapaneseStarter(char32_t c) {
    // In "ちょっと" this forbids a break before ょ and before っ, so a wrapped line can't begin with
    // either.
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC:
            return true;
        default:
            return (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF70);
    }
}
}  // namespace

// Entry i tells whether a line may end after character i, so "to be" gives true after the space
// and at the end. An empty lang means no language-specific rules.
std::vector<bool> LineBreaks(std::u32string_view text, std::string_view lang) {
    // The library's lookup index is built on first use, not at start.
    static std::once_flag once;
    std::call_once(once, [] { init_linebreak(); });
    const size_t n = text.size();
    std::vector<bool> out(n, false);
    if (n == 0) return out;
    // The cast below reads the text in place, which needs both character types to have the same
    // size.
    static_assert(sizeof(utf32_t) == sizeof(char32_t));
    std::vector<char> brks(n);
    // A string_view need not end in a zero byte, but the library takes a C string, so the code is
    // copied.
    const std::string code(lang);
    set_linebreaks_utf32(reinterpret_cast<const utf32_t*>(text.data()), n,
                         code.empty() ? nullptr : code.c_str(), brks.data());
    for (size_t i = 0; i < n; ++i) {
        bool may = brks[i] == LINEBREAK_ALLOWBREAK || brks[i] == LINEBREAK_MUSTBREAK;
        // Looks at the next character because the flag belongs to the one before the break; it can
        // only take breaks away.
        if (may && i + 1 < n && ConditionalJapaneseStarter(text[i + 1])) may = false;
        out[i] = may;
    }
    // The end of the text always counts as a break, whatever the library reported for it.
    out[n - 1] = true;
    return out;
}

}  // namespace tl::text
