/*
 * Draws a label from textures that hold its rasterised glyphs. Setters mark the text dirty when a
 * change affects the glyphs; Draw and Warm then compare a Key of pixel sizes with the one the
 * textures were made for, and Rebuild lays out, rasterises and uploads again when needed. StyleFor
 * picks the final size through best fit, shrinking or wrapping, and FitAt uses it too, so a query
 * and a draw follow the same rules. The textures belong to one renderer, which owner_ and
 * ownerGeneration_ record.
 */
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Display.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Sprite.h"

namespace tl {
namespace {

text::LineAlign LineAlignOf(TextAnchor a) {
    switch (a) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            return text::LineAlign::Center;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            return text::LineAlign::Right;
        default:
            return text::LineAlign::Left;
    }
}
int RowOf(TextAnchor a) {
    // Relies on TextAnchor listing three anchors per row, upper row first: MiddleRight is 5, and 5
    // / 3 is row 1.
    return static_cast<int>(a) / 3;  // 0 upper, 1 middle, 2 lower
}

SDL_Texture* Upload(SDL_Renderer* renderer, const std::vector<uint8_t>& mask, int w, int h) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, TextureAccess(renderer), w, h);
    if (!tex) {
        Debug::LogError("Text: cannot create a {0}x{1} texture: {2}", w, h, SDL_GetError());
        return nullptr;
    }
    // White glyphs with coverage in alpha: the colour is the draw tint.
    std::vector<uint32_t> pixels(mask.size());
    // The mask holds one coverage byte per pixel: 128 becomes 0x80FFFFFF, half-transparent white.
    for (size_t i = 0; i < mask.size(); ++i)
        pixels[i] = (static_cast<uint32_t>(mask[i]) << 24) | 0x00FFFFFFu;
    SDL_UpdateTexture(tex, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    TagTexture(tex, false);
    return tex;
}

}  // namespace

Text::~Text() {
    Release();
}

void Text::OnDestroy() {
    Release();
}

// Can be called repeatedly, since the handles are cleared whether or not they were freed. The
// generation is checked as well because a new renderer could have the same address as the old one.
void Text::Release() {
    // Textures die with their renderer: free them only while it is still the live one.
    Display* d = Display::Current();
    bool alive = owner_ && d && d->renderer() == owner_ && ownerGeneration_ == Display::RendererGeneration();
    if (alive) {
        if (fill_) SDL_DestroyTexture(fill_);
        if (outline_) SDL_DestroyTexture(outline_);
    }
    fill_ = outline_ = nullptr;
    owner_ = nullptr;
}

void Text::Changed() {
    dirty_ = true;
    Changes::Mark();
}

void Text::SetText(std::string_view text) {
    if (text == text_) return;
    text_ = std::string(text);
    Changed();
}
void Text::SetFont(std::string key) {
    if (key == font_) return;
    font_ = std::move(key);
    Changed();
}
void Text::SetFontStyle(FontStyle style) {
    if (style == fontStyle_) return;
    fontStyle_ = style;
    Changed();
}
void Text::SetFontSize(float size) {
    // Clamped before the comparison, so setting a negative size again and again counts as no
    // change.
    size = std::max(0.0f, size);
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}
void Text::SetLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    Changed();
}
void Text::SetAlignment(TextAnchor anchor) {
    if (anchor == alignment_) return;
    // Only the line alignment is baked into the texture; a vertical change just moves it.
    if (LineAlignOf(anchor) != LineAlignOf(alignment_)) dirty_ = true;
    alignment_ = anchor;
    Changes::Mark();
}
void Text::SetWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    Changed();
}
// The colour is applied as a tint in Draw, so the textures stay valid and dirty_ is left alone.
void Text::SetOutlineColor(Color c) {
    if (c == outlineColor_) return;
    outlineColor_ = c;
    Changes::Mark();
}
void Text::SetOutlineWidth(float width) {
    width = std::max(0.0f, width);
    if (width == outlineWidth_) return;
    outlineWidth_ = width;
    Changed();
}
void Text::SetResizeTextForBestFit(bool on) {
    if (on == bestFit_) return;
    bestFit_ = on;
    Changed();
}
void Text::SetResizeTextMinSize(float size) {
    if (size == bestFitMin_) return;
    bestFitMin_ = size;
    // With best fit off the limits do not affect the result; switching it on later marks the text
    // dirty and picks them up.
    if (bestFit_) Changed();
}
void Text::SetResizeTextMaxSize(float size) {
    if (size == bestFitMax_) return;
    bestFitMax_ = size;
    if (bestFit_) Changed();
}

