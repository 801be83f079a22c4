#include "platform/render/SoftBlit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tl {

namespace {

struct Mod {
    int r, g, b, a;
    bool any;  // some channel below 255
    bool blend;
};

// x / 255 rounded, for x up to 255 * 255.
inline int Div255(int x) {
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// One pixel; the same arithmetic as the vector loop below, so a pixel comes out the same
// whichever of the two draws it.
inline void Put(Uint32& d, Uint32 s, bool srcAlpha, bool dstAlpha, const Mod& m) {
    int a = srcAlpha ? static_cast<int>(s >> 24) : 255;
    int r = static_cast<int>((s >> 16) & 255), g = static_cast<int>((s >> 8) & 255),
        b = static_cast<int>(s & 255);
    if (m.any) {
        r = Div255(r * m.r);
        g = Div255(g * m.g);
        b = Div255(b * m.b);
        a = Div255(a * m.a);
    }
    if (m.blend) {
        const int keep = 255 - a;
        const int da = dstAlpha ? static_cast<int>(d >> 24) : 255;
        r = Div255(r * a + static_cast<int>((d >> 16) & 255) * keep);
        g = Div255(g * a + static_cast<int>((d >> 8) & 255) * keep);
        b = Div255(b * a + static_cast<int>(d & 255) * keep);
        a = Div255(255 * a + da * keep);
    }
    d = (static_cast<Uint32>(a) << 24) | (static_cast<Uint32>(r) << 16) | (static_cast<Uint32>(g) << 8) |
        static_cast<Uint32>(b);
}

#if defined(__SSE2__)
inline __m128i Div255(__m128i x) {
    x = _mm_add_epi16(x, _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
#endif

// n pixels of s onto d.
void Span(Uint32* d, const Uint32* s, int n, bool srcAlpha, bool dstAlpha, const Mod& m) {
    int i = 0;
#if defined(__SSE2__)
    // Two pixels to a register, a channel in each 16-bit lane (blue, green, red, alpha); four
    // pixels a step.
    const __m128i zero = _mm_setzero_si128();
    const __m128i mod = _mm_set_epi16(
        static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g), static_cast<short>(m.b),
        static_cast<short>(m.a), static_cast<short>(m.r), static_cast<short>(m.g), static_cast<short>(m.b));
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i opaque = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto two = [&](__m128i s16, __m128i d16) {
        if (!srcAlpha) s16 = _mm_or_si128(_mm_and_si128(s16, colour), opaque);
        if (m.any) s16 = Div255(_mm_mullo_epi16(s16, mod));
        if (m.blend) {
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)),
                                                  _MM_SHUFFLE(3, 3, 3, 3));
            if (!dstAlpha) d16 = _mm_or_si128(_mm_and_si128(d16, colour), opaque);
            const __m128i sc = _mm_or_si128(_mm_and_si128(s16, colour), opaque);
            s16 = Div255(_mm_add_epi16(_mm_mullo_epi16(sc, a), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a))));
        }
        return s16;
    };
    // Texels with no alpha blend to the target as it is (the arithmetic gives it back
    // exactly), so groups of them are skipped: most of a particle's square is clear.
    const bool skipClear = srcAlpha && m.blend;
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (skipClear && _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(sv, alphaMask), zero)) == 0xFFFF)
            continue;
        const __m128i dv = m.blend ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)) : zero;
        const __m128i lo = two(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = two(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(lo, hi));
    }
    for (; i + 2 <= n; i += 2) {
        if (skipClear && ((s[i] | s[i + 1]) >> 24) == 0) continue;
        const __m128i s16 = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + i)), zero);
        const __m128i d16 =
            m.blend ? _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(d + i)), zero)
                    : zero;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(two(s16, d16), zero));
    }
#endif
    for (; i < n; ++i)
        Put(d[i], s[i], srcAlpha, dstAlpha, m);
}

// Narrows r to its overlap with by; false when they do not overlap.
bool Clip(SDL_Rect& r, const SDL_Rect& by) {
    SDL_Rect both;
    if (!SDL_IntersectRect(&r, &by, &both)) return false;
    r = both;
    return true;
}

// Whole pixels of a float rectangle, edges rounded one by one as the draw context places quads.
SDL_Rect Pixels(const SDL_FRect& f) {
    int x0 = static_cast<int>(std::lround(f.x)), y0 = static_cast<int>(std::lround(f.y));
    int x1 = static_cast<int>(std::lround(f.x + f.w)), y1 = static_cast<int>(std::lround(f.y + f.h));
    return {x0, y0, x1 - x0, y1 - y0};
}

