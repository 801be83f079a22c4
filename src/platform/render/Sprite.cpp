/*
 * Turns image files into SDL surfaces and those into textures cached by sprite and size. A Sprite
 * holds either decoded pixels or SVG source; Rasterize hands out a surface that the caller owns.
 * The TextureCache getters first land finished worker art, then look the key up, and only then
 * rasterise, upload and store through Make. New sizes may be put off by Defer while a near size or
 * a draw by parts stands in. The keep calls rasterise expected art on worker threads, but upload
 * stays with the thread that calls the cache. Sweep drops textures by idle frames, counted against
 * the same frame_ that the getters stamp.
 */
#include "platform/render/Sprite.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/SvgSize.h"

namespace tl {

namespace {
// Starts at 1 because Land takes 0 to mean no particular sprite.
uint64_t g_nextSpriteId = 1;
std::map<std::string, std::shared_ptr<Sprite>>& Loaded() {
    static std::map<std::string, std::shared_ptr<Sprite>> loaded;
    return loaded;
}
// A path that failed once is neither read nor logged again until UnloadAll empties this set.
std::set<std::string>& Failed() {
    static std::set<std::string> failed;
    return failed;
}
// Ignores case. The length test must come first, since the pointer would otherwise start before
// the string.
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = SDL_strlen(suffix);
    return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}
// Takes ownership of s: the result is either s itself or a converted copy with s freed, and null
// when the conversion fails.
SDL_Surface* ToRGBA(SDL_Surface* s) {
    if (!s) return nullptr;
    if (s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return c;
}
}  // namespace

Sprite::Sprite() : id_(g_nextSpriteId++) {}

Sprite::~Sprite() {
    if (bitmap_) SDL_FreeSurface(bitmap_);
    // The future is valid only if Prepare ran and Rasterize has not taken the result. get() waits
    // for the worker, so destruction can block for the length of one raster.
    if (prepared_.valid())
        if (SDL_Surface* s = prepared_.get()) SDL_FreeSurface(s);
}

void Sprite::SetBorder(SpriteBorder b) {
    border_ = b;
}

// Returns the same shared sprite for the same path string, and null for a path that cannot be read
// or decoded. The cache holds a strong reference, so a loaded sprite lives at least until
// UnloadAll.
std::shared_ptr<Sprite> Sprite::Load(const std::string& path) {
    auto& loaded = Loaded();
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    if (Failed().count(path)) return nullptr;

    std::ifstream in(Resources::PathOf(path), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string data = bytes.str();
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->name_ = path;
    SDL_Surface* probe = nullptr;
    if (!in || data.empty()) {
        Debug::LogError("Sprite: cannot read {0}", path);
    } else if (EndsWith(path, ".svg")) {
        // Loading needs only the size: the art is rasterised when first drawn. A size the
        // root element does not settle is learnt by decoding, as before.
        if (std::optional<Vector2> size = SvgDeclaredSize(data)) {
            sprite->size_ = *size;
            sprite->svg_ = std::move(data);
            loaded[path] = sprite;
            return sprite;
        }
        // The stream reads straight from data without copying it, so data may be moved into svg_
        // only once decoding is over.
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        probe = IMG_LoadSVG_RW(rw);  // the SVG loaders leave the stream open
        SDL_RWclose(rw);
        if (probe) sprite->svg_ = std::move(data);
    } else {
        // The last argument makes the loader close the stream itself. From here bitmap_ and probe
        // are one surface, which the sprite owns.
        probe = ToRGBA(IMG_Load_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1));
        sprite->bitmap_ = probe;
    }
    if (!probe) {
        // Empty data was already reported above as unreadable, so it is not reported twice.
        if (!data.empty()) Debug::LogError("Sprite: cannot decode {0}: {1}", path, IMG_GetError());
        Failed().insert(path);
        return nullptr;
    }
    sprite->size_ = {static_cast<float>(probe->w), static_cast<float>(probe->h)};
    // For vector art the probe served only to learn the size. For a bitmap it is bitmap_ and must
    // stay.
    if (sprite->isVector()) SDL_FreeSurface(probe);
    loaded[path] = sprite;
    return sprite;
}

// Copies the pixels, so the caller still owns surface. The sprite is not entered in the path
// cache: it lives as long as its holders do.
std::shared_ptr<Sprite> Sprite::FromSurface(SDL_Surface* surface, std::string name) {
    if (!surface) return nullptr;
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!copy) {
        Debug::LogError("Sprite: cannot copy {0}: {1}", name, SDL_GetError());
        return nullptr;
    }
    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->name_ = std::move(name);
    sprite->bitmap_ = copy;
    sprite->size_ = {static_cast<float>(copy->w), static_cast<float>(copy->h)};
    return sprite;
}