void Text::SetShrinkToFit(bool on) {
    if (on == shrinkToFit_) return;
    shrinkToFit_ = on;
    Changed();
}

// Measures in pixels and divides back to layout units. With fontSize 40 last keyed at 60 pixels
// the scale is 1.5, so a layout 300 pixels wide reports 200.
Vector2 Text::preferredSize() const {
    text::TextStyle style;
    style.font = font_;
    style.fontStyle = fontStyle_;
    style.lineSpacing = lineSpacing_;
    // Measured at the last drawn scale when there is one, so it agrees with what is seen.
    float scale = (key_.pixelSize > 0 && fontSize_ > 0) ? key_.pixelSize / fontSize_ : 1.0f;
    style.pixelSize = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
    text::TextLayout layout = text::LayoutText(text_, style);
    return {layout.width / scale, layout.height / scale};
}

// The larger of 60% of the size and the minimum on screen, which itself never exceeds the size
// given: 40 gives 24, 12 gives 10 rather than 7, and 8 stays 8, so such small text does not
// shrink.
int Text::ShrinkFloor(int authoredPixels) {
    int floorPx = static_cast<int>(std::lround(authoredPixels * kShrinkFloor));
    return std::max(floorPx, std::min(authoredPixels, kMinShrinkPixels));
}

// Style and layout have to leave here as a matching pair, because Rebuild passes both to
// Rasterize. Each branch that changes the size therefore replaces the layout too.
text::TextStyle Text::StyleFor(const Key& key, float scale, text::TextLayout& layout, bool& overflows) const {
    text::TextStyle style;
    style.font = font_;
    style.fontStyle = fontStyle_;
    style.pixelSize = key.pixelSize;
    style.outline = key.outline;
    style.lineSpacing = lineSpacing_;
    style.wrapWidth = wrap_ ? std::max(1, key.rectW) : 0;
    style.align = LineAlignOf(alignment_);
    overflows = false;
    if (bestFit_) {
        // The limits are in layout units and the search is in pixels: 10 to 40 at scale 1.5
        // searches 15 to 60. Taking the maximum with lo keeps the range valid if the limits are
        // swapped.
        int lo = std::max(1, static_cast<int>(std::lround(bestFitMin_ * scale)));
        int hi = std::max(lo, static_cast<int>(std::lround(bestFitMax_ * scale)));
        style.pixelSize =
            text::BestFitSize(text_, style, std::max(1, key.rectW), std::max(1, key.rectH), lo, hi);
        layout = text::LayoutText(text_, style);
        overflows = !text::FitsBox(layout, key.rectW, key.rectH);
        // Still too big at best fit's minimum: shrink on towards the floor of its largest size.
        if (overflows && shrinkToFit_ && ShrinkFloor(hi) < style.pixelSize) {
            text::FitResult fit = text::ShrinkToFit(text_, style, key.rectW, key.rectH, ShrinkFloor(hi));
            style.pixelSize = fit.pixelSize;
            layout = std::move(fit.layout);
            overflows = !fit.fits;
        }
    } else if (shrinkToFit_) {
        text::FitResult fit =
            text::ShrinkToFit(text_, style, key.rectW, key.rectH, ShrinkFloor(key.pixelSize));
        style.pixelSize = fit.pixelSize;
        layout = std::move(fit.layout);
        overflows = !fit.fits;
    } else {
        layout = text::LayoutText(text_, style);
        overflows = !text::FitsBox(layout, key.rectW, key.rectH);
    }
    // One line too long even at the floor: wrapped onto more lines, when they fit.
    if (overflows && shrinkToFit_ && !wrap_ && key.rectW > 0) {
        // Tried on a copy, so that if the wrapped lines do not fit either, the unwrapped style and
        // layout are returned untouched.
        text::TextStyle wrapped = style;
        wrapped.wrapWidth = key.rectW;
        text::TextLayout lines = text::LayoutText(text_, wrapped);
        if (text::FitsBox(lines, key.rectW, key.rectH)) {
            layout = std::move(lines);
            overflows = false;
            return wrapped;
        }
    }
    return style;
}