constexpr int kChunk = 256;

// The texels of a turned copy under n pixels of a row, from texel position (u, v) in 16.16
// steps of (du, dv), every one inside the w x h rectangle at texels (flipped as asked).
template <bool FlipX, bool FlipY>
void GatherTurned(Uint32* out, int n, int64_t u, int64_t v, int64_t du, int64_t dv, const Uint32* texels,
                  int pitch, int w, int h, Uint32 opaque) {
    for (int k = 0; k < n; ++k, u += du, v += dv) {
        int sx = static_cast<int>(u >> 16), sy = static_cast<int>(v >> 16);
        if constexpr (FlipX) sx = w - 1 - sx;
        if constexpr (FlipY) sy = h - 1 - sy;
        out[k] = texels[static_cast<ptrdiff_t>(sy) * pitch + sx] | opaque;
    }
}
using Gather = void (*)(Uint32*, int, int64_t, int64_t, int64_t, int64_t, const Uint32*, int, int, int,
                        Uint32);

// Floor and ceiling of a / b for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// Steps first..last (inclusive; empty when first > last) of a row of n.
struct Steps {
    int64_t first, last;
    Steps And(Steps o) const { return {std::max(first, o.first), std::min(last, o.last)}; }
};

// The steps k of 0..n-1 at which f + k * df lies in [0, limit).
Steps Within(int64_t f, int64_t df, int64_t limit, int n) {
    Steps all{0, n - 1};
    if (df == 0) return f >= 0 && f < limit ? all : Steps{0, -1};
    if (df > 0) return all.And({CeilDiv(-f, df), FloorDiv(limit - 1 - f, df)});
    return all.And({CeilDiv(f - (limit - 1), -df), FloorDiv(f, -df)});
}

}  // namespace

bool SoftBlitFormat(Uint32 format) {
    return format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
}

