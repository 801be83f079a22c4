// Copies that SDL's software renderer only has slow generic loops for: tinted or faded
// textures, scaled blended ones, and turned or mirrored ones. These write straight into the
// target surface, 32-bit pixels with alpha, red, green, blue from the high byte down
// (ARGB8888 and RGB888), and nothing else.
#pragma once

#include <SDL.h>

namespace tl {

struct PixelView {
    Uint32* pixels = nullptr;
    int pitch = 0;  // in pixels
    int w = 0, h = 0;
    bool alpha = false;  // the high byte is alpha (otherwise every pixel is opaque)
};

// True when pixels of this format can go through SoftCopy.
bool SoftBlitFormat(Uint32 format);

// Draws src's rectangle srcRect onto dst at dstRect (its centre the pivot of a clockwise turn
// of angle degrees, flip as SDL_RendererFlip), nearest texel, colour and alpha multiplied by
// mod, blended as SDL_BLENDMODE_BLEND or copied as SDL_BLENDMODE_NONE, within clip.
void SoftCopy(const PixelView& src, const SDL_Rect& srcRect, PixelView& dst, const SDL_FRect& dstRect,
              double angle, int flip, SDL_Color mod, SDL_BlendMode blend, const SDL_Rect& clip);

// Blends src's rectangle srcRect unscaled onto dst with its top left corner at (x, y), within
// clip, by the texels' own alpha: src must have alpha. The arithmetic is that of SDL's own
// blitter for this copy (a texel of no alpha leaves the target, a full one replaces it, the rest
// take (s * a >> 8) + (d * (255 - a) >> 8)), so the frame is the same whichever draws it; this
// one goes four texels at a time and skips clear and solid runs quickly.
void SoftBlend(const PixelView& src, const SDL_Rect& srcRect, PixelView& dst, int x, int y,
               const SDL_Rect& clip);

// Blends a solid colour over dst's pixels in rect, within clip.
void SoftFill(PixelView& dst, const SDL_FRect& rect, SDL_Color color, const SDL_Rect& clip);

}  // namespace tl
