/*
 * Turns a font key (a language tag, a family name or a file path) and a style into a face index,
 * and that index into an open SDL_ttf font. Resolve picks the main face for a key, Covers tells
 * whether a face has a character, and FallbackFor finds a face for a character the main one lacks.
 * New faces are registered through AddFace, which only appends, so an index stays good for the
 * life of the library. Lookups are cached, failed ones included, while Open keeps a limited number
 * of fonts open.
 */
#include "platform/text/FontLibrary.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/core/Log.h"

namespace tl::text {
namespace {

bool Bold(FontStyle s) {
    return s == FontStyle::Bold || s == FontStyle::BoldAndItalic;
}
bool Italic(FontStyle s) {
    return s == FontStyle::Italic || s == FontStyle::BoldAndItalic;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values, so a char goes through unsigned char first;
    // bytes of UTF-8 names can be negative.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsPathKey(std::string_view key) {
    if (key.find('/') != std::string_view::npos) return true;
    std::string l = Lower(key);
    // The size test makes a bare ".ttf" fail: an extension needs a name in front of it.
    for (const char* ext : {".ttf", ".otf", ".ttc"})
        if (l.size() > 4 && l.ends_with(ext)) return true;
    return false;
}

// "zh", "pt-BR", "zh_Hant_TW": two or three letters, then tags of letters and digits.
bool IsLanguageKey(std::string_view key) {
    size_t i = 0;
    while (i < key.size() && std::isalpha(static_cast<unsigned char>(key[i])))
        ++i;
    // The count of leading letters separates tags from family names: "pt-BR" has two and passes,
    // "Arial" has five and is taken as a family.
    if (i < 2 || i > 3) return false;
    for (; i < key.size(); ++i) {
        char c = key[i];
        if (c != '-' && c != '_' && !std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// Which CJK family ideographs use: 0 Japanese, 1 Korean, 2 simplified, 3 traditional, 4 Hong Kong.
int CjkVariant(std::string_view key) {
    std::string l = Lower(key);
    std::string lang = FontLibrary::LanguageOf(key);
    if (lang == "ko") return 1;
    if (lang == "zh") {
        // Hong Kong and Macau are tested first because a tag may name script and region together:
        // "zh-Hant-HK" must give 4, although it also contains "hant".
        if (l.find("hk") != std::string::npos || l.find("mo") != std::string::npos) return 4;
        if (l.find("tw") != std::string::npos || l.find("hant") != std::string::npos) return 3;
        return 2;
    }
    return 0;
}

// The table order is the numbering of CjkVariant. The index is not checked, so variant must be 0
// to 4.
const char* CjkFamily(int variant) {
    static const char* const kFamilies[] = {"Noto Sans CJK JP", "Noto Sans CJK KR", "Noto Sans CJK SC",
                                            "Noto Sans CJK TC", "Noto Sans CJK HK"};
    return kFamilies[variant];
}

// Gives the families to try, best first. An empty key has no language and ends at "Noto Sans", as
// do languages not listed here.
std::vector<std::string> FamiliesForLanguage(std::string_view key) {
    std::string lang = FontLibrary::LanguageOf(key);
    if (lang == "ar" || lang == "fa" || lang == "ur" || lang == "ps" || lang == "sd" || lang == "ug")
        return {"Noto Sans Arabic", "Noto Naskh Arabic"};
    if (lang == "he" || lang == "yi") return {"Noto Sans Hebrew"};
    if (lang == "ja" || lang == "ko" || lang == "zh") return {CjkFamily(CjkVariant(key))};
    if (lang == "th") return {"Noto Sans Thai"};
    if (lang == "hi" || lang == "mr" || lang == "ne") return {"Noto Sans Devanagari"};
    if (lang == "hy") return {"Noto Sans Armenian"};
    return {"Noto Sans"};
}

const char* FamilyForScript(Script s, int cjkVariant) {
    switch (s) {
        case Script::Arabic:
            return "Noto Sans Arabic";
        case Script::Hebrew:
            return "Noto Sans Hebrew";
        case Script::Devanagari:
            return "Noto Sans Devanagari";
        case Script::Thai:
            return "Noto Sans Thai";
        case Script::Armenian:
            return "Noto Sans Armenian";
        case Script::Hangul:
            return CjkFamily(1);
        case Script::Han:
        case Script::Hiragana:
        case Script::Katakana:
            return CjkFamily(cjkVariant);
        default:
            return "Noto Sans";
    }
}

bool IsCjkPunctuation(char32_t c) {
    return (c >= 0x3000 && c < 0x3040) || (c >= 0xFF00 && c < 0xFFF0);
}

}  // namespace

FontLibrary& FontLibrary::Get() {
    // Built on the first call and destroyed at program exit, which is when the fonts it handed out
    // are closed.
    static FontLibrary library;
    return library;
}

FontLibrary::FontLibrary() {
    fcReady_ = FcInit();
    if (!fcReady_) Debug::LogError("Text: fontconfig did not initialise; only font files given by path work");
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        Debug::LogError("Text: TTF_Init failed: {0}", TTF_GetError());
    } else {
        ttfReady_ = true;
    }
}

FontLibrary::~FontLibrary() {
    // Fonts must be closed before TTF_Quit and charsets released before FcFini, since each library
    // has to be alive to free its own objects.
    for (auto& f : lru_)
        TTF_CloseFont(f.font);
    lru_.clear();
    open_.clear();
    for (auto& f : faces_)
        if (f.charset) FcCharSetDestroy(f.charset);
    faces_.clear();
    if (ttfReady_) TTF_Quit();
    // FcInit's configuration is only released by FcFini; nothing else here uses fontconfig.
    if (fcReady_) FcFini();
}

// Returns the lower-case primary tag, "zh" for "zh_Hant_TW", or an empty string when the key is
// not shaped like a language tag.
std::string FontLibrary::LanguageOf(std::string_view key) {
    if (!IsLanguageKey(key)) return {};
    size_t end = 0;
    while (end < key.size() && std::isalpha(static_cast<unsigned char>(key[end])))
        ++end;
    return Lower(key.substr(0, end));
}

bool FontLibrary::IsRtlLanguage(std::string_view key) {
    std::string lang = LanguageOf(key);
    for (const char* rtl : {"ar", "fa", "he", "ur", "ps", "sd", "ug", "yi", "dv"})
        if (lang == rtl) return true;
    return false;
}

// Takes ownership of charset: it is stored with a new face, or destroyed at once when the same
// file, index and synthetic styles are already registered. A file used both plain and with
// synthetic bold therefore makes two faces.
int FontLibrary::AddFace(FontFace f, FcCharSet* charset) {
    auto id = std::make_tuple(f.file, f.index, f.synthBold, f.synthItalic);
    auto it = faceIds_.find(id);
    if (it != faceIds_.end()) {
        if (charset) FcCharSetDestroy(charset);
        return it->second;
    }
    int n = static_cast<int>(faces_.size());
    faces_.push_back({std::make_unique<FontFace>(std::move(f)), charset});
    faceIds_[id] = n;
    return n;
}

// Asks fontconfig for a family and returns its face index or -1. fontconfig answers with the
// nearest font it has even when the family is not installed, so exact mode accepts the answer only
// if it carries the requested name.
int FontLibrary::Match(const std::string& family, FontStyle style, bool exact) {
    // The "\x01" suffix keeps exact and inexact results for one family apart, as a failed exact
    // match may still succeed inexactly.
    auto cacheKey = std::make_pair(Lower(family) + (exact ? "" : "\x01"), style);
    if (auto it = familyCache_.find(cacheKey); it != familyCache_.end()) return it->second;
    int result = -1;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, Bold(style) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, Italic(style) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // FcFontMatch expects both substitutions to have been applied to the pattern: first the
    // configured rules, then the defaults for whatever is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &res);
    if (match) {
        FcChar8* file = nullptr;
        bool familyOk = !exact;
        FcChar8* fam = nullptr;
        std::string matchedFamily;
        // A font can list several family names, for example in different languages. Any of them
        // may satisfy the request, but the first is the one kept for messages.
        for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &fam) == FcResultMatch; ++i) {
            if (i == 0) matchedFamily = reinterpret_cast<const char*>(fam);
            if (Lower(reinterpret_cast<const char*>(fam)) == Lower(family)) familyOk = true;
        }
        if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FontFace f;
            f.file = reinterpret_cast<const char*>(file);
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            f.index = index;
            f.family = matchedFamily;
            // Styles are synthesised only where the matched font falls short: bold if it is
            // lighter than demibold, italic if it is upright. An oblique font is left as it is.
            f.synthBold = Bold(style) && weight < FC_WEIGHT_DEMIBOLD;
            f.synthItalic = Italic(style) && slant == FC_SLANT_ROMAN;
            FcCharSet* cs = nullptr;
            FcCharSet* copy = nullptr;
            // The charset found belongs to match and goes away with it, so the face needs its own
            // reference.
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &cs) == FcResultMatch) copy = FcCharSetCopy(cs);
            result = AddFace(std::move(f), copy);
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    familyCache_[cacheKey] = result;
    return result;
}