// Sprites still held elsewhere stay valid. A later Load of the same path reads the file again and
// gives a new sprite with a new id, so it shares no cached textures with the old one.
void Sprite::UnloadAll() {
    Loaded().clear();
    Failed().clear();
}

namespace {
SDL_Surface* RasterizeSvg(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    return ToRGBA(s);
}
}  // namespace

// Starts rasterising vector art at w x h ahead of its first use. One result is held at a time:
// until Rasterize collects it, further calls do nothing, even for another size.
void Sprite::Prepare(int w, int h) {
    if (!isVector() || w <= 0 || h <= 0 || prepared_.valid()) return;
    // The worker has its own copy of the source and logs nothing: a failure is met again,
    // and told, by the Rasterize that would have taken it.
    prepared_ = std::async(std::launch::async, [svg = svg_, w, h] {
        SDL_Surface* s = RasterizeSvg(svg, w, h);
        SDL_TLSCleanup();  // SDL keeps per-thread data (its error text) it frees only on its own threads
        return s;
    });
}

// Rounds each side by itself and keeps it at 1 or more: 24 x 10 at scale 1.5 gives 36 x 15, and at
// 0.04 gives 1 x 1 (0.96 and 0.4 before rounding).
Vector2 Sprite::RasterSize(float scale) const {
    return {static_cast<float>(std::max(1, static_cast<int>(std::lround(size_.x * scale)))),
            static_cast<float>(std::max(1, static_cast<int>(std::lround(size_.y * scale))))};
}

// The caller frees the result. Bitmaps ignore scale and come back as a copy at their own size.
SDL_Surface* Sprite::Rasterize(float scale) const {
    if (bitmap_) return SDL_DuplicateSurface(bitmap_);
    const Vector2 size = RasterSize(scale);
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    if (prepared_.valid()) {
        // Waits for the worker if it is still busy, and leaves the future invalid so that Prepare
        // can be used again. Art of another size is thrown away and made afresh below.
        SDL_Surface* ahead = prepared_.get();
        if (ahead && ahead->w == w && ahead->h == h) return ahead;
        if (ahead) SDL_FreeSurface(ahead);
    }
    SDL_Surface* s = RasterizeSvg(svg_, w, h);
    if (!s) Debug::LogError("Sprite: cannot rasterise {0}: {1}", name_, IMG_GetError());
    return s;
}

// Leaves out prepared_ and the log, which Rasterize uses, so a worker only reads the sprite's
// source and size.
SDL_Surface* Sprite::RasterizeOnWorker(float scale) const {
    if (bitmap_) return SDL_DuplicateSurface(bitmap_);
    const Vector2 size = RasterSize(scale);
    return RasterizeSvg(svg_, static_cast<int>(size.x), static_cast<int>(size.y));
}

// ---- Texture tags ----

namespace {
// Counts from 1, so that serial 0 is left for a null or untagged texture.
std::atomic<uint64_t> g_nextTextureSerial{1};

// Answers false for layouts it cannot read directly. That only costs the opaque format, whereas a
// wrong true would lose the alpha channel.
bool AllOpaque(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

// A copy of the surface stretched to exactly w x h (nearest texel), or the surface itself.
SDL_Surface* Stretched(SDL_Surface* s, int w, int h) {
    // Takes ownership of s, as ToRGBA does. Null comes back when s is null or the new surface
    // cannot be made.
    if (!s || (s->w == w && s->h == h)) return s;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (out) {
        // Without this the copy would blend onto the clear surface, darkening the colours of half
        // transparent texels instead of carrying them over.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_BlitScaled(s, nullptr, out, nullptr);
    }
    SDL_FreeSurface(s);
    return out;
}
}  // namespace

void TagTexture(SDL_Texture* texture, bool opaque) {
    if (!texture) return;
    // Serial and flag share the user data pointer: serial 5 on an opaque texture is stored as 5 *
    // 2 + 1 = 11, from which TextureSerial reads 11 >> 1 = 5 and IsOpaque the low bit.
    uint64_t serial = g_nextTextureSerial.fetch_add(1);
    SDL_SetTextureUserData(texture,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(serial << 1 | (opaque ? 1 : 0))));
}

