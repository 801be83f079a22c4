#include "platform/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "platform/render/SoftBlit.h"

namespace tl {

namespace {

// The overlap of two rectangles into out; false (out unspecified) when they do not overlap.
bool Intersect(const SDL_Rect& a, const SDL_Rect& b, SDL_Rect& out) {
    SDL_Rect both;
    if (!SDL_IntersectRect(&a, &b, &both)) return false;
    out = both;
    return true;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    SDL_Rect both;
    SDL_UnionRect(&a, &b, &both);
    return both;
}

int64_t Area(const SDL_Rect& r) {
    return static_cast<int64_t>(r.w) * r.h;
}

// Beyond this many pixels from the origin nothing is drawn (and no float becomes an int that
// overflows).
constexpr float kFar = 1 << 24;

// Whole pixels around a float box, one spare on each side for the renderer's rounding.
SDL_Rect Cover(float x0, float y0, float x1, float y1, int pad) {
    int ix0 = static_cast<int>(std::floor(x0)) - pad, iy0 = static_cast<int>(std::floor(y0)) - pad;
    int ix1 = static_cast<int>(std::ceil(x1)) + pad, iy1 = static_cast<int>(std::ceil(y1)) + pad;
    return {ix0, iy0, std::max(0, ix1 - ix0), std::max(0, iy1 - iy0)};
}

bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
    return SDL_RectEquals(&a, &b);
}
// Exactly equal: SDL_FRectEquals allows an epsilon, and a nudge that small can still round a
// draw onto another pixel.
bool SameRect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}
bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

struct KeyHash {
    size_t operator()(const std::pair<const void*, uint32_t>& k) const {
        return std::hash<const void*>()(k.first) * 31 + k.second;
    }
};

}  // namespace

// ---- DirtyRegion ----

void DirtyRegion::Reset(int width, int height) {
    width_ = width;
    height_ = height;
    rects_.clear();
}

void DirtyRegion::Add(SDL_Rect r) {
    if (!Intersect(r, {0, 0, width_, height_}, r)) return;
    // Rectangles that overlap or nearly touch become one: fewer passes over the draw list,
    // and the region never counts a pixel twice.
    constexpr int kNear = 8;
    for (size_t i = 0; i < rects_.size();) {
        SDL_Rect grown{rects_[i].x - kNear, rects_[i].y - kNear, rects_[i].w + 2 * kNear,
                       rects_[i].h + 2 * kNear};
        SDL_Rect both;
        if (Intersect(grown, r, both)) {
            r = Union(r, rects_[i]);
            rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    rects_.push_back(r);
    if (rects_.size() > kMaxRects) MergeCheapestPair();
}

void DirtyRegion::MergeCheapestPair() {
    size_t bestA = 0, bestB = 1;
    int64_t bestCost = INT64_MAX;
    for (size_t a = 0; a < rects_.size(); ++a)
        for (size_t b = a + 1; b < rects_.size(); ++b) {
            int64_t cost = Area(Union(rects_[a], rects_[b])) - Area(rects_[a]) - Area(rects_[b]);
            if (cost < bestCost) bestCost = cost, bestA = a, bestB = b;
        }
    SDL_Rect merged = Union(rects_[bestA], rects_[bestB]);
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestB));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bestA));
    Add(merged);
}

int64_t DirtyRegion::area() const {
    int64_t n = 0;
    for (const SDL_Rect& r : rects_)
        n += Area(r);
    return n;
}

// ---- DrawList ----

void DrawList::Clear() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
}