// Picks the main face for a key. A path is used directly, while a language or family name goes
// through exact matches. If nothing fits, including a path that is not a regular file, the general
// fallbacks follow. The result is -1 only when even "sans-serif" finds nothing.
int FontLibrary::Resolve(std::string_view key, FontStyle style) {
    auto cacheKey = std::make_pair(std::string(key), style);
    if (auto it = keyCache_.find(cacheKey); it != keyCache_.end()) return it->second;
    int result = -1;
    std::vector<std::string> families;
    if (IsPathKey(key)) {
        std::error_code ec;
        std::string file(key);
        if (std::filesystem::is_regular_file(file, ec)) {
            FontFace f;
            f.file = file;
            f.family = std::filesystem::path(file).stem().string();
            // The file was named explicitly and its own weight and slant are not looked at, so a
            // requested bold or italic is always synthesised.
            f.synthBold = Bold(style);
            f.synthItalic = Italic(style);
            int count = 0;
            FcCharSet* cs = nullptr;
            if (FcPattern* p =
                    FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(file.c_str()), 0, nullptr, &count)) {
                FcCharSet* found = nullptr;
                if (FcPatternGetCharSet(p, FC_CHARSET, 0, &found) == FcResultMatch) cs = FcCharSetCopy(found);
                FcPatternDestroy(p);
            }
            result = AddFace(std::move(f), cs);
        }
    } else if (key.empty() || IsLanguageKey(key)) {
        families = FamiliesForLanguage(key);
    } else {
        families.emplace_back(key);
    }
    for (auto& family : families) {
        result = Match(family, style, true);
        if (result >= 0) break;
    }
    if (result < 0) {
        for (const char* fallback : {"Noto Sans", "DejaVu Sans"}) {
            result = Match(fallback, style, true);
            if (result >= 0) break;
        }
        // The last resort drops the name check and takes whatever fontconfig offers.
        if (result < 0) result = Match("sans-serif", style, false);
        std::string name(key.empty() ? "(default)" : key);
        if (!warned_[name]) {
            warned_[name] = true;
            if (result >= 0) {
                Debug::LogWarning("Text: no font for \"{0}\", using {1}", name, faces_[result].face->family);
            } else {
                Debug::LogError("Text: no font for \"{0}\" and no fallback installed", name);
            }
        }
    }
    keyCache_[cacheKey] = result;
    return result;
}

