/*
 * Draws a sprite or a solid colour in the object's rectangle. Draw picks the rectangle through
 * DrawnRect, then branches on the type to one of the drawing methods, which ask the texture cache
 * for art rasterised to suit the pixel scale of ctx.matrix() and draw nothing when it returns
 * none. Warm makes the same size choice ahead of drawing, so it has to agree with Draw on the
 * rectangle and on which cases use exact-size art. The setters mark a change only when a stored
 * value really differs.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/DrawContext.h"

namespace tl {

namespace {
// Comparing first lets callers set the same value each frame without marking a change.
template <typename T>
void SetField(T& field, T value) {
    if (field == value) return;
    field = value;
    Changes::Mark();
}
// Pixels per local unit along each axis of the matrix.
Vector2 PixelScale(const Matrix2D& m) {
    return {m.ScaleX(), m.ScaleY()};
}
}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
    // Compares pointers, so a different Sprite object counts as a change even if it holds the same
    // art.
    if (sprite == sprite_) return;
    sprite_ = std::move(sprite);
    Changes::Mark();
}
void Image::SetSprite(const std::string& path) {
    SetSprite(path.empty() ? nullptr : Sprite::Load(path));
}
void Image::SetType(Type t) {
    SetField(type_, t);
}
void Image::SetFillMethod(FillMethod m) {
    SetField(fillMethod_, m);
}
void Image::SetFillAmount(float amount) {
    // Clamped before the comparison: setting 1.5 on a full image becomes 1 and marks nothing.
    SetField(fillAmount_, Mathf::Clamp01(amount));
}
void Image::SetFillOrigin(int origin) {
    SetField(fillOrigin_, origin);
}
void Image::SetFillClockwise(bool cw) {
    SetField(fillClockwise_, cw);
}
void Image::SetFillCenter(bool v) {
    SetField(fillCenter_, v);
}
void Image::SetPreserveAspect(bool v) {
    SetField(preserveAspect_, v);
}
void Image::SetPixelsPerUnitMultiplier(float m) {
    // The floor keeps the divisions by ppuMultiplier_ in DrawSliced finite and positive.
    SetField(ppuMultiplier_, std::max(m, 0.01f));
}

void Image::SetNativeSize() {
    if (!sprite_) return;
    transform()->SetSizeDelta(sprite_->size());
}

Rect Image::DrawnRect() const {
    Rect r = transform()->rect();
    // Sliced images stretch their middle to fill the rectangle, so aspect does not apply to them.
    if (preserveAspect_ && sprite_ && type_ != Type::Sliced) {
        // Largest rectangle of the sprite's aspect inside ours, centred.
        Vector2 s = sprite_->size();
        if (s.x > 0 && s.y > 0) {
            // The tighter axis decides: a 50x50 sprite in a 200x100 rectangle gives k = min(4, 2)
            // = 2, so 100x100 is drawn with 50 free on the left and right.
            float k = std::min(r.width / s.x, r.height / s.y);
            Vector2 c = r.center();
            r = {c.x - s.x * k / 2, c.y - s.y * k / 2, s.x * k, s.y * k};
        }
    }
    return r;
}

void Image::Warm(DrawContext& ctx) {
    // These are the cases drawn through GetExact. Partial radial fills use Get, and sprites with
    // borders use GetScaled and GetSliced, so exact art would not serve them.
    const bool simple = type_ == Type::Simple ||
                        (type_ == Type::Filled && fillMethod_ != FillMethod::Radial360) ||
                        (type_ == Type::Sliced && !(sprite_ && sprite_->border().any()));
    if (!sprite_ || !simple) return;
    // Takes the whole DrawnRect even for a linear fill, because DrawFilledLinear also requests the
    // full image and cuts it afterwards.
    if (SDL_Rect p; AxisAlignedPixels(ctx.matrix(), DrawnRect(), p) && p.w > 0 && p.h > 0)
        ctx.textures().KeepExact(*sprite_, p.w, p.h);
}

void Image::Draw(DrawContext& ctx) {
    Rect r = transform()->rect();
    Color tint = color();
    // Leaves before any texture is requested when nothing would show.
    if (r.width == 0 || r.height == 0 || tint.a * ctx.alpha() <= 0) return;
    r = DrawnRect();
    switch (type_) {
        case Type::Simple:
            DrawSimple(ctx, r, tint);
            break;
        case Type::Sliced:
            DrawSliced(ctx, r, tint);
            break;
        case Type::Filled:
            if (fillAmount_ <= 0) return;
            // A full fill is just a simple image, so the linear and radial methods only see
            // amounts strictly between 0 and 1.
            if (fillAmount_ >= 1)
                DrawSimple(ctx, r, tint);
            else if (fillMethod_ == FillMethod::Radial360)
                DrawRadial(ctx, r, tint);
            else
                DrawFilledLinear(ctx, r, tint);
            break;
    }
}

void Image::DrawSimple(DrawContext& ctx, Rect r, Color tint) {
    if (!sprite_) {
        ctx.FillRect(r, tint);
        return;
    }
    const TextureCache::Entry* e = nullptr;
    if (SDL_Rect p; AxisAlignedPixels(ctx.matrix(), r, p)) {
        if (p.w <= 0 || p.h <= 0) return;
        e = ctx.textures().GetExact(*sprite_, p.w, p.h);  // drawn as an unscaled copy
    } else {
        // A turned image has no exact pixel rectangle, so its art is requested at the local size
        // times the matrix scale and then drawn through the transform.
        Vector2 px = PixelScale(ctx.matrix());
        e = ctx.textures().Get(*sprite_, r.width * px.x, r.height * px.y);
    }
    if (e) ctx.DrawTexture(e->texture, nullptr, r, tint);
}

void Image::DrawSliced(DrawContext& ctx, Rect r, Color tint) {
    SpriteBorder b = sprite_ ? sprite_->border() : SpriteBorder{};
    if (!sprite_ || !b.any()) {
        DrawSimple(ctx, r, tint);
        return;
    }
    Vector2 px = PixelScale(ctx.matrix());
    // Borders keep their size in layout units; the art is rasterised at that scale.
    float scale = std::max(px.x, px.y) / ppuMultiplier_;
    const TextureCache::Entry* e = ctx.textures().GetScaled(*sprite_, scale);
    if (!e) return;
    // The cuts use the scale the entry reports, not the one requested, so they match the texture
    // actually returned.
    float k = e->scale;
    int tl = static_cast<int>(std::lround(b.left * k)), tr = static_cast<int>(std::lround(b.right * k));
    int tb = static_cast<int>(std::lround(b.bottom * k)), tt = static_cast<int>(std::lround(b.top * k));
    float bl = b.left / ppuMultiplier_, br = b.right / ppuMultiplier_;
    float bb = b.bottom / ppuMultiplier_, bt = b.top / ppuMultiplier_;
    // A rectangle smaller than its borders shrinks them in proportion.
    if (bl + br > r.width && bl + br > 0) {
        float f = r.width / (bl + br);
        bl *= f, br *= f;
    }
    if (bb + bt > r.height && bb + bt > 0) {
        float f = r.height / (bb + bt);
        bb *= f, bt *= f;
    }
    // The edge arrays pair up by index: part i spans xs[i] to xs[i + 1] on screen and us[i] to
    // us[i + 1] in the texture. In ys and vs, index 0 is the bottom edge in both, though one
    // counts up and the other down.
    float xs[4] = {r.x, r.x + bl, r.x + r.width - br, r.x + r.width};
    float ys[4] = {r.y, r.y + bb, r.y + r.height - bt, r.y + r.height};  // local, y up
    int us[4] = {0, tl, e->w - tr, e->w};
    int vs[4] = {e->h, e->h - tb, tt, 0};  // texture rows for ys, y down
    const Matrix2D& m = ctx.matrix();
    // Local y points up and pixel y down, so an upright image has a negative m.d.
    if (SDL_Rect p; m.a > 0 && m.d < 0 && AxisAlignedPixels(m, r, p)) {
        // Not mirrored and not turned: the nine parts composed once into one image of the
        // exact size, drawn as one unscaled copy.
        if (p.w <= 0 || p.h <= 0) return;
        SliceLayout layout;
        layout.scale = scale;
        layout.fillCenter = fillCenter_;
        for (int k = 0; k < 4; ++k) {
            // Each edge is rounded to a pixel, then made relative to the image: with m.a 2, m.tx
            // and p.x 100, an edge at 12.3 lands on 124.6, rounds to 125 and is stored as 25. Rows
            // are read in reverse because the layout runs from the top down.
            layout.dx[k] = std::clamp(static_cast<int>(std::round(m.a * xs[k] + m.tx)) - p.x, 0, p.w);
            layout.dy[k] = std::clamp(static_cast<int>(std::round(m.d * ys[3 - k] + m.ty)) - p.y, 0, p.h);
            layout.sx[k] = us[k];
            layout.sy[k] = vs[3 - k];
        }
        // The outer edges are pinned to the image's bounds, whatever the rounding gave, so the
        // parts cover it completely.
        layout.dx[0] = layout.dy[0] = 0;
        layout.dx[3] = p.w;
        layout.dy[3] = p.h;
        // Keeps the edges in ascending order, so no part gets a negative size when borders meet.
        for (int k = 1; k < 4; ++k) {
            layout.dx[k] = std::max(layout.dx[k], layout.dx[k - 1]);
            layout.dy[k] = std::max(layout.dy[k], layout.dy[k - 1]);
        }
        if (const TextureCache::Entry* whole = ctx.textures().GetSliced(*sprite_, p.w, p.h, layout)) {
            ctx.DrawTexture(whole->texture, nullptr, r, tint);
            return;
        }
    }
    // Reached when the image is mirrored or turned, or when GetSliced returned nothing: the parts
    // are drawn one by one.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter_) continue;
            Rect d{xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]};
            // vs falls as j grows, so a part's top row is vs[j + 1]. With a 64-row texture and a
            // bottom border of 10 rows, the lowest part starts at row 54 and is 10 high.
            SDL_Rect s{us[i], vs[j + 1], us[i + 1] - us[i], vs[j] - vs[j + 1]};
            if (d.width <= 0 || d.height <= 0 || s.w <= 0 || s.h <= 0) continue;
            ctx.DrawTexture(e->texture, &s, d, tint);
        }
}

void Image::DrawFilledLinear(DrawContext& ctx, Rect r, Color tint) {
    float a = fillAmount_;
    bool horizontal = fillMethod_ == FillMethod::Horizontal;
    bool fromEnd = fillOrigin_ == 1;  // Right or Top
    Rect d = r;
    if (horizontal) {
        d.width = r.width * a;
        // Keeps the far edge fixed: a quarter of a 200-wide rectangle at x 0 covers 150 to 200.
        if (fromEnd) d.x = r.x + r.width - d.width;
    } else {
        d.height = r.height * a;
        if (fromEnd) d.y = r.y + r.height - d.height;
    }
    if (!sprite_) {
        ctx.FillRect(d, tint);
        return;
    }
    if (SDL_Rect pr, pd; AxisAlignedPixels(ctx.matrix(), r, pr) && AxisAlignedPixels(ctx.matrix(), d, pd)) {
        // The art at the whole image's exact size, cut where the filled part's pixels end.
        if (pr.w <= 0 || pr.h <= 0 || pd.w <= 0 || pd.h <= 0) return;
        const TextureCache::Entry* e = ctx.textures().GetExact(*sprite_, pr.w, pr.h);
        if (!e) return;
        // The pixel offsets below fit only a texture of exactly this size; any other size takes
        // the scaled path further down.
        if (e->w == pr.w && e->h == pr.h) {
            SDL_Rect s{pd.x - pr.x, pd.y - pr.y, pd.w, pd.h};
            // On a mirrored axis the pixel offset counts from the texture's other end: in 100
            // pixels, a 25-wide part at offset 0 reads from column 75.
            if (ctx.matrix().a < 0) s.x = pr.w - s.x - s.w;
            if (ctx.matrix().d > 0) s.y = pr.h - s.y - s.h;
            ctx.DrawTexture(e->texture, &s, d, tint);
            return;
        }
    }
    Vector2 px = PixelScale(ctx.matrix());
    const TextureCache::Entry* e = ctx.textures().Get(*sprite_, r.width * px.x, r.height * px.y);
    if (!e) return;
    SDL_Rect s{0, 0, e->w, e->h};
    if (horizontal) {
        // A very thin fill still samples one texel, since an empty source would have nothing to
        // draw; d keeps the true width.
        s.w = std::max(1, static_cast<int>(std::lround(e->w * a)));
        if (fromEnd) s.x = e->w - s.w;
    } else {
        s.h = std::max(1, static_cast<int>(std::lround(e->h * a)));
        if (!fromEnd) s.y = e->h - s.h;  // filling from the bottom keeps the texture's lower rows
    }
    ctx.DrawTexture(e->texture, &s, d, tint);
}

void Image::DrawRadial(DrawContext& ctx, Rect r, Color tint) {
    SDL_Texture* tex = nullptr;
    int tw = 4, th = 4;
    if (sprite_) {
        Vector2 px = PixelScale(ctx.matrix());
        const TextureCache::Entry* e = ctx.textures().Get(*sprite_, r.width * px.x, r.height * px.y);
        if (!e) return;
        tex = e->texture;
        tw = e->w;
        th = e->h;
    } else {
        tex = ctx.textures().White();
    }
    // Angles in the unit square [-1,1]^2 spread over the rectangle; the fan starts at
    // the origin side and sweeps fillAmount of a turn.
    static const float kStart[4] = {-90, 0, 90, 180};  // Bottom, Right, Top, Left
    // SetFillOrigin stores any integer, so the index is clamped here to stay inside the table.
    float start = kStart[std::clamp(fillOrigin_, 0, 3)];
    // Angles grow counterclockwise, so clockwise sweeps are negative: a quarter from the bottom
    // runs from -90 to -180, ending at the left.
    float sweep = 360.0f * fillAmount_ * (fillClockwise_ ? -1.0f : 1.0f);
    float end = start + sweep;
    // The sweep is under a full turn, so at most four corners join the centre, start and end:
    // seven points and five triangles, within both arrays.
    Vector2 pts[8], uv[8];
    int n = 0;
    Vector2 c = r.center();
    auto add = [&](float deg) {
        float rad = deg * kDeg2Rad;
        float cx = std::cos(rad), cy = std::sin(rad);
        // Pushes the direction out to the square's edge: at 45 degrees both parts are about 0.707,
        // t is about 1.414 and the point is (1, 1). The clamp removes rounding overshoot.
        float t = 1.0f / std::max(std::fabs(cx), std::fabs(cy));
        float u = std::clamp(cx * t, -1.0f, 1.0f), v = std::clamp(cy * t, -1.0f, 1.0f);
        pts[n] = {c.x + u * r.width / 2, c.y + v * r.height / 2};
        uv[n] = {(u + 1) / 2 * tw, (1 - v) / 2 * th};
        ++n;
    };
    pts[n] = c;
    uv[n] = {tw / 2.0f, th / 2.0f};
    ++n;
    add(start);
    // Corners of the square lie at 45 + 90k degrees.
    float step = sweep < 0 ? -90.0f : 90.0f;
    // Finds the first corner in the sweep's direction: from -90, clockwise gives -135 and
    // counterclockwise -45. Without the corners, triangles would cut straight across them.
    float corner =
        sweep < 0 ? std::floor((start - 45) / 90) * 90 + 45 : std::ceil((start - 45) / 90) * 90 + 45;
    if (corner == start) corner += step;
    for (; sweep < 0 ? corner > end : corner < end; corner += step)
        add(corner);
    add(end);
    int idx[18], m = 0;
    // Each triangle joins the centre to two neighbouring rim points.
    for (int i = 1; i + 1 < n; ++i) {
        idx[m++] = 0;
        idx[m++] = i;
        idx[m++] = i + 1;
    }
    ctx.DrawTriangles(tex, pts, uv, n, idx, m, tint);
}

}  // namespace tl