// SDL lets only streaming textures be locked for direct access to their pixels. If the renderer
// cannot be queried, it counts as not software.
int TextureAccess(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    bool software = SDL_GetRendererInfo(renderer, &info) == 0 && SDL_strcmp(info.name, "software") == 0;
    return software ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC;
}

uint64_t TextureSerial(SDL_Texture* texture) {
    return texture ? reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture)) >> 1 : 0;
}

// ---- TextureCache ----

namespace {
// The layout with an alpha channel that matches a target's channel order, and the one
// without (opaque art copies straight into a target of the same format).
Uint32 AlphaFormatFor(Uint32 target) {
    switch (target) {
        case SDL_PIXELFORMAT_BGR888:
        case SDL_PIXELFORMAT_ABGR8888:
            return SDL_PIXELFORMAT_ABGR8888;
        default:
            return SDL_PIXELFORMAT_ARGB8888;
    }
}
Uint32 OpaqueFormatFor(Uint32 target) {
    switch (target) {
        case SDL_PIXELFORMAT_RGB888:
        case SDL_PIXELFORMAT_BGR888:
            return target;
        default:
            return AlphaFormatFor(target);
    }
}
}  // namespace

// The renderer is borrowed and must still exist when Clear runs, because destroying an SDL
// renderer frees its textures too.
TextureCache::TextureCache(SDL_Renderer* renderer, Uint32 targetFormat)
    : renderer_(renderer),
      alphaFormat_(AlphaFormatFor(targetFormat)),
      opaqueFormat_(OpaqueFormatFor(targetFormat)) {}

TextureCache::~TextureCache() {
    Clear();
}

// The sprite id must stay first: Kept finds a sprite's keys as one run in this order. The outer
// layout edges dx[0], dx[3], dy[0], dy[3], sx[0] and sy[0] are not compared, so layouts that
// differ only there share a texture.
bool TextureCache::Key::operator<(const Key& o) const {
    auto tie = [](const Key& k) {
        const SliceLayout& l = k.layout;
        return std::tie(k.sprite, k.kind, k.w, k.h, l.dx[1], l.dx[2], l.dy[1], l.dy[2], l.sx[1], l.sx[2],
                        l.sx[3], l.sy[1], l.sy[2], l.sy[3], l.scale, l.fillCenter);
    };
    return tie(*this) < tie(o);
}

void TextureCache::Clear() {
    // Waits for each worker still running, as its surface has no other owner.
    for (Pending& p : pending_)
        if (SDL_Surface* s = p.raster.get()) SDL_FreeSurface(s);
    pending_.clear();
    for (auto& [key, slot] : entries_)
        if (slot.entry.texture) SDL_DestroyTexture(slot.entry.texture);
    entries_.clear();
    asked_.clear();
    perSprite_.clear();
    // These point at slots of entries_, so they must go together with it.
    largest_.clear();
    lastMade_.clear();
    if (white_) SDL_DestroyTexture(white_);
    white_ = nullptr;
}

// Rounds a side up to a coarse step so that nearby sizes share a texture. For 100 the step is 1 <<
// (6 - 3) = 8, giving 104; 17 gives 18. Sizes up to 16 stay exact, and 4096 is the ceiling.
int TextureCache::Bucket(float pixels) {
    int n = static_cast<int>(std::ceil(std::min(pixels, 4096.0f)));
    if (n <= 16) return std::max(n, 1);
    // Eight steps per octave: at most 12.5 % more pixels than asked for.
    int step = 1 << (static_cast<int>(std::floor(std::log2(static_cast<float>(n)))) - 3);
    return (n + step - 1) / step * step;
}

