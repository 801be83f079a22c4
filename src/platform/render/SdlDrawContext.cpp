#include "platform/render/SdlDrawContext.h"

#include <cmath>

#include "platform/render/Sprite.h"

namespace tl {

namespace {
constexpr float kEps = 1e-5f;
}

void SdlDrawContext::SetClip(const SDL_Rect* clip) {
    SDL_RenderSetClipRect(renderer_, clip);
}

bool SdlDrawContext::Tint(SDL_Texture* texture, Color tint) {
    Uint8 a = ToByte(tint.a * alpha_);
    if (a == 0) return false;
    SDL_SetTextureColorMod(texture, ToByte(tint.r), ToByte(tint.g), ToByte(tint.b));
    SDL_SetTextureAlphaMod(texture, a);
    // Opaque art at full alpha looks the same copied as blended, and copies much faster.
    bool copy = a == 255 && TextureCache::IsOpaque(texture);
    SDL_SetTextureBlendMode(texture, copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    return true;
}

void SdlDrawContext::DrawTexture(SDL_Texture* texture, const SDL_Rect* src, Rect dst, Color tint) {
    if (!texture || dst.width == 0 || dst.height == 0 || !Tint(texture, tint)) return;
    const Matrix2D& m = matrix_;
    Vector2 center = m.Apply(dst.center());
    if (std::fabs(m.b) < kEps && std::fabs(m.c) < kEps) {
        // Axis-aligned: the common case, no rotation.
        float w = m.a * dst.width, h = -m.d * dst.height;
        // Edges rounded one by one, so quads that share an edge (9-slice parts, a grid) tile
        // without a seam; the software renderer would round each rect's origin and size apart.
        float x0 = std::round(center.x - std::fabs(w) / 2), x1 = std::round(center.x + std::fabs(w) / 2);
        float y0 = std::round(center.y - std::fabs(h) / 2), y1 = std::round(center.y + std::fabs(h) / 2);
        if (x1 <= x0 || y1 <= y0) return;
        SDL_FRect r{x0, y0, x1 - x0, y1 - y0};
        int flip = (w < 0 ? SDL_FLIP_HORIZONTAL : 0) | (h < 0 ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0)
            SDL_RenderCopyF(renderer_, texture, src, &r);
        else
            SDL_RenderCopyExF(renderer_, texture, src, &r, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    if (std::fabs(m.a * m.c + m.b * m.d) < 1e-3f * sx * sy) {
        // Rotation with scale: the local x axis is turned clockwise by atan2(b, a) on screen;
        // a y axis pointing the other way than a plain rotation gives means a mirror.
        float w = sx * std::fabs(dst.width), h = sy * std::fabs(dst.height);
        SDL_FRect r{center.x - w / 2, center.y - h / 2, w, h};
        double angle = std::atan2(m.b, m.a) / kDeg2Rad;
        bool mirrored = (m.a * m.d - m.b * m.c) > 0;
        bool flipX = dst.width < 0, flipY = (dst.height < 0) != mirrored;
        int flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyExF(renderer_, texture, src, &r, angle, nullptr, static_cast<SDL_RendererFlip>(flip));
        return;
    }
    // Sheared: two triangles.
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    SDL_Rect full{0, 0, tw, th};
    const SDL_Rect& s = src ? *src : full;
    Vector2 pts[4] = {{dst.x, dst.y + dst.height},
                      {dst.x + dst.width, dst.y + dst.height},
                      {dst.x + dst.width, dst.y},
                      {dst.x, dst.y}};
    Vector2 uv[4] = {{float(s.x), float(s.y)},
                     {float(s.x + s.w), float(s.y)},
                     {float(s.x + s.w), float(s.y + s.h)},
                     {float(s.x), float(s.y + s.h)}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(texture, pts, uv, 4, idx, 6, tint);
}

void SdlDrawContext::DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count,
                                  const int* indices, int indexCount) {
    SDL_RenderGeometry(renderer_, texture, vertices, count, indices, indexCount);
}

void SdlDrawContext::FillRect(Rect dst, Color color) {
    Uint8 a = ToByte(color.a * alpha_);
    if (a == 0) return;
    const Matrix2D& m = matrix_;
    if (std::fabs(m.b) < kEps && std::fabs(m.c) < kEps) {
        Vector2 p0 = m.Apply(dst.min()), p1 = m.Apply(dst.max());
        SDL_FRect r{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x),
                    std::fabs(p1.y - p0.y)};
        SDL_SetRenderDrawBlendMode(renderer_, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, ToByte(color.r), ToByte(color.g), ToByte(color.b), a);
        SDL_RenderFillRectF(renderer_, &r);
        return;
    }
    Vector2 pts[4] = {dst.min(), {dst.x + dst.width, dst.y}, dst.max(), {dst.x, dst.y + dst.height}};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    DrawTriangles(nullptr, pts, nullptr, 4, idx, 6, color);
}

void SdlDrawContext::DrawTriangles(SDL_Texture* texture, const Vector2* local, const Vector2* uvPixels,
                                   int count, const int* indices, int indexCount, Color tint) {
    Uint8 a = ToByte(tint.a * alpha_);
    if (a == 0 || count <= 0) return;
    float iw = 1, ih = 1;
    if (texture) {
        int tw = 1, th = 1;
        SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        iw = 1.0f / static_cast<float>(tw);
        ih = 1.0f / static_cast<float>(th);
        // Geometry takes the vertex colour; the texture's own mod must not tint twice.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_Color c{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), a};
    vertices_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vector2 p = matrix_.Apply(local[i]);
        Vector2 uv = uvPixels ? Vector2{uvPixels[i].x * iw, uvPixels[i].y * ih} : Vector2{0, 0};
        vertices_[static_cast<size_t>(i)] = SDL_Vertex{{p.x, p.y}, c, {uv.x, uv.y}};
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), count, indices, indexCount);
}

void SdlDrawContext::DrawQuad(SDL_Texture* texture, Vector2 centerPixel, Vector2 sizePixels,
                              float degreesClockwise, Color tint) {
    if (!texture) texture = cache_.White();
    if (!texture || !Tint(texture, tint)) return;
    SDL_FRect r{centerPixel.x - sizePixels.x / 2, centerPixel.y - sizePixels.y / 2, sizePixels.x,
                sizePixels.y};
    if (degreesClockwise == 0)
        SDL_RenderCopyF(renderer_, texture, nullptr, &r);
    else
        SDL_RenderCopyExF(renderer_, texture, nullptr, &r, degreesClockwise, nullptr, SDL_FLIP_NONE);
}

}  // namespace tl