void SoftCopy(const PixelView& src, const SDL_Rect& srcRect, PixelView& dst, const SDL_FRect& dstRect,
              double angle, int flip, SDL_Color mod, SDL_BlendMode blend, const SDL_Rect& clip) {
    if (srcRect.w <= 0 || srcRect.h <= 0 || !(dstRect.w > 0) || !(dstRect.h > 0)) return;
    // Far off or not a number (a degenerate transform): nothing to draw, and no conversion to
    // whole pixels that could overflow.
    constexpr float kFar = 1 << 24;
    if (!(std::fabs(dstRect.x) < kFar && std::fabs(dstRect.y) < kFar && dstRect.w < kFar && dstRect.h < kFar))
        return;
    const Mod m{mod.r,
                mod.g,
                mod.b,
                mod.a,
                mod.r != 255 || mod.g != 255 || mod.b != 255 || mod.a != 255,
                blend != SDL_BLENDMODE_NONE};
    SDL_Rect area{0, 0, dst.w, dst.h};
    if (!Clip(area, clip)) return;
    const bool flipX = (flip & SDL_FLIP_HORIZONTAL) != 0, flipY = (flip & SDL_FLIP_VERTICAL) != 0;
    Uint32 gathered[kChunk];

    if (angle == 0) {
        const SDL_Rect whole = Pixels(dstRect);
        SDL_Rect box = whole;
        if (box.w <= 0 || box.h <= 0 || !Clip(box, area)) return;
        // Texel steps in 16.16 fixed point, sampling at each pixel's centre.
        const int64_t stepX = (static_cast<int64_t>(srcRect.w) << 16) / whole.w;
        const int64_t stepY = (static_cast<int64_t>(srcRect.h) << 16) / whole.h;
        const int first = box.x - whole.x;
        // Every row takes the same columns: worked out once.
        static thread_local std::vector<int> columns;
        if (flipX || stepX != 65536) {
            columns.resize(static_cast<size_t>(box.w));
            const int64_t step = flipX ? -stepX : stepX;
            int64_t pos = (flipX ? (whole.w - 1 - first) : first) * stepX + stepX / 2;
            for (int k = 0; k < box.w; ++k, pos += step)
                columns[static_cast<size_t>(k)] = std::min(static_cast<int>(pos >> 16), srcRect.w - 1);
        }
        for (int y = box.y; y < box.y + box.h; ++y) {
            int row = y - whole.y;
            if (flipY) row = whole.h - 1 - row;
            const int sy =
                srcRect.y + std::min(static_cast<int>((row * stepY + stepY / 2) >> 16), srcRect.h - 1);
            const Uint32* s = src.pixels + static_cast<ptrdiff_t>(sy) * src.pitch + srcRect.x;
            Uint32* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch;
            if (!flipX && stepX == 65536) {
                Span(d + box.x, s + first, box.w, src.alpha, dst.alpha, m);
                continue;
            }
            for (int x = 0; x < box.w; x += kChunk) {
                const int n = std::min(kChunk, box.w - x);
                const int* col = columns.data() + x;
                for (int k = 0; k < n; ++k)
                    gathered[k] = s[col[k]];
                Span(d + box.x + x, gathered, n, src.alpha, dst.alpha, m);
            }
        }
        return;
    }

    // Turned about the rectangle's centre: each target pixel's centre mapped back into it.
    const double rad = angle * M_PI / 180.0;
    const float cs = static_cast<float>(std::cos(rad)), sn = static_cast<float>(std::sin(rad));
    const float w = dstRect.w, h = dstRect.h;
    const float cx = dstRect.x + w / 2, cy = dstRect.y + h / 2;
    const float hw = (w * std::fabs(cs) + h * std::fabs(sn)) / 2,
                hh = (w * std::fabs(sn) + h * std::fabs(cs)) / 2;
    SDL_Rect box{static_cast<int>(std::floor(cx - hw)), static_cast<int>(std::floor(cy - hh)), 0, 0};
    box.w = static_cast<int>(std::ceil(cx + hw)) - box.x;
    box.h = static_cast<int>(std::ceil(cy + hh)) - box.y;
    const int fullX = box.x;
    if (!Clip(box, area)) return;
    // Texel coordinates in 16.16 fixed point, stepped along each row from the turned
    // rectangle's own left edge: a pixel samples the same texel however the copy is clipped.
    const float kx = srcRect.w / w, ky = srcRect.h / h;
    const int64_t du = static_cast<int64_t>(std::lround(cs * kx * 65536.0f));
    const int64_t dv = static_cast<int64_t>(std::lround(-sn * ky * 65536.0f));
    const int64_t limitU = static_cast<int64_t>(srcRect.w) << 16, limitV = static_cast<int64_t>(srcRect.h)
                                                                           << 16;
    const Uint32 opaque = src.alpha ? 0 : 0xFF000000u;
    const Uint32* texels = src.pixels + static_cast<ptrdiff_t>(srcRect.y) * src.pitch + srcRect.x;
    const Gather gather = flipX ? (flipY ? GatherTurned<true, true> : GatherTurned<true, false>)
                                : (flipY ? GatherTurned<false, true> : GatherTurned<false, false>);
    for (int y = box.y; y < box.y + box.h; ++y) {
        const float py = y + 0.5f - cy;
        const float px = fullX + 0.5f - cx;
        int64_t u = static_cast<int64_t>(std::floor((px * cs + py * sn + w / 2) * kx * 65536.0f));
        int64_t v = static_cast<int64_t>(std::floor((-px * sn + py * cs + h / 2) * ky * 65536.0f));
        u += (box.x - fullX) * du;
        v += (box.x - fullX) * dv;
        // The pixels of this row inside the turned rectangle, worked out whole instead of
        // tested one by one: the same pixels, as the same sums decide.
        Steps inside = Within(u, du, limitU, box.w).And(Within(v, dv, limitV, box.w));
        if (inside.first > inside.last) continue;
        u += inside.first * du;
        v += inside.first * dv;
        Uint32* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch + box.x;
        for (int64_t x = inside.first; x <= inside.last; x += kChunk) {
            const int n = static_cast<int>(std::min<int64_t>(kChunk, inside.last - x + 1));
            gather(gathered, n, u, v, du, dv, texels, src.pitch, srcRect.w, srcRect.h, opaque);
            u += n * du;
            v += n * dv;
            if (m.blend) {
                Span(d + x, gathered, n, true, dst.alpha, m);
            } else {
                for (int k = 0; k < n; ++k)
                    if (gathered[k]) Put(d[x + k], gathered[k], true, dst.alpha, m);
            }
        }
    }
}

namespace {

// One texel as SDL blends it.
inline Uint32 BlendLikeSdl(Uint32 d, Uint32 s) {
    const Uint32 a = s >> 24;
    if (a == 0) return d;
    if (a == 255) return s;
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const Uint32 sc = (s >> shift) & 255, dc = (d >> shift) & 255;
        const Uint32 ms = shift == 24 ? 255 : a;
        out |= (((sc * ms) >> 8) + ((dc * (255 - a)) >> 8)) << shift;
    }
    return out;
}