// Takes the larger of the two scales so the texture covers both sides: 100 x 50 art drawn at 150 x
// 100 needs 1.5 and 2, so it is made at 2 or a little above. Bitmaps have one texture for every
// size.
const TextureCache::Entry* TextureCache::Get(const Sprite& sprite, float pixelW, float pixelH) {
    Vector2 native = sprite.size();
    if (!sprite.isVector() || native.x <= 0 || native.y <= 0) return GetScaled(sprite, 1);
    float scale = std::max(std::fabs(pixelW) / native.x, std::fabs(pixelH) / native.y);
    return GetScaled(sprite, scale);
}

// Prefers the largest plain texture the sprite has: one of 80 x 80 serves draws up to 100 x 100,
// and beyond that Get picks a bucket.
const TextureCache::Entry* TextureCache::GetNear(const Sprite& sprite, float pixelW, float pixelH) {
    // Must come before the lookup, so that art from a worker is found instead of being made a
    // second time. It may wait for that worker.
    if (!pending_.empty()) Land(sprite.id());
    // Scaled down from any size, or up from at least four fifths of it: a passing size then
    // rasterises nothing.
    if (auto it = largest_.find(sprite.id()); it != largest_.end() && it->second->entry.texture &&
                                              it->second->entry.w >= 0.8f * pixelW &&
                                              it->second->entry.h >= 0.8f * pixelH) {
        it->second->lastUsed = frame_;
        return &it->second->entry;
    }
    return Get(sprite, pixelW, pixelH);
}

bool TextureCache::IsOpaque(SDL_Texture* texture) {
    return texture && (reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(texture)) & 1) != 0;
}

// Leaves rgba with the caller. Fully opaque art gets the format without alpha where the target has
// one, and the tag records that for IsOpaque.
SDL_Texture* TextureCache::Upload(SDL_Surface* rgba) {
    if (!rgba) return nullptr;
    bool opaque = AllOpaque(rgba);
    Uint32 format = opaque ? opaqueFormat_ : alphaFormat_;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(rgba, format, 0);
    if (!converted) return nullptr;
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, format, TextureAccess(renderer_), converted->w, converted->h);
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, converted->pixels, converted->pitch);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        TagTexture(texture, opaque);
    }
    SDL_FreeSurface(converted);
    return texture;
}

// True while a new size should wait. It has to be asked for in consecutive frames, so sizes passed
// through in an animation are never rasterised.
bool TextureCache::Defer(const Key& key) {
    // With no entry yet there is nothing to show in the meantime, so the first size is made at
    // once.
    if (!perSprite_.count(key.sprite)) return false;
    auto [it, fresh] = asked_.try_emplace(key, Asked{frame_, frame_});
    // Several draws in one frame count as one request.
    if (fresh || it->second.last == frame_) return true;
    if (it->second.last + 1 != frame_) {
        it->second = {frame_, frame_};  // asked for again after a gap: wait again
        return true;
    }
    it->second.last = frame_;
    // A sprite made at another size a moment ago is still changing size (a slow animation):
    // its new size waits longer, so the animation is not rasterised step by step.
    auto made = lastMade_.find(key.sprite);
    const bool settling =
        (made != lastMade_.end() && frame_ - made->second < kSettleFrames) || Kept(key.sprite);
    // Counts both ends: first asked for in frame 10, frame 12 is the third frame in a row (12 - 10
    // + 1).
    if (frame_ - it->second.first + 1 < (settling ? kSettleFrames : kHoldFrames)) return true;
    asked_.erase(it);
    return false;
}

// Tells two cases apart: nullopt means never made, while a null entry means it was tried and
// failed. Callers return the latter as it is, so a failing raster is not repeated every frame.
std::optional<const TextureCache::Entry*> TextureCache::Held(const Key& key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    it->second.lastUsed = frame_;
    return it->second.entry.texture ? &it->second.entry : nullptr;
}

