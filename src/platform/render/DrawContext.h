// What a visible component gets when the renderer draws it.
#pragma once

#include <SDL.h>

#include <cmath>

#include "platform/core/Math.h"

namespace tl {

// The whole pixels that the local rectangle dst covers through m when m neither turns nor
// shears (false otherwise). Edges are rounded one by one, so quads that share an edge (9-slice
// parts, a grid) tile without a seam; rounding origin and size apart would not.
inline bool AxisAlignedPixels(const Matrix2D& m, Rect dst, SDL_Rect& out) {
    if (std::fabs(m.b) >= 1e-5f || std::fabs(m.c) >= 1e-5f) return false;
    Vector2 center = m.Apply(dst.center());
    float w = std::fabs(m.a * dst.width), h = std::fabs(m.d * dst.height);
    int x0 = static_cast<int>(std::round(center.x - w / 2)),
        x1 = static_cast<int>(std::round(center.x + w / 2));
    int y0 = static_cast<int>(std::round(center.y - h / 2)),
        y1 = static_cast<int>(std::round(center.y + h / 2));
    out = {x0, y0, x1 - x0, y1 - y0};
    return true;
}

class Sprite;
class TextureCache;

class DrawContext {
  public:
    virtual ~DrawContext() = default;
    // Local units of the object being drawn -> window pixels (origin top left, y down).
    virtual const Matrix2D& matrix() const = 0;
    // Alpha multiplier inherited from the object's groups (1 when none).
    virtual float alpha() const = 0;
    virtual SDL_Renderer* sdl() = 0;
    // Draws the texture region src (null: all of it) onto the local rectangle dst
    // (y up, as the transform's rect()), through matrix(), tinted by tint.
    virtual void DrawTexture(SDL_Texture* texture, const SDL_Rect* src, Rect dst, Color tint) = 0;
    // Raw triangles in window pixels.
    virtual void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                              int indexCount) = 0;

    // World units -> window pixels (the camera).
    virtual const Matrix2D& viewMatrix() const = 0;
    // A solid rectangle in local units through matrix().
    virtual void FillRect(Rect dst, Color color) = 0;
    // Triangles in local units through matrix(); uv in texture pixels (null texture: solid).
    virtual void DrawTriangles(SDL_Texture* texture, const Vector2* local, const Vector2* uvPixels, int count,
                               const int* indices, int indexCount, Color tint) = 0;
    // A quad centred on a window pixel, size in pixels, turned clockwise on screen
    // (particles). Null texture: solid.
    virtual void DrawQuad(SDL_Texture* texture, Vector2 centerPixel, Vector2 sizePixels,
                          float degreesClockwise, Color tint) = 0;
    virtual TextureCache& textures() = 0;
};

}  // namespace tl