void DrawList::Add(DrawCommand c, const SDL_Rect& screen, const SDL_Vertex* vertices, int vertexCount,
                   const int* indices, int indexCount) {
    SDL_Rect b{};
    if (c.kind == DrawCommand::Kind::Geometry) {
        if (!vertices || vertexCount <= 0) return;
        float x0 = vertices[0].position.x, x1 = x0, y0 = vertices[0].position.y, y1 = y0;
        for (int i = 1; i < vertexCount; ++i) {
            x0 = std::min(x0, vertices[i].position.x), x1 = std::max(x1, vertices[i].position.x);
            y0 = std::min(y0, vertices[i].position.y), y1 = std::max(y1, vertices[i].position.y);
        }
        if (!(std::fabs(x0) < kFar && std::fabs(x1) < kFar && std::fabs(y0) < kFar && std::fabs(y1) < kFar))
            return;
        b = Cover(x0, y0, x1, y1, 1);
        c.vertexBegin = static_cast<uint32_t>(vertices_.size());
        c.vertexCount = static_cast<uint32_t>(vertexCount);
        vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
        c.indexBegin = static_cast<uint32_t>(indices_.size());
        c.indexCount = indices ? static_cast<uint32_t>(std::max(indexCount, 0)) : 0;
        if (indices) indices_.insert(indices_.end(), indices, indices + c.indexCount);
    } else if (!(std::fabs(c.dst.x) < kFar && std::fabs(c.dst.y) < kFar && std::fabs(c.dst.w) < kFar &&
                 std::fabs(c.dst.h) < kFar && std::isfinite(c.angle))) {
        return;  // far off or not a number: it draws nothing
    } else if (c.angle == 0) {
        b = Cover(c.dst.x, c.dst.y, c.dst.x + c.dst.w, c.dst.y + c.dst.h, 1);
    } else {
        // The turned rectangle's box around its centre.
        double rad = c.angle * M_PI / 180.0;
        float cs = static_cast<float>(std::fabs(std::cos(rad))),
              sn = static_cast<float>(std::fabs(std::sin(rad)));
        float hw = (c.dst.w * cs + c.dst.h * sn) / 2, hh = (c.dst.w * sn + c.dst.h * cs) / 2;
        float cx = c.dst.x + c.dst.w / 2, cy = c.dst.y + c.dst.h / 2;
        b = Cover(cx - hw, cy - hh, cx + hw, cy + hh, 2);
    }
    if (c.hasClip && !Intersect(b, c.clip, b)) return;
    if (!Intersect(b, screen, b)) return;
    c.bounds = b;
    commands_.push_back(c);
}

bool DrawList::Same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const {
    if (a.kind != b.kind || a.flip != b.flip || a.hasSrc != b.hasSrc || a.hasClip != b.hasClip ||
        a.blend != b.blend || !SameColor(a.color, b.color) || a.serial != b.serial || a.angle != b.angle ||
        !SameRect(a.dst, b.dst) || !SameRect(a.bounds, b.bounds))
        return false;
    // A texture without an identity may have changed under the same pointer.
    if (a.kind != DrawCommand::Kind::Fill && a.texture && a.serial == 0) return false;
    if (a.hasSrc && !SameRect(a.src, b.src)) return false;
    if (a.hasClip && !SameRect(a.clip, b.clip)) return false;
    if (a.kind == DrawCommand::Kind::Geometry) {
        if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) return false;
        // SDL_Vertex is floats and bytes without padding, and indices are ints.
        if (std::memcmp(&vertices_[a.vertexBegin], &other.vertices_[b.vertexBegin],
                        a.vertexCount * sizeof(SDL_Vertex)) != 0)
            return false;
        if (a.indexCount && std::memcmp(&indices_[a.indexBegin], &other.indices_[b.indexBegin],
                                        a.indexCount * sizeof(int)) != 0)
            return false;
    }
    return true;
}