bool FontLibrary::Covers(int face, char32_t c) const {
    if (face < 0 || face >= static_cast<int>(faces_.size())) return false;
    const FcCharSet* cs = faces_[static_cast<size_t>(face)].charset;
    // Without a charset (a file fontconfig could not read) assume it has everything.
    return !cs || FcCharSetHasChar(cs, c);
}

// Searches by character instead of by family. The pattern holds a charset with just c in it, but
// fontconfig treats that as a preference, so the match is accepted only after checking that it
// really has c.
int FontLibrary::ByCharset(char32_t c, FontStyle style) {
    int result = -1;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, cs);
    FcPatternAddInteger(pattern, FC_WEIGHT, Bold(style) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &res)) {
        FcChar8* file = nullptr;
        FcCharSet* found = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &found) == FcResultMatch &&
            FcCharSetHasChar(found, c)) {
            FontFace f;
            f.file = reinterpret_cast<const char*>(file);
            int index = 0, weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcChar8* fam = nullptr;
            if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
                f.family = reinterpret_cast<const char*>(fam);
            f.index = index;
            f.synthBold = Bold(style) && weight < FC_WEIGHT_DEMIBOLD;
            result = AddFace(std::move(f), FcCharSetCopy(found));
        }
        FcPatternDestroy(match);
    }
    // The pattern holds its own reference to the charset, so both must be released here.
    FcCharSetDestroy(cs);
    FcPatternDestroy(pattern);
    return result;
}