// Takes ownership of s; a null s is stored as an empty slot for Held to find. The key must not be
// in entries_ yet: emplace would drop the new slot and its texture would never be destroyed.
const TextureCache::Entry* TextureCache::Make(const Key& key, const Sprite& sprite, SDL_Surface* s,
                                              bool ahead) {
    Slot slot;
    slot.owner = sprite.weak_from_this();
    if (s) {
        slot.entry.texture = Upload(s);
        slot.entry.w = s->w;
        slot.entry.h = s->h;
        Vector2 native = sprite.size();
        slot.entry.scale = native.x > 0 ? s->w / native.x : 1;
        if (!slot.entry.texture)
            Debug::LogError("TextureCache: cannot upload {0}: {1}", sprite.name(), SDL_GetError());
        SDL_FreeSurface(s);
    }
    ++uploads_;
    ++perSprite_[key.sprite];
    // Art made ahead is no sign of a size change, so it must not lengthen the wait in Defer.
    if (!ahead) lastMade_[key.sprite] = frame_;
    auto it = entries_.emplace(key, std::move(slot)).first;
    it->second.lastUsed = frame_;
    // Sliced composites are left out, since GetNear would otherwise draw a whole panel in place of
    // the plain art.
    if (key.kind != kSliced && it->second.entry.texture) {
        Slot*& big = largest_[key.sprite];
        if (!big || int64_t(big->entry.w) * big->entry.h < int64_t(it->second.entry.w) * it->second.entry.h)
            big = &it->second;
    }
    return it->second.entry.texture ? &it->second.entry : nullptr;
}

// Native 100 x 50 at scale 1.5 asks for 150, which Bucket makes 160, so the art is rasterised at
// 1.6 as 160 x 80. Bitmaps use bucket 0 and their own size.
const TextureCache::Entry* TextureCache::GetScaled(const Sprite& sprite, float scale) {
    if (!pending_.empty()) Land(sprite.id());
    Vector2 native = sprite.size();
    float longer = std::max(native.x, native.y);
    int bucket = 0;
    if (sprite.isVector() && longer > 0) bucket = Bucket(longer * std::max(scale, 1e-3f));
    Key key{sprite.id(), kBucket, bucket, 0, {}};
    if (auto held = Held(key)) return *held;
    return Make(key, sprite, sprite.Rasterize(bucket > 0 ? bucket / longer : 1.0f));
}

// Gives a texture of exactly w x h, or a near one while that size waits or when a side exceeds
// 4096.
const TextureCache::Entry* TextureCache::GetExact(const Sprite& sprite, int w, int h) {
    if (!pending_.empty()) Land(sprite.id());
    Vector2 native = sprite.size();
    if (w <= 0 || h <= 0 || native.x <= 0 || native.y <= 0) return Get(sprite, float(w), float(h));
    // A bitmap drawn at its own size is its bucket texture.
    if (!sprite.isVector() && w == static_cast<int>(native.x) && h == static_cast<int>(native.y))
        return GetScaled(sprite, 1);
    Key key{sprite.id(), kExact, w, h, {}};
    if (auto held = Held(key)) return *held;
    // The size test goes first so that Defer keeps no record of sizes that will not be made. For
    // the same reason deferred_ is raised only for sizes that can still arrive.
    if (w > 4096 || h > 4096 || Defer(key)) {
        deferred_ = deferred_ || (w <= 4096 && h <= 4096);
        return GetNear(sprite, float(w), float(h));
    }
    // The larger scale covers both sides before the stretch: 100 x 50 art for 200 x 120 is
    // rasterised at 2.4 as 240 x 120, then narrowed to 200.
    float scale = std::max(w / native.x, h / native.y);
    return Make(key, sprite, Stretched(sprite.Rasterize(scale), w, h));
}