void DrawList::Diff(const DrawList& before, DirtyRegion& region) const {
    using Index = std::unordered_map<std::pair<const void*, uint32_t>, size_t, KeyHash>;
    const std::vector<DrawCommand>& old = before.commands_;
    Index oldIndex;
    oldIndex.reserve(old.size());
    for (size_t i = 0; i < old.size(); ++i)
        oldIndex.emplace(std::make_pair(old[i].owner, old[i].ordinal), i);
    std::vector<bool> moved(old.size(), false);
    // One walk over both lists in order. A command found further on in the old list either
    // moved forward (drawn anew at both places) or the old ones in between are gone or moved
    // back (their old pixels change). One found behind the walk, or not at all, is new here.
    size_t next = 0;
    for (const DrawCommand& c : commands_) {
        while (next < old.size() && moved[next])
            ++next;
        auto it = oldIndex.find({c.owner, c.ordinal});
        if (it == oldIndex.end() || it->second < next) {
            region.Add(c.bounds);
            continue;
        }
        size_t at = it->second;
        if (at > next) {
            // Whichever draws fewer pixels again: this one moved forward, or the ones between
            // gone or moved back.
            const int64_t forward = Area(old[at].bounds) + Area(c.bounds);
            int64_t between = 0;
            for (size_t k = next; k < at && between <= forward; ++k)
                if (!moved[k]) between += Area(old[k].bounds);
            if (forward < between) {
                region.Add(old[at].bounds);
                region.Add(c.bounds);
                moved[at] = true;
                continue;
            }
        }
        for (; next < at; ++next)
            if (!moved[next]) region.Add(old[next].bounds);
        const DrawCommand& was = old[next++];
        if (!Same(c, before, was)) {
            region.Add(was.bounds);
            region.Add(c.bounds);
        }
    }
    for (; next < old.size(); ++next)
        if (!moved[next]) region.Add(old[next].bounds);
}

namespace {

// A texture SoftCopy can read: one the software renderer keeps as a surface we may lock.
bool Readable(SDL_Texture* texture, PixelView& view) {
    Uint32 format = 0;
    int access = 0;
    if (!texture || SDL_QueryTexture(texture, &format, &access, &view.w, &view.h) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || !SoftBlitFormat(format))
        return false;
    view.alpha = format == SDL_PIXELFORMAT_ARGB8888;
    return true;
}

bool Plain(const SDL_Color& c) {
    return c.r == 255 && c.g == 255 && c.b == 255 && c.a == 255;
}

}  // namespace

bool DrawList::ReplaySoft(const DrawCommand& c, PixelView& target, const SDL_Rect& clip,
                          SDL_Renderer* renderer, bool& queued) const {
    // What SDL has queued lands first.
    auto flush = [&] {
        if (queued) SDL_RenderFlush(renderer);
        queued = false;
    };
    if (c.kind == DrawCommand::Kind::Fill) {
        // SDL blends a translucent fill one pixel at a time.
        if (c.blend == SDL_BLENDMODE_NONE || c.color.a == 255) return false;
        flush();
        SoftFill(target, c.dst, c.color, clip);
        return true;
    }
    if (c.kind != DrawCommand::Kind::Copy) return false;
    PixelView source;
    if (!Readable(c.texture, source)) return false;
    const SDL_Rect src = c.hasSrc ? c.src : SDL_Rect{0, 0, source.w, source.h};
    const bool scaled = src.w != static_cast<int>(c.dst.w) || src.h != static_cast<int>(c.dst.h);
    const bool plain = Plain(c.color) && c.angle == 0 && c.flip == 0;
    // SDL copies opaque art fast (a row copy); blended, tinted, faded, scaled-and-blended,
    // turned or mirrored copies take its slower loops.
    if (plain && c.blend == SDL_BLENDMODE_NONE) return false;
    // A plain blended copy as SDL places it: the corner cut to whole pixels.
    const bool blend = plain && !scaled;
    if (blend && !source.alpha) return false;
    void* pixels = nullptr;
    int pitch = 0;
    flush();
    if (SDL_LockTexture(c.texture, nullptr, &pixels, &pitch) != 0) return false;
    source.pixels = static_cast<Uint32*>(pixels);
    source.pitch = pitch / 4;
    if (blend)
        SoftBlend(source, src, target, static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), clip);
    else
        SoftCopy(source, src, target, c.dst, c.angle, c.flip, c.color, c.blend, clip);
    SDL_UnlockTexture(c.texture);
    return true;
}