int FontLibrary::FallbackFor(char32_t c, std::string_view key, FontStyle style) {
    Script script = ScriptOf(c);
    int variant = CjkVariant(key);
    // Packs the character, style and variant into one number: U+4E00 with style value 1 and
    // variant 3 gives 0x4E0013. Variant and style have four bits each, so both must stay below 16.
    // The rest of the key is left out because only its CJK variant affects the result.
    uint64_t cacheKey = (static_cast<uint64_t>(c) << 8) | (static_cast<uint64_t>(style) << 4) |
                        static_cast<uint64_t>(variant);
    if (auto it = charFallback_.find(cacheKey); it != charFallback_.end()) return it->second;
    // CJK punctuation and fullwidth forms skip the script lookup and follow the key, so U+3002 in
    // "zh-TW" text comes from the same family as the ideographs around it.
    const char* family = IsCjkPunctuation(c) ? CjkFamily(variant) : FamilyForScript(script, variant);
    int face = Match(family, style, true);
    // The preferred family may be missing or lack this one character; only then is the wider
    // search made.
    if (face < 0 || !Covers(face, c)) face = ByCharset(c, style);
    charFallback_[cacheKey] = face;
    return face;
}

// Returns a font owned by the library, or null. Callers must not close it or hold on to it, as a
// later Open may evict it.
TTF_Font* FontLibrary::Open(int face, int pixelSize, int outline) {
    if (!ttfReady_ || face < 0 || face >= static_cast<int>(faces_.size())) return nullptr;
    // Clamping comes before the key is built, so sizes 0 and 1 share one cache entry.
    pixelSize = std::clamp(pixelSize, 1, 2048);
    outline = std::clamp(outline, 0, 256);
    FontKey key{face, pixelSize, outline};
    if (auto it = open_.find(key); it != open_.end()) {
        // splice moves the entry to the front as the most recently used without invalidating the
        // iterator stored in open_.
        lru_.splice(lru_.begin(), lru_, it->second);
        return it->second->font;
    }
    const FontFace& f = *faces_[static_cast<size_t>(face)].face;
    TTF_Font* font = TTF_OpenFontIndex(f.file.c_str(), pixelSize, f.index);
    if (!font) {
        std::string what = f.file + "#" + std::to_string(f.index);
        // The failure is logged once per file and index, but opening is tried again on each call.
        if (!warned_[what]) {
            warned_[what] = true;
            Debug::LogError("Text: cannot open font {0}: {1}", what, TTF_GetError());
        }
        return nullptr;
    }
    TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    int ttfStyle = (f.synthBold ? TTF_STYLE_BOLD : 0) | (f.synthItalic ? TTF_STYLE_ITALIC : 0);
    TTF_SetFontStyle(font, ttfStyle);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    lru_.push_front({key, font});
    open_[key] = lru_.begin();
    // The least recently used fonts sit at the back and go first. The map entry is erased before
    // pop_back, while the key can still be read.
    while (lru_.size() > kMaxOpenFonts) {
        TTF_CloseFont(lru_.back().font);
        open_.erase(lru_.back().key);
        lru_.pop_back();
    }
    return font;
}

}  // namespace tl::text