// Composes the nine cells of a panel into one texture. Null means there is no composite to draw:
// the panel is too large or empty, still waiting, or could not be made.
const TextureCache::Entry* TextureCache::GetSliced(const Sprite& sprite, int w, int h,
                                                   const SliceLayout& layout) {
    if (!pending_.empty()) Land(sprite.id());
    // Very large panels are drawn by parts: a composite would hold megabytes for one image.
    if (w <= 0 || h <= 0 || static_cast<int64_t>(w) * h > 1024 * 1024) return nullptr;
    Key key{sprite.id(), kSliced, w, h, layout};
    if (auto held = Held(key)) return *held;
    if (Defer(key)) {
        deferred_ = true;
        return nullptr;
    }
    Vector2 native = sprite.size();
    float longer = std::max(native.x, native.y);
    float rasterScale = 1;
    if (sprite.isVector() && longer > 0)
        rasterScale = Bucket(longer * std::max(layout.scale, 1e-3f)) / longer;
    // layout.sx and layout.sy are texel positions in this raster, so whoever fills the layout must
    // work from the same bucketed scale.
    SDL_Surface* art = sprite.Rasterize(rasterScale);
    SDL_Surface* out = art ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32) : nullptr;
    if (out) {
        SDL_SetSurfaceBlendMode(art, SDL_BLENDMODE_NONE);
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                // The new surface starts fully transparent, so a skipped centre stays see-through.
                if (i == 1 && j == 1 && !layout.fillCenter) continue;
                // Four edges bound three cells: with sx of 0, 10, 30, 40 the middle column starts
                // at 10 and is 20 wide.
                SDL_Rect s{layout.sx[i], layout.sy[j], layout.sx[i + 1] - layout.sx[i],
                           layout.sy[j + 1] - layout.sy[j]};
                SDL_Rect d{layout.dx[i], layout.dy[j], layout.dx[i + 1] - layout.dx[i],
                           layout.dy[j + 1] - layout.dy[j]};
                if (s.w <= 0 || s.h <= 0 || d.w <= 0 || d.h <= 0) continue;
                SDL_BlitScaled(art, &s, out, &d);
            }
    }
    if (art) SDL_FreeSurface(art);
    const Entry* e = Make(key, sprite, out);
    // Make derived the scale from the panel's width, which says nothing about the art, so the
    // art's own raster scale replaces it.
    if (e) entries_.find(key)->second.entry.scale = rasterScale;
    return e;
}

// ---- Art made ahead ----

void TextureCache::BeginKeep(const void* keeper) {
    // Opens a round for one keeper: the Keep calls that follow count for it until EndKeep. The
    // pointer is only an identity and is never dereferenced.
    keeper_ = keeper;
    round_.clear();
}

void TextureCache::KeepExact(const Sprite& sprite, int w, int h) {
    Vector2 native = sprite.size();
    if (!sprite.isVector() || w <= 0 || h <= 0 || w > 4096 || h > 4096 || native.x <= 0 || native.y <= 0)
        return;
    // As GetExact makes it: at the scale of the larger side, then stretched to the size.
    Keep({sprite.id(), kExact, w, h, {}}, sprite, std::max(w / native.x, h / native.y), w, h);
}

void TextureCache::KeepNear(const Sprite& sprite, float pixelW, float pixelH) {
    Vector2 native = sprite.size();
    float longer = std::max(native.x, native.y);
    if (!sprite.isVector() || longer <= 0) return;
    // As Get and GetScaled make it: the bucket of the larger scale.
    float scale = std::max(std::fabs(pixelW) / native.x, std::fabs(pixelH) / native.y);
    // Has to match the sum in GetScaled exactly; another bucket would give another key, and the
    // draw would not find the prepared art.
    int bucket = Bucket(longer * std::max(scale, 1e-3f));
    Keep({sprite.id(), kBucket, bucket, 0, {}}, sprite, bucket / longer, 0, 0);
}

// Does nothing outside a round. A key repeated within the round is dropped, so each keeper adds at
// most one to its count, which EndKeep and Unkeep later take off once.
void TextureCache::Keep(const Key& key, const Sprite& sprite, float rasterScale, int w, int h) {
    if (!keeper_ || std::find_if(round_.begin(), round_.end(),
                                 [&](const Key& k) { return !(k < key) && !(key < k); }) != round_.end())
        return;
    round_.push_back(key);
    // Counted even when the texture already exists, because the count is what saves it from Sweep
    // when idle.
    ++keeps_[key];
    const bool waiting = std::any_of(pending_.begin(), pending_.end(),
                                     [&](const Pending& p) { return !(p.key < key) && !(key < p.key); });
    if (entries_.count(key) || waiting) return;
    // The worker shares ownership, so the sprite cannot be destroyed while it is being rasterised.
    std::shared_ptr<const Sprite> owner = sprite.shared_from_this();
    pending_.push_back({key, owner, std::async(std::launch::async, [owner, rasterScale, w, h] {
                            SDL_Surface* s = owner->RasterizeOnWorker(rasterScale);
                            if (w > 0) s = Stretched(s, w, h);
                            SDL_TLSCleanup();  // SDL's per-thread data, freed only on its own threads
                            return s;
                        })});
}

