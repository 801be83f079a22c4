// DrawContext over an SDL_Renderer, recording into a DrawList that the Display replays.
// Axis-aligned and rotated quads become SDL_RenderCopy(Ex), the cheap paths of the software
// renderer; only sheared quads and polygons (radial fill) take SDL_RenderGeometry.
#pragma once

#include <vector>

#include "platform/render/DrawContext.h"
#include "platform/render/DrawList.h"

namespace tl {

class SdlDrawContext final : public DrawContext {
  public:
    SdlDrawContext(SDL_Renderer* renderer, TextureCache& cache, Matrix2D view, DrawList& out, SDL_Rect screen)
        : renderer_(renderer), cache_(cache), view_(view), out_(out), screen_(screen) {}

    // The drawable about to draw, its matrix and alpha.
    void Set(const void* owner, const Matrix2D& m, float alpha) {
        owner_ = owner;
        ordinal_ = 0;
        matrix_ = m;
        alpha_ = alpha;
    }
    // Clip rectangle in pixels, or null for none.
    void SetClip(const SDL_Rect* clip);

    const Matrix2D& matrix() const override { return matrix_; }
    float alpha() const override { return alpha_; }
    SDL_Renderer* sdl() override { return renderer_; }
    void DrawTexture(SDL_Texture* texture, const SDL_Rect* src, Rect dst, Color tint) override;
    void DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count, const int* indices,
                      int indexCount) override;
    const Matrix2D& viewMatrix() const override { return view_; }
    void FillRect(Rect dst, Color color) override;
    void DrawTriangles(SDL_Texture* texture, const Vector2* local, const Vector2* uvPixels, int count,
                       const int* indices, int indexCount, Color tint) override;
    void DrawQuad(SDL_Texture* texture, Vector2 centerPixel, Vector2 sizePixels, float degreesClockwise,
                  Color tint) override;
    TextureCache& textures() override { return cache_; }

  private:
    // The texture mods and blend for a tinted draw; false when it would be invisible.
    bool Tint(SDL_Texture* texture, Color tint, DrawCommand& c) const;
    void Record(DrawCommand c, const SDL_Vertex* vertices = nullptr, int count = 0,
                const int* indices = nullptr, int indexCount = 0);

    SDL_Renderer* renderer_;
    TextureCache& cache_;
    Matrix2D view_;
    DrawList& out_;
    SDL_Rect screen_;
    const void* owner_ = nullptr;
    uint32_t ordinal_ = 0;
    bool hasClip_ = false;
    SDL_Rect clip_{};
    Matrix2D matrix_;
    float alpha_ = 1;
    std::vector<SDL_Vertex> vertices_;
};

// 0..1 -> 0..255, rounded and clamped.
inline Uint8 ToByte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace tl
