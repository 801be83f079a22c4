// Fonts found through fontconfig, opened through SDL2_ttf and cached.
//
// A font key names what a text wants: a language code ("en", "ru", "ar", "ja",
// "ko", "zh", "zh-TW"...) picks the Noto family for that language, anything else is a
// family name ("Noto Sans Display") or a font file path. Characters the chosen face
// lacks fall back to the Noto face of their script, then to any installed face that
// has them. A missing family is logged once and replaced, never fatal.
//
// Main thread only. TTF_Font pointers are borrowed: valid until the next Open call.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/text/Unicode.h"

typedef struct _TTF_Font TTF_Font;
typedef struct _FcCharSet FcCharSet;

namespace tl {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

namespace text {

struct FontFace {
    std::string file;
    int index = 0;       // face inside a collection (.ttc)
    std::string family;  // as fontconfig names it
    // The family has no such weight or slant: SDL2_ttf emboldens or slants it.
    bool synthBold = false;
    bool synthItalic = false;
};

class FontLibrary {
  public:
    static FontLibrary& Get();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The face for a font key, or -1 when no font at all is installed.
    int Resolve(std::string_view key, FontStyle style);
    // A face having character c, preferring the family of its script (CJK ideographs
    // follow the language of the key); -1 when nothing installed has it.
    int FallbackFor(char32_t c, std::string_view key, FontStyle style);
    bool Covers(int face, char32_t c) const;
    const FontFace& face(int id) const { return *faces_[static_cast<size_t>(id)].face; }

    // The open font at a pixel size (em height) with an outline of `outline` pixels;
    // null (logged) when the file cannot be opened.
    TTF_Font* Open(int face, int pixelSize, int outline = 0);

    // Keys whose text runs right to left by default ("ar", "fa", "he", "ur"...).
    static bool IsRtlLanguage(std::string_view key);
    // The language part of a key, lower case ("zh-TW" -> "zh"); empty for family names.
    static std::string LanguageOf(std::string_view key);

    size_t openFontCount() const { return open_.size(); }
    static constexpr size_t kMaxOpenFonts = 48;

  private:
    FontLibrary();
    struct FaceEntry {
        std::unique_ptr<FontFace> face;
        FcCharSet* charset = nullptr;
    };
    int Match(const std::string& family, FontStyle style, bool exact);
    int AddFace(FontFace f, FcCharSet* charset);
    int ByCharset(char32_t c, FontStyle style);

    bool ttfReady_ = false;
    bool fcReady_ = false;
    std::vector<FaceEntry> faces_;
    std::map<std::tuple<std::string, int, bool, bool>, int> faceIds_;  // file, index, bold, italic
    std::map<std::pair<std::string, FontStyle>, int> keyCache_;
    std::map<std::pair<std::string, FontStyle>, int> familyCache_;
    std::unordered_map<uint64_t, int> charFallback_;  // (char, style) -> face
    std::map<std::string, bool> warned_;

    using FontKey = std::tuple<int, int, int>;  // face, pixel size, outline
    struct OpenFont {
        FontKey key;
        TTF_Font* font;
    };
    std::list<OpenFont> lru_;  // most recently used first
    std::map<FontKey, std::list<OpenFont>::iterator> open_;
};

}  // namespace text
}  // namespace tl
