/*
 * Turns drawing calls into DrawCommands in window pixels. Set and SetClip fix the owner, matrix,
 * alpha and clip that later calls use; each call then picks the cheapest command its geometry
 * allows, and Record stamps it with that state and hands it to the DrawList. Textured and plain
 * shapes that fit no rectangle command go through DrawTriangles. Calls whose final alpha rounds to
 * 0 record nothing, except DrawGeometry, which takes its vertices as given.
 */
#include "platform/render/SdlDrawContext.h"

#include <cmath>

#include "platform/render/Sprite.h"

namespace tl {

namespace {
// In pixels per local unit: at this limit a rectangle 1000 units long leans by only 0.01 pixel.
constexpr float kEps = 1e-5f;
}

void SdlDrawContext::SetClip(const SDL_Rect* clip) {
    hasClip_ = clip != nullptr;
    if (clip) clip_ = *clip;
}

void SdlDrawContext::Record(DrawCommand c, const SDL_Vertex* vertices, int count, const int* indices,
                            int indexCount) {
    c.owner = owner_;
    // Counted even if Add drops the command as off screen, so the numbers of the owner's later
    // commands do not shift when one leaves the window.
    c.ordinal = ordinal_++;
    c.hasClip = hasClip_;
    c.clip = clip_;
    if (c.texture) c.serial = TextureSerial(c.texture);
    out_.Add(c, screen_, vertices, count, indices, indexCount);
}

bool SdlDrawContext::Tint(SDL_Texture* texture, Color tint, DrawCommand& c) const {
    // Only alpha takes the group's share: 0.5 * 0.5 = 0.25 becomes 64, and the colour channels
    // stay as they are.
    Uint8 a = ToByte(tint.a * alpha_);
    if (a == 0) return false;
    c.texture = texture;
    c.color = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), a};
    // Opaque art at full alpha looks the same copied as blended, and copies much faster.
    bool copy = a == 255 && TextureCache::IsOpaque(texture);
    c.blend = copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    return true;
}

void SdlDrawContext::DrawTexture(SDL_Texture* texture, const SDL_Rect* src, Rect dst, Color tint) {
    DrawCommand c;
    if (!texture || dst.width == 0 || dst.height == 0 || !Tint(texture, tint, c)) return;
    if (src) {
        c.hasSrc = true;
        c.src = *src;
    }
    const Matrix2D& m = matrix_;
    Vector2 center = m.Apply(dst.center());
    if (SDL_Rect r; AxisAlignedPixels(m, dst, r)) {
        // Axis-aligned: the common case, no rotation.
        if (r.w <= 0 || r.h <= 0) return;
        c.dst = {float(r.x), float(r.y), float(r.w), float(r.h)};
        // An upright drawable has a negative d, since window y runs down, hence the minus sign: d
        // = -100 with height 2 gives 200, so no flip.
        c.flip = static_cast<uint8_t>((m.a * dst.width < 0 ? SDL_FLIP_HORIZONTAL : 0) |
                                      (-m.d * dst.height < 0 ? SDL_FLIP_VERTICAL : 0));
        Record(c);
        return;
    }
    float sx = std::sqrt(m.a * m.a + m.b * m.b), sy = std::sqrt(m.c * m.c + m.d * m.d);
    // The dot product of the two transformed axes, relative to their lengths: near 0 they are
    // still at right angles. A zero scale fails this test and goes to the triangles.
    if (std::fabs(m.a * m.c + m.b * m.d) < 1e-3f * sx * sy) {
        // Rotation with scale: the local x axis is turned clockwise by atan2(b, a) on screen;
        // a y axis pointing the other way than a plain rotation gives means a mirror.
        float w = sx * std::fabs(dst.width), h = sy * std::fabs(dst.height);
        c.dst = {center.x - w / 2, center.y - h / 2, w, h};
        c.angle = std::atan2(m.b, m.a) / kDeg2Rad;
        // Unmirrored drawables have a negative determinant, 100 * -100 for instance. A left-right
        // mirror also adds half a turn to the angle, and a vertical flip turned by 180 degrees is
        // a left-right flip, so flipY alone accounts for it. A negative height and a mirror cancel
        // out.
        bool mirrored = (m.a * m.d - m.b * m.c) > 0;
        bool flipX = dst.width < 0, flipY = (dst.height < 0) != mirrored;
        c.flip = static_cast<uint8_t>((flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0));
        Record(c);
        return;
    }
    // Sheared: two triangles.
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    SDL_Rect full{0, 0, tw, th};
    const SDL_Rect& s = src ? *src : full;
    // Starts at y + height, the top in local units, to pair with the source's top row in uv.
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

// The vertices must already be in window pixels with their final colours: neither matrix_ nor
// alpha_ is applied, though the clip is.
void SdlDrawContext::DrawGeometry(SDL_Texture* texture, const SDL_Vertex* vertices, int count,
                                  const int* indices, int indexCount) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Geometry;
    c.texture = texture;
    Record(c, vertices, count, indices, indexCount);
}

void SdlDrawContext::FillRect(Rect dst, Color color) {
    Uint8 a = ToByte(color.a * alpha_);
    if (a == 0) return;
    const Matrix2D& m = matrix_;
    if (std::fabs(m.b) < kEps && std::fabs(m.c) < kEps) {
        Vector2 p0 = m.Apply(dst.min()), p1 = m.Apply(dst.max());
        DrawCommand c;
        c.kind = DrawCommand::Kind::Fill;
        // The y flip puts the local minimum at the bottom: corners at (400, 300) and (500, 200)
        // give {400, 200, 100, 100}. Unlike the copies in DrawTexture, the edges are not rounded
        // here.
        c.dst = {std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::fabs(p1.x - p0.x), std::fabs(p1.y - p0.y)};
        c.blend = a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        c.color = {ToByte(color.r), ToByte(color.g), ToByte(color.b), a};
        Record(c);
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
        // Scales source pixels to the 0..1 range SDL expects: x 32 in a texture 128 wide becomes
        // 0.25.
        iw = 1.0f / static_cast<float>(tw);
        ih = 1.0f / static_cast<float>(th);
    }
    SDL_Color c{ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), a};
    // Shared scratch space: the next call overwrites it, so pointers into it are good for this
    // Record only.
    vertices_.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        Vector2 p = matrix_.Apply(local[i]);
        Vector2 uv = uvPixels ? Vector2{uvPixels[i].x * iw, uvPixels[i].y * ih} : Vector2{0, 0};
        vertices_[static_cast<size_t>(i)] = SDL_Vertex{{p.x, p.y}, c, {uv.x, uv.y}};
    }
    DrawCommand cmd;
    cmd.kind = DrawCommand::Kind::Geometry;
    cmd.texture = texture;
    Record(cmd, vertices_.data(), count, indices, indexCount);
}

// Takes window pixels, so matrix_ is not applied, but alpha_ still is, through Tint. Without a
// texture the cache's white one carries the tint as a plain colour.
void SdlDrawContext::DrawQuad(SDL_Texture* texture, Vector2 centerPixel, Vector2 sizePixels,
                              float degreesClockwise, Color tint) {
    if (!texture) texture = cache_.White();
    DrawCommand c;
    if (!texture || !Tint(texture, tint, c)) return;
    c.dst = {centerPixel.x - sizePixels.x / 2, centerPixel.y - sizePixels.y / 2, sizePixels.x, sizePixels.y};
    c.angle = degreesClockwise;
    Record(c);
}

}  // namespace tl
