// A text label: font chosen by language or family, size, colour, alignment in its
// rectangle, outline, wrapping, shrink to fit, best fit. Arabic and Hebrew read right to left with
// numbers and Latin words in their own order; CJK wraps between characters.
//
// The text is rasterised at the pixel size it is drawn at (read from the draw matrix),
// so it stays crisp at any window size, and only again when the text, the style or
// that pixel size changes. Colours are tints: changing them never re-rasterises.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/FontLibrary.h"
#include "platform/text/TextLayout.h"
#include "platform/ui/Graphic.h"

namespace tl {

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class Text : public Graphic {
  public:
    Text() = default;
    ~Text() override;

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);

    // Font key: a language code ("en", "ru", "ar", "ja", "ko", "zh"...), a family
    // name ("Noto Sans"), or a font file path. Empty: the default Latin face.
    const std::string& font() const { return font_; }
    void SetFont(std::string key);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);

    // Em height in layout units (the units of this object's rectangle).
    float fontSize() const { return fontSize_; }
    void SetFontSize(float size);
    float lineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor anchor);
    // Wraps lines at the rectangle's width (on by default); off: lines overflow.
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap);

    // Outline around the glyphs; width in layout units, 0 for none.
    Color outlineColor() const { return outlineColor_; }
    void SetOutlineColor(Color c);
    float outlineWidth() const { return outlineWidth_; }
    void SetOutlineWidth(float width);

    // Best fit: the largest size in [min, max] at which the text fits the rectangle;
    // fontSize is then ignored.
    bool resizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on);
    float resizeTextMinSize() const { return bestFitMin_; }
    float resizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMinSize(float size);
    void SetResizeTextMaxSize(float size);

    // Shrink to fit (on by default): a text that does not fit its rectangle at fontSize is
    // drawn at the largest smaller size that does, down to kShrinkFloor of fontSize (never
    // under kMinShrinkPixels on screen unless fontSize is); with best fit, one that does not
    // fit at its minimum goes on down to kShrinkFloor of its maximum. It fits when it is no wider than
    // the rectangle, its lines from the top of the first to one em below the top of the last
    // are no taller, and no word had to be cut. A side of 0 is unbounded. At the floor a text
    // that does not wrap is wrapped onto more lines when they fit; a wrapping one still wraps
    // (cutting a too-long word between characters, never inside a number). What does not fit
    // there is drawn as laid out, and overflows() reports it.
    static constexpr float kShrinkFloor = 0.6f;
    static constexpr int kMinShrinkPixels = 10;
    bool shrinkToFit() const { return shrinkToFit_; }
    void SetShrinkToFit(bool on);
    // The text did not fit its rectangle when last made (at the floor, at best fit's minimum,
    // or at fontSize with shrink to fit off).
    bool overflows() const { return overflows_; }

    struct Fit {
        int pixelSize = 0;  // the size the text is drawn at
        bool overflows = false;
        Vector2 size;  // the laid-out width and em height there, in layout units
    };
    // The fit at `scale` pixels per layout unit, worked out now, whether drawn or not.
    Fit FitAt(float scale) const;

    // Size of the text without wrapping at fontSize, in layout units.
    Vector2 preferredSize() const;
    // The size in pixels the text was last rasterised at, and how often that happened.
    int renderedPixelSize() const { return drawnPixelSize_; }
    int renderCount() const { return renderCount_; }

    void Draw(DrawContext& ctx) override;
    // Rasterised now at the size ctx.matrix() draws it, unless it already is.
    void Warm(DrawContext& ctx) override;
    void OnDestroy() override;

  private:
    struct Key {
        int pixelSize = 0;  // before best fit
        int rectW = 0, rectH = 0;
        int outline = 0;
        bool operator==(const Key&) const = default;
    };
    void Changed();
    // What the texture is made for when drawn through m (rect: the transform's).
    Key KeyFor(const Matrix2D& m, const Rect& rect) const;
    void Rebuild(SDL_Renderer* renderer, float scale);
    static int ShrinkFloor(int authoredPixels);
    // The style at key, sized after shrink or best fit, and its layout.
    text::TextStyle StyleFor(const Key& key, float scale, text::TextLayout& layout, bool& overflows) const;
    void Release();

    std::string text_;
    std::string font_;
    FontStyle fontStyle_ = FontStyle::Normal;
    float fontSize_ = 40;
    float lineSpacing_ = 1;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
    Color outlineColor_ = Color::black();
    float outlineWidth_ = 0;
    bool bestFit_ = false;
    float bestFitMin_ = 10, bestFitMax_ = 40;
    bool shrinkToFit_ = true;
    bool overflows_ = false;

    bool dirty_ = true;
    Key key_;
    int drawnPixelSize_ = 0;  // after best fit
    SDL_Renderer* owner_ = nullptr;
    uint64_t ownerGeneration_ = 0;  // Display::RendererGeneration() when owner_ made the textures
    SDL_Texture* fill_ = nullptr;
    SDL_Texture* outline_ = nullptr;
    int texW_ = 0, texH_ = 0, pad_ = 0;
    float builtScale_ = 1;  // window pixels per local unit the textures were made at
    Key pendingKey_;        // a new drawn size waiting for its second frame
    uint64_t pendingFrame_ = 0;
    int contentW_ = 0, contentH_ = 0;
    int renderCount_ = 0;
};

}  // namespace tl