// Changes no cached state, so it can be asked for any scale without disturbing the textures. Empty
// text or a scale near zero gives the default Fit.
Text::Fit Text::FitAt(float scale) const {
    Fit fit;
    if (text_.empty() || !(scale > 1e-4f)) return fit;
    const Rect rect = transform()->rect();
    Matrix2D m;
    // KeyFor reads only the scales from the matrix, so a plain scaling one is enough.
    m.a = m.d = scale;
    text::TextLayout layout;
    text::TextStyle style = StyleFor(KeyFor(m, rect), scale, layout, fit.overflows);
    fit.pixelSize = style.pixelSize;
    fit.size = {layout.width / scale, layout.emHeight / scale};
    return fit;
}

void Text::Rebuild(SDL_Renderer* renderer, float scale) {
    // Must come before owner_ is replaced: Release compares the old owner with the live renderer
    // to decide whether the old textures can be freed.
    Release();
    owner_ = renderer;
    ownerGeneration_ = Display::RendererGeneration();
    renderCount_++;
    // Cleared first, so an early return leaves no measurements from the previous text behind.
    texW_ = texH_ = pad_ = contentW_ = contentH_ = 0;
    overflows_ = false;
    if (text_.empty() || key_.pixelSize <= 0) return;

    text::TextLayout layout;
    text::TextStyle style = StyleFor(key_, scale, layout, overflows_);
    drawnPixelSize_ = style.pixelSize;

    text::TextBitmap bmp = text::Rasterize(layout, style);
    if (bmp.width <= 0 || bmp.height <= 0) return;
    fill_ = Upload(renderer, bmp.fill, bmp.width, bmp.height);
    if (!bmp.outline.empty()) outline_ = Upload(renderer, bmp.outline, bmp.width, bmp.height);
    texW_ = bmp.width;
    texH_ = bmp.height;
    pad_ = bmp.padding;
    contentW_ = layout.width;
    contentH_ = layout.height;
}

// Rounds everything to whole pixels, so scale changes too small to alter a pixel size keep the
// same key. At scale 1.5, font size 40 in a 200 by 50 rectangle gives 60, 300 and 75. A thin
// outline still gets one pixel.
Text::Key Text::KeyFor(const Matrix2D& m, const Rect& rect) const {
    const float scale = m.ScaleY();
    Key key;
    key.pixelSize = static_cast<int>(std::lround(fontSize_ * scale));
    key.rectW = static_cast<int>(std::floor(rect.width * m.ScaleX() + 0.5f));
    key.rectH = static_cast<int>(std::floor(rect.height * scale + 0.5f));
    key.outline = outlineWidth_ > 0 ? std::max(1, static_cast<int>(std::lround(outlineWidth_ * scale))) : 0;
    // The rectangle's size does not matter then.
    if (!wrap_ && !bestFit_ && !shrinkToFit_) key.rectW = key.rectH = 0;
    return key;
}

