// Sprites: SVG or PNG art under resources/, or an image made at run time. SVG is
// rasterised by the TextureCache at the size it is drawn; bitmaps are uploaded once at their
// own size.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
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
    // Starts rasterising vector art at w x h pixels on a worker thread, for art about to be
    // drawn at that size (a first frame's full-window background). The first Rasterize takes
    // it when its size is that one, and drops it otherwise. Main thread; one at a time.
    void Prepare(int w, int h);
    // Rasterize for a worker thread: the same pixels, without Prepare's raster and without
    // logging (a failure is null).
    SDL_Surface* RasterizeOnWorker(float scale) const;

  private:
    Sprite();
    // The pixel size Rasterize makes at `scale`.
    Vector2 RasterSize(float scale) const;
    std::string name_;
    uint64_t id_;
    std::string svg_;                // SVG source, kept to rasterise other sizes
    SDL_Surface* bitmap_ = nullptr;  // PNG or run-time image, RGBA32
    Vector2 size_;
    SpriteBorder border_;
    mutable std::future<SDL_Surface*> prepared_;  // Prepare's raster, until the first Rasterize
};

// Texture identity for the frame differ: every texture the renderer draws carries a serial in
// its user data, never reused in a process, so a texture made again at a freed one's address
// still reads as new. Opaque art (no transparent pixel) is flagged beside it.
void TagTexture(SDL_Texture* texture, bool opaque);
// The texture's serial, or 0 for one never tagged (the differ then redraws it every frame).
uint64_t TextureSerial(SDL_Texture* texture);
// How art textures are made on this renderer: on the software renderer streaming, so that
// the renderer's own copies of tinted or turned art can read their pixels (a streaming texture
// there is the same surface, no dearer to draw).
int TextureAccess(SDL_Renderer* renderer);

// Where a 9-slice image lands, in whole pixels: the part edges across and down from its top
// left corner (0, left border, right border, width), and the texels of the rasterised art
// they take (the art rasterised at `scale` times its native size).
struct SliceLayout {
    int dx[4] = {}, dy[4] = {};
    int sx[4] = {}, sy[4] = {};
    float scale = 1;
    bool fillCenter = true;
    bool operator==(const SliceLayout&) const = default;
};

// Textures of one renderer: per sprite and size. Art drawn axis-aligned is rasterised at its
// exact pixel size (9-slices composed whole at it), in the target's own pixel format, so a
// frame is unscaled blits the renderer copies straight. A size passing by (an animation) is
// drawn scaled from the largest texture made or a size bucket instead, and rasterised exactly
// once it holds for a second frame. Freed with the cache (when the renderer goes), and
// swept of dead sprites and long-unused sizes.
class TextureCache {
  public:
    // targetFormat: the pixel format of what the renderer draws into.
    explicit TextureCache(SDL_Renderer* renderer, Uint32 targetFormat = SDL_PIXELFORMAT_RGB888);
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
    // The texture at exactly w x h pixels, or (for a size not yet held for two frames) a
    // larger or bucket texture, to be drawn scaled. Bitmaps come at their own size. Null on failure.
    const Entry* GetExact(const Sprite& sprite, int w, int h);
    // For a size that passes by (an animation, a particle): the largest texture held, when it
    // is at least four fifths of the size asked for, else Get's.
    const Entry* GetNear(const Sprite& sprite, float pixelW, float pixelH);
    // The whole 9-slice composed at w x h pixels, or null when it is not (yet) worth making:
    // draw the parts from GetScaled then.
    const Entry* GetSliced(const Sprite& sprite, int w, int h, const SliceLayout& layout);
    // A texture of this renderer from an RGBA32 surface, in the target's format, tagged.
    SDL_Texture* Upload(SDL_Surface* rgba);
    // True for a texture of this cache with no transparent pixel: drawn at full alpha it may
    // be copied instead of blended, which costs the software renderer far less.
    static bool IsOpaque(SDL_Texture* texture);
    // A 4x4 opaque white texture for solid quads.
    SDL_Texture* White();

