// Sprites: SVG or PNG art under resources/, or an image made at run time. SVG is
// rasterised by the TextureCache at the size it is drawn (in size buckets), once per
// bucket; bitmaps are uploaded once at their own size.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace tl {

// 9-slice borders in the sprite's native pixels.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    bool any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    bool operator==(const SpriteBorder&) const = default;
};

class Sprite : public std::enable_shared_from_this<Sprite> {
  public:
    // A file under resources/ ("art/block.svg"), shared per path. Null (logged) when
    // missing or unreadable.
    static std::shared_ptr<Sprite> Load(const std::string& path);
    // An image made at run time (a download, a rendered glyph). The surface is copied.
    static std::shared_ptr<Sprite> FromSurface(SDL_Surface* surface, std::string name = "surface");
    // Forgets the shared sprites of Load (their textures go with the next cache sweep).
    static void UnloadAll();

    ~Sprite();
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::string& name() const { return name_; }
    uint64_t id() const { return id_; }
    bool isVector() const { return !svg_.empty(); }
    // Native size in pixels (SVG: its declared width and height).
    Vector2 size() const { return size_; }
    SpriteBorder border() const { return border_; }
    void SetBorder(SpriteBorder b);

    // A new RGBA surface of the art at about scale x its native size (bitmaps ignore
    // scale); caller frees. Null (logged) on failure.
    SDL_Surface* Rasterize(float scale) const;

  private:
    Sprite();
    std::string name_;
    uint64_t id_;
    std::string svg_;                // SVG source, kept to rasterise other sizes
    SDL_Surface* bitmap_ = nullptr;  // PNG or run-time image, RGBA32
    Vector2 size_;
    SpriteBorder border_;
};

// Textures of one renderer: per sprite and size bucket. Freed with the cache (when the
// renderer goes), and swept of dead sprites and long-unused sizes.
class TextureCache {
  public:
    explicit TextureCache(SDL_Renderer* renderer);
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;
        int w = 0, h = 0;  // texture size in pixels
        float scale = 1;   // texture pixels per native sprite pixel
    };
    // The sprite's texture for drawing at about pixelW x pixelH. Vector art is
    // rasterised at the bucket covering the larger of the two scales. Null on failure.
    const Entry* Get(const Sprite& sprite, float pixelW, float pixelH);
    // The texture at (at least) the given scale of the native size: 9-slices use it.
    const Entry* GetScaled(const Sprite& sprite, float scale);
    // True for a texture of this cache with no transparent pixel: drawn at full alpha it may
    // be copied instead of blended, which costs the software renderer far less.
    static bool IsOpaque(SDL_Texture* texture);
    // A 4x4 opaque white texture for solid quads.
    SDL_Texture* White();

    // Drops textures of sprites that are gone and sizes unused for maxIdleFrames frames.
    void Sweep(int maxIdleFrames = 600);
    void NextFrame() { ++frame_; }
    void Clear();
    size_t count() const { return entries_.size(); }
    // How many times art was rasterised or uploaded (tests: each size once).
    int uploads() const { return uploads_; }

    // The bucket (in pixels of the longer side) that a requested size falls into.
    static int Bucket(float pixels);

  private:
    struct Key {
        uint64_t sprite;
        int bucket;
        auto operator<=>(const Key&) const = default;
    };
    struct Slot {
        Entry entry;
        std::weak_ptr<const Sprite> owner;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    std::map<Key, Slot> entries_;
    SDL_Texture* white_ = nullptr;
    uint64_t frame_ = 0;
    int uploads_ = 0;
};

}  // namespace tl