void BlendRow(Uint32* d, const Uint32* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i alphaLane = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
    const __m128i full = _mm_set1_epi16(255);
    auto half = [&](__m128i s16, __m128i d16) {
        const __m128i a =
            _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        const __m128i ms = _mm_or_si128(a, alphaLane);
        const __m128i md = _mm_xor_si128(a, full);
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(s16, ms), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(d16, md), 8));
    };
    for (; i + 4 <= n; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i a = _mm_and_si128(sv, alphaMask);
        const __m128i clear = _mm_cmpeq_epi32(a, zero);
        const int clearBits = _mm_movemask_epi8(clear);
        if (clearBits == 0xFFFF) continue;
        const __m128i solid = _mm_cmpeq_epi32(a, alphaMask);
        const int solidBits = _mm_movemask_epi8(solid);
        if (solidBits == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), sv);
            continue;
        }
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        const __m128i lo = half(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i hi = half(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        __m128i out = _mm_packus_epi16(lo, hi);
        // Clear texels keep the target and solid ones replace it, as SDL does.
        out = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(clear, solid), out),
                           _mm_or_si128(_mm_and_si128(clear, dv), _mm_and_si128(solid, sv)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), out);
    }
#endif
    for (; i < n; ++i)
        d[i] = BlendLikeSdl(d[i], s[i]);
}

}  // namespace

void SoftBlend(const PixelView& src, const SDL_Rect& srcRect, PixelView& dst, int x, int y,
               const SDL_Rect& clip) {
    if (srcRect.w <= 0 || srcRect.h <= 0) return;
    SDL_Rect area{0, 0, dst.w, dst.h};
    SDL_Rect box{x, y, srcRect.w, srcRect.h};
    if (!Clip(area, clip) || !Clip(box, area)) return;
    for (int row = box.y; row < box.y + box.h; ++row) {
        const Uint32* s =
            src.pixels + static_cast<ptrdiff_t>(srcRect.y + row - y) * src.pitch + srcRect.x + (box.x - x);
        BlendRow(dst.pixels + static_cast<ptrdiff_t>(row) * dst.pitch + box.x, s, box.w);
    }
}

void SoftFill(PixelView& dst, const SDL_FRect& rect, SDL_Color color, const SDL_Rect& clip) {
    constexpr float kFar = 1 << 24;
    if (!(std::fabs(rect.x) < kFar && std::fabs(rect.y) < kFar && rect.w < kFar && rect.h < kFar)) return;
    SDL_Rect box = Pixels(rect);
    SDL_Rect area{0, 0, dst.w, dst.h};
    if (box.w <= 0 || box.h <= 0 || !Clip(area, clip) || !Clip(box, area)) return;
    const Uint32 pixel = (static_cast<Uint32>(color.a) << 24) | (static_cast<Uint32>(color.r) << 16) |
                         (static_cast<Uint32>(color.g) << 8) | color.b;
    const Mod m{255, 255, 255, 255, false, true};
#if defined(__SSE2__)
    // Four pixels at a time: out = (colour * a + pixel * (255 - a)) / 255, per channel.
    const int a = color.a;
    const __m128i zero = _mm_setzero_si128();
    const __m128i painted = _mm_set_epi16(static_cast<short>(255 * a), static_cast<short>(color.r * a),
                                          static_cast<short>(color.g * a), static_cast<short>(color.b * a),
                                          static_cast<short>(255 * a), static_cast<short>(color.r * a),
                                          static_cast<short>(color.g * a), static_cast<short>(color.b * a));
    const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - a));
    const __m128i colour = _mm_set_epi16(0, -1, -1, -1, 0, -1, -1, -1);
    const __m128i opaque = _mm_set_epi16(255, 0, 0, 0, 255, 0, 0, 0);
#endif
    for (int y = box.y; y < box.y + box.h; ++y) {
        Uint32* d = dst.pixels + static_cast<ptrdiff_t>(y) * dst.pitch + box.x;
        int x = 0;
#if defined(__SSE2__)
        for (; x + 4 <= box.w; x += 4) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            __m128i lo = _mm_unpacklo_epi8(v, zero), hi = _mm_unpackhi_epi8(v, zero);
            if (!dst.alpha) {
                lo = _mm_or_si128(_mm_and_si128(lo, colour), opaque);
                hi = _mm_or_si128(_mm_and_si128(hi, colour), opaque);
            }
            lo = Div255(_mm_add_epi16(_mm_mullo_epi16(lo, keep), painted));
            hi = Div255(_mm_add_epi16(_mm_mullo_epi16(hi, keep), painted));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
        }
#endif
        for (; x < box.w; ++x)
            Put(d[x], pixel, true, dst.alpha, m);
    }
}

}  // namespace tl