// Unlike Draw, this rebuilds at once when the key differs, without waiting for a second frame. A
// later Draw with the same key then finds its textures ready.
void Text::Warm(DrawContext& ctx) {
    const float scale = ctx.matrix().ScaleY();
    if (text_.empty() || !(scale > 1e-4f)) return;
    const Key key = KeyFor(ctx.matrix(), transform()->rect());
    SDL_Renderer* renderer = ctx.sdl();
    if (!dirty_ && fill_ && renderer == owner_ && ownerGeneration_ == Display::RendererGeneration() &&
        key == key_)
        return;
    key_ = key;
    dirty_ = false;
    builtScale_ = scale;
    Rebuild(renderer, scale);
}

void Text::Draw(DrawContext& ctx) {
    if (text_.empty()) return;
    const Matrix2D& m = ctx.matrix();
    const float scale = m.ScaleY();  // window pixels per local unit
    // Written as a negation so that NaN is rejected too. It also keeps builtScale_ above zero for
    // the division below.
    if (!(scale > 1e-4f)) return;
    const Rect rect = transform()->rect();

    const Key key = KeyFor(m, rect);
    SDL_Renderer* renderer = ctx.sdl();
    // These cases cannot wait: the text or style changed, or there is no texture this renderer can
    // draw.
    bool rebuild =
        dirty_ || !fill_ || renderer != owner_ || ownerGeneration_ != Display::RendererGeneration();
    if (!rebuild && !(key == key_)) {
        // Only the drawn size moved. A size passing by (a scale animation) draws the text already
        // made, scaled; it is laid out and rasterised again once the size holds for a second frame.
        const uint64_t frame = ctx.textures().frame();
        // A key first seen in frame 10 is rebuilt in frame 11 if it still holds. A different key
        // in frame 11 starts the wait again.
        if (key == pendingKey_ && pendingFrame_ + 1 == frame) {
            rebuild = true;
        } else {
            if (!(key == pendingKey_ && pendingFrame_ == frame)) {
                pendingKey_ = key;
                pendingFrame_ = frame;
            }
            ctx.textures().NoteDeferred();
        }
    }
    if (rebuild) {
        key_ = key;
        dirty_ = false;
        builtScale_ = scale;
        Rebuild(renderer, scale);
    }
    if (!fill_) return;

    // Place the block (content plus outline padding) in the rectangle, y up, in the local units
    // of the scale it was made at.
    const float inv = 1.0f / builtScale_;
    const float cw = contentW_ * inv, ch = contentH_ * inv, pad = pad_ * inv;
    float left = rect.x;
    switch (LineAlignOf(alignment_)) {
        case text::LineAlign::Center:
            left += (rect.width - cw) * 0.5f;
            break;
        case text::LineAlign::Right:
            left += rect.width - cw;
            break;
        case text::LineAlign::Left:
            break;
    }
    float top = rect.y + rect.height;
    // In a rectangle 100 high, a block of 40 has its top at 70 when centred, leaving 30 above and
    // below; in the lower row its top is at 40.
    if (RowOf(alignment_) == 1) top = rect.y + (rect.height + ch) * 0.5f;
    if (RowOf(alignment_) == 2) top = rect.y + ch;
    // Moves the corner out by the padding, so the text itself is aligned and not the margin around
    // it.
    left -= pad;
    top += pad;
    // Snap the corner to a whole pixel when the text is not rotated: crisp glyphs.
    if (std::fabs(m.b) < 1e-4f && std::fabs(m.c) < 1e-4f) {
        Vector2 p = m.Apply({left, top});
        // Rounding has to happen in window pixels, while dst is in local units, hence the trip
        // through the matrix and back.
        Vector2 snapped = m.Inverse().Apply({std::round(p.x), std::round(p.y)});
        left = snapped.x;
        top = snapped.y;
    }
    // With y up, the rectangle's origin is its lower left corner, one texture height below top.
    const Rect dst{left, top - texH_ * inv, texW_ * inv, texH_ * inv};
    // The outline goes first so the fill covers its inner part.
    if (outline_) ctx.DrawTexture(outline_, nullptr, dst, outlineColor_);
    ctx.DrawTexture(fill_, nullptr, dst, color());
}

}  // namespace tl
