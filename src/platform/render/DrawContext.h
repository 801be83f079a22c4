// What a visible component gets when the renderer draws it.
#pragma once

#include <SDL.h>

#include "platform/core/Math.h"

namespace tl {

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