    // Drops textures of sprites that are gone and sizes unused for maxIdleFrames frames.
    void Sweep(int maxIdleFrames = 600);
    void NextFrame() {
        ++frame_;
        deferred_ = false;
        if (!pending_.empty()) Land(0);
    }
    // True when this frame drew some art scaled that the next frame would draw exactly.
    bool deferred() const { return deferred_; }
    // For art made outside the cache (text) that waits the same way: the next frame is drawn.
    void NoteDeferred() { deferred_ = true; }
    // Frames drawn with this cache so far.
    uint64_t frame() const { return frame_; }
    void Clear();
    size_t count() const { return entries_.size(); }
    // How many times art was rasterised or uploaded (tests: each size once).
    int uploads() const { return uploads_; }

    // The bucket (in pixels of the longer side) that a requested size falls into.
    static int Bucket(float pixels);

    // Art made ahead, for a first draw that must not pay for it (an effect hidden until it
    // plays). Between BeginKeep and EndKeep a keeper names the sizes it wants: the exact
    // texture GetExact makes once a size holds, or the one Get makes for a size passing by
    // (what GetNear falls back on). Each is rasterised on a worker thread, uploaded once done
    // and kept, never swept while the keeper names it; EndKeep lets go of the sizes the keeper
    // named in its last round and not in this one, Unkeep of all of them. Any lookup of a
    // sprite waits for its rasters first, so what a frame draws never depends on the workers'
    // timing. A sprite with kept art waits, as one just made does, kSettleFrames before a
    // passing size of it is made exactly.
    void BeginKeep(const void* keeper);
    void KeepExact(const Sprite& sprite, int w, int h);
    void KeepNear(const Sprite& sprite, float pixelW, float pixelH);
    void EndKeep();
    void Unkeep(const void* keeper);
    // Rasters still on the workers.
    size_t pending() const { return pending_.size(); }

  private:
    enum Kind : int { kBucket, kExact, kSliced };
    struct Key {
        uint64_t sprite;
        int kind;
        int w, h;
        SliceLayout layout;
        bool operator<(const Key& o) const;
    };
    struct Slot {
        Entry entry;
        std::weak_ptr<const Sprite> owner;
        uint64_t lastUsed = 0;
    };
    // Whether a size asked for now should wait: true until it is asked for in kHoldFrames
    // frames running (or when the sprite has no texture yet: a first sight is made exactly).
    bool Defer(const Key& key);
    // A size already made (or tried), marked used: its entry, or null when making it failed.
    std::optional<const Entry*> Held(const Key& key);
    // ahead: made for a keeper, not by an animation asking (the settling rule ignores it).
    const Entry* Make(const Key& key, const Sprite& sprite, SDL_Surface* surface, bool ahead = false);
    void Keep(const Key& key, const Sprite& sprite, float rasterScale, int w, int h);
    // Uploads the sprite's rasters made ahead, waiting for them (0: every sprite's, only the
    // finished ones).
    void Land(uint64_t sprite);
    bool Kept(uint64_t sprite) const;

    SDL_Renderer* renderer_;
    Uint32 alphaFormat_, opaqueFormat_;
    std::map<Key, Slot> entries_;
    // A size is made exactly once it has been asked for in this many frames running (longer
    // holds were tried: drawing scaled for longer cost more than the rasterising saved).
    static constexpr uint64_t kHoldFrames = 2;
    // ... and this many when the sprite was made at some size within as many frames.
    static constexpr uint64_t kSettleFrames = 8;
    struct Asked {
        uint64_t first, last;
    };
    std::map<Key, Asked> asked_;             // sizes waiting to be made exactly
    std::map<uint64_t, int> perSprite_;      // textures held per sprite
    std::map<uint64_t, uint64_t> lastMade_;  // the frame each sprite was last rasterised in
    std::map<uint64_t, Slot*> largest_;      // each sprite's largest whole texture
    struct Pending {
        Key key;
        std::shared_ptr<const Sprite> sprite;
        std::future<SDL_Surface*> raster;
    };
    std::vector<Pending> pending_;                    // rasters on worker threads
    std::map<Key, int> keeps_;                        // keepers naming each size
    std::map<const void*, std::vector<Key>> keptBy_;  // each keeper's sizes
    const void* keeper_ = nullptr;                    // between BeginKeep and EndKeep
    std::vector<Key> round_;                          // ... the sizes it named so far
    SDL_Texture* white_ = nullptr;
    uint64_t frame_ = 0;
    int uploads_ = 0;
    bool deferred_ = false;
};

}  // namespace tl