std::optional<size_t> DrawList::LastCover(const SDL_Rect& area) const {
    auto whole = [](float v) { return v == std::floor(v); };
    auto contains = [&](const SDL_Rect& r) {
        return r.x <= area.x && r.y <= area.y && r.x + r.w >= area.x + area.w && r.y + r.h >= area.y + area.h;
    };
    for (size_t i = commands_.size(); i-- > 0;) {
        const DrawCommand& c = commands_[i];
        // Whole-pixel rectangles only, where SDL's placing and ours agree; a copy without
        // blending writes every pixel of its rectangle, as does a fill that hides what is below.
        const bool paints =
            (c.kind == DrawCommand::Kind::Copy && c.blend == SDL_BLENDMODE_NONE && c.angle == 0) ||
            (c.kind == DrawCommand::Kind::Fill && (c.blend == SDL_BLENDMODE_NONE || c.color.a == 255));
        if (!paints || !whole(c.dst.x) || !whole(c.dst.y) || !whole(c.dst.w) || !whole(c.dst.h)) continue;
        if (c.hasClip && !contains(c.clip)) continue;
        if (contains({static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                      static_cast<int>(c.dst.h)}))
            return i;
    }
    return std::nullopt;
}

void DrawList::Replay(SDL_Renderer* renderer, const SDL_Rect* region, SDL_Surface* direct,
                      size_t first) const {
    PixelView target;
    if (direct && SoftBlitFormat(direct->format->format) && !SDL_MUSTLOCK(direct)) {
        target.pixels = static_cast<Uint32*>(direct->pixels);
        target.pitch = direct->pitch / 4;
        target.w = direct->w;
        target.h = direct->h;
        target.alpha = direct->format->format == SDL_PIXELFORMAT_ARGB8888;
    }
    // What the caller queued before (the clear) must land before anything written here.
    bool clipped = false, queued = true;
    SDL_Rect current{};
    for (size_t i = first; i < commands_.size(); ++i) {
        const DrawCommand& c = commands_[i];
        SDL_Rect clip{};
        bool wantClip = false;
        if (region) {
            SDL_Rect touched;
            if (!Intersect(c.bounds, *region, touched)) continue;
            clip = *region;
            if (c.hasClip && !Intersect(c.clip, *region, clip)) continue;
            wantClip = true;
        } else if (c.hasClip) {
            clip = c.clip;
            wantClip = true;
        }
        if (target.pixels &&
            ReplaySoft(c, target, wantClip ? clip : SDL_Rect{0, 0, target.w, target.h}, renderer, queued))
            continue;
        queued = true;
        if (wantClip != clipped || (wantClip && !SameRect(clip, current))) {
            SDL_RenderSetClipRect(renderer, wantClip ? &clip : nullptr);
            clipped = wantClip;
            current = clip;
        }
        switch (c.kind) {
            case DrawCommand::Kind::Copy:
                SDL_SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
                SDL_SetTextureAlphaMod(c.texture, c.color.a);
                SDL_SetTextureBlendMode(c.texture, c.blend);
                if (c.angle == 0 && c.flip == 0)
                    SDL_RenderCopyF(renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst);
                else
                    SDL_RenderCopyExF(renderer, c.texture, c.hasSrc ? &c.src : nullptr, &c.dst, c.angle,
                                      nullptr, static_cast<SDL_RendererFlip>(c.flip));
                break;
            case DrawCommand::Kind::Fill:
                SDL_SetRenderDrawBlendMode(renderer, c.blend);
                SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
                SDL_RenderFillRectF(renderer, &c.dst);
                break;
            case DrawCommand::Kind::Geometry:
                if (c.texture) {
                    // Geometry takes the vertex colour; the texture's own mod must not tint twice.
                    SDL_SetTextureColorMod(c.texture, 255, 255, 255);
                    SDL_SetTextureAlphaMod(c.texture, 255);
                    SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
                }
                SDL_RenderGeometry(
                    renderer, c.texture, &vertices_[c.vertexBegin], static_cast<int>(c.vertexCount),
                    c.indexCount ? &indices_[c.indexBegin] : nullptr, static_cast<int>(c.indexCount));
                break;
        }
    }
    if (clipped) SDL_RenderSetClipRect(renderer, nullptr);
}

}  // namespace tl