// The new round was counted before the old one is released here. A key in both goes from 1 to 2
// and back to 1, so it never loses its protection in between.
void TextureCache::EndKeep() {
    if (!keeper_) return;
    std::vector<Key>& before = keptBy_[keeper_];
    for (const Key& k : before)
        if (auto it = keeps_.find(k); it != keeps_.end() && --it->second <= 0) keeps_.erase(it);
    before = std::move(round_);
    round_.clear();
    keeper_ = nullptr;
}

// Without this call a keeper that goes away would hold its textures against idling out. They are
// not destroyed here, only left to Sweep.
void TextureCache::Unkeep(const void* keeper) {
    auto it = keptBy_.find(keeper);
    if (it == keptBy_.end()) return;
    for (const Key& k : it->second)
        if (auto kept = keeps_.find(k); kept != keeps_.end() && --kept->second <= 0) keeps_.erase(kept);
    keptBy_.erase(it);
}

// Looks up the lowest possible key of the sprite, which needs kBucket to sort before the other
// kinds; the next key found belongs to the sprite or it has none.
bool TextureCache::Kept(uint64_t sprite) const {
    auto it = keeps_.lower_bound(Key{sprite, kBucket, INT_MIN, INT_MIN, {}});
    return it != keeps_.end() && it->first.sprite == sprite;
}

// With 0, takes in whatever workers have finished, without waiting. With a sprite's id, takes in
// all of that sprite's art and waits for what is unfinished.
void TextureCache::Land(uint64_t sprite) {
    for (size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        const bool mine = sprite == 0
                              ? p.raster.wait_for(std::chrono::seconds(0)) == std::future_status::ready
                              : p.key.sprite == sprite;
        if (!mine) {
            ++i;
            continue;
        }
        SDL_Surface* s = p.raster.get();
        // Key and owner are taken out first, as the erase below ends the element p refers to. The
        // index then stays put, because the next element moves into its place.
        Key key = p.key;
        std::shared_ptr<const Sprite> owner = std::move(p.sprite);
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        if (entries_.count(key)) {
            if (s) SDL_FreeSurface(s);  // made meanwhile by a draw
            continue;
        }
        if (!s) Debug::LogError("Sprite: cannot rasterise {0}: {1}", owner->name(), "worker raster failed");
        Make(key, *owner, s, true);
    }
}

// Made on first use and kept outside entries_, so Sweep does not touch it; after Clear the next
// call makes it again.
SDL_Texture* TextureCache::White() {
    if (white_) return white_;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    white_ = Upload(s);
    SDL_FreeSurface(s);
    return white_;
}

void TextureCache::Sweep(int maxIdleFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        // A keep protects against idleness but not against the sprite's end. With a limit of 60, a
        // texture last used in frame 100 survives frame 160 and goes in 161.
        bool dead =
            it->second.owner.expired() ||
            (frame_ - it->second.lastUsed > static_cast<uint64_t>(maxIdleFrames) && !keeps_.count(it->first));
        if (dead) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            // Once the last entry is gone, Defer treats the sprite as new and lets its next size
            // through at once.
            if (--perSprite_[it->first.sprite] <= 0) {
                perSprite_.erase(it->first.sprite);
                lastMade_.erase(it->first.sprite);
            }
            // Must happen before the slot is erased, or GetNear would follow a dangling pointer. A
            // smaller survivor is not promoted; the next plain texture made takes the place.
            if (auto big = largest_.find(it->first.sprite);
                big != largest_.end() && big->second == &it->second)
                largest_.erase(big);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    // Forgets sizes no longer asked for: a last request in frame 10 is still there in 12 and
    // dropped in 13, when Defer would start its wait over anyway.
    for (auto it = asked_.begin(); it != asked_.end();)
        it = it->second.last + 2 < frame_ ? asked_.erase(it) : std::next(it);
}

}  // namespace tl
