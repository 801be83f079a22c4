#include "platform/render/Sprite.h"

#include <SDL_image.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/SvgSize.h"

namespace tl {

namespace {
uint64_t g_nextSpriteId = 1;
std::map<std::string, std::shared_ptr<Sprite>>& Loaded() {
    static std::map<std::string, std::shared_ptr<Sprite>> loaded;
    return loaded;
}
std::set<std::string>& Failed() {
    static std::set<std::string> failed;
    return failed;
}
bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = SDL_strlen(suffix);
    return s.size() >= n && SDL_strcasecmp(s.c_str() + s.size() - n, suffix) == 0;
}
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
}

void Sprite::SetBorder(SpriteBorder b) {
    border_ = b;
}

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
        SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
        probe = IMG_LoadSVG_RW(rw);  // the SVG loaders leave the stream open
        SDL_RWclose(rw);
        if (probe) sprite->svg_ = std::move(data);
    } else {
        probe = ToRGBA(IMG_Load_RW(SDL_RWFromConstMem(data.data(), static_cast<int>(data.size())), 1));
        sprite->bitmap_ = probe;
    }
    if (!probe) {
        if (!data.empty()) Debug::LogError("Sprite: cannot decode {0}: {1}", path, IMG_GetError());
        Failed().insert(path);
        return nullptr;
    }
    sprite->size_ = {static_cast<float>(probe->w), static_cast<float>(probe->h)};
    if (sprite->isVector()) SDL_FreeSurface(probe);
    loaded[path] = sprite;
    return sprite;
}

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

void Sprite::UnloadAll() {
    Loaded().clear();
    Failed().clear();
}

SDL_Surface* Sprite::Rasterize(float scale) const {
    if (bitmap_) return SDL_DuplicateSurface(bitmap_);
    int w = std::max(1, static_cast<int>(std::lround(size_.x * scale)));
    int h = std::max(1, static_cast<int>(std::lround(size_.y * scale)));
    SDL_RWops* rw = SDL_RWFromConstMem(svg_.data(), static_cast<int>(svg_.size()));
    SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, w, h);
    SDL_RWclose(rw);
    if (!s) Debug::LogError("Sprite: cannot rasterise {0}: {1}", name_, IMG_GetError());
    return ToRGBA(s);
}

// ---- TextureCache ----

TextureCache::TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}

TextureCache::~TextureCache() {
    Clear();
}

void TextureCache::Clear() {
    for (auto& [key, slot] : entries_)
        if (slot.entry.texture) SDL_DestroyTexture(slot.entry.texture);
    entries_.clear();
    if (white_) SDL_DestroyTexture(white_);
    white_ = nullptr;
}

int TextureCache::Bucket(float pixels) {
    int n = static_cast<int>(std::ceil(std::min(pixels, 4096.0f)));
    if (n <= 16) return std::max(n, 1);
    // Eight steps per octave: at most 12.5 % more pixels than asked for.
    int step = 1 << (static_cast<int>(std::floor(std::log2(static_cast<float>(n)))) - 3);
    return (n + step - 1) / step * step;
}

const TextureCache::Entry* TextureCache::Get(const Sprite& sprite, float pixelW, float pixelH) {
    Vector2 native = sprite.size();
    if (!sprite.isVector() || native.x <= 0 || native.y <= 0) return GetScaled(sprite, 1);
    float scale = std::max(std::fabs(pixelW) / native.x, std::fabs(pixelH) / native.y);
    return GetScaled(sprite, scale);
}

namespace {

// Marks a texture whose every pixel is opaque (its user data points here).
char g_opaqueTag;

bool AllOpaque(SDL_Surface* s) {
    if (s->format->format != SDL_PIXELFORMAT_RGBA32 || SDL_MUSTLOCK(s)) return false;
    for (int y = 0; y < s->h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x)
            if (row[x * 4 + 3] != 255) return false;
    }
    return true;
}

}  // namespace

bool TextureCache::IsOpaque(SDL_Texture* texture) {
    return texture && SDL_GetTextureUserData(texture) == &g_opaqueTag;
}

const TextureCache::Entry* TextureCache::GetScaled(const Sprite& sprite, float scale) {
    Vector2 native = sprite.size();
    float longer = std::max(native.x, native.y);
    int bucket = 0;
    if (sprite.isVector() && longer > 0) bucket = Bucket(longer * std::max(scale, 1e-3f));
    Key key{sprite.id(), bucket};
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        SDL_Surface* s = sprite.Rasterize(bucket > 0 ? bucket / longer : 1.0f);
        Slot slot;
        slot.owner = sprite.weak_from_this();
        if (s) {
            slot.entry.texture = SDL_CreateTextureFromSurface(renderer_, s);
            slot.entry.w = s->w;
            slot.entry.h = s->h;
            slot.entry.scale = native.x > 0 ? s->w / native.x : 1;
            bool opaque = AllOpaque(s);
            SDL_FreeSurface(s);
            if (slot.entry.texture) {
                SDL_SetTextureBlendMode(slot.entry.texture, SDL_BLENDMODE_BLEND);
                if (opaque) SDL_SetTextureUserData(slot.entry.texture, &g_opaqueTag);
            } else {
                Debug::LogError("TextureCache: cannot upload {0}: {1}", sprite.name(), SDL_GetError());
            }
        }
        ++uploads_;
        it = entries_.emplace(key, std::move(slot)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.entry.texture ? &it->second.entry : nullptr;
}

SDL_Texture* TextureCache::White() {
    if (white_) return white_;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    white_ = SDL_CreateTextureFromSurface(renderer_, s);
    SDL_FreeSurface(s);
    if (white_) {
        SDL_SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
        SDL_SetTextureUserData(white_, &g_opaqueTag);
    }
    return white_;
}

void TextureCache::Sweep(int maxIdleFrames) {
    for (auto it = entries_.begin(); it != entries_.end();) {
        bool dead =
            it->second.owner.expired() || frame_ - it->second.lastUsed > static_cast<uint64_t>(maxIdleFrames);
        if (dead) {
            if (it->second.entry.texture) SDL_DestroyTexture(it->second.entry.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace tl
