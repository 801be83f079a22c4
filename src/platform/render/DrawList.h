// A frame as data: the renderer commands its drawables asked for, with the pixels each may
// touch. The Display keeps the last presented frame's list; comparing the two gives the
// region that changed, and only that region is cleared and drawn again.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace tl {

struct DrawCommand {
    enum class Kind : uint8_t { Copy, Fill, Geometry };
    Kind kind = Kind::Copy;
    uint8_t flip = 0;
    bool hasSrc = false;
    bool hasClip = false;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Color color{255, 255, 255, 255};  // texture mods for Copy, the fill colour for Fill
    SDL_Texture* texture = nullptr;       // drawn with, never compared
    uint64_t serial = 0;                  // the texture's identity (TextureSerial)
    SDL_Rect src{};
    SDL_FRect dst{};
    double angle = 0;
    SDL_Rect clip{};
    uint32_t vertexBegin = 0, vertexCount = 0, indexBegin = 0, indexCount = 0;
    SDL_Rect bounds{};  // every pixel the command may change, within its clip
    // Which drawable asked, and its how-many-th command: lines commands of two frames up.
    const void* owner = nullptr;
    uint32_t ordinal = 0;
};

// Up to a few rectangles covering every changed pixel; overlapping or nearby ones merge.
class DirtyRegion {
  public:
    static constexpr size_t kMaxRects = 8;
    void Reset(int width, int height);
    void Add(SDL_Rect r);
    void AddAll() { Add({0, 0, width_, height_}); }
    const std::vector<SDL_Rect>& rects() const { return rects_; }
    bool empty() const { return rects_.empty(); }
    // Pixels covered (rectangles never overlap after merging).
    int64_t area() const;
    int64_t screenArea() const { return static_cast<int64_t>(width_) * height_; }

  private:
    void MergeCheapestPair();
    int width_ = 0, height_ = 0;
    std::vector<SDL_Rect> rects_;
};

class DrawList {
  public:
    void Clear();
    // Adds a command whose bounds are worked out here from its kind and geometry, clipped to
    // `screen`; one that touches no pixel is dropped.
    void Add(DrawCommand c, const SDL_Rect& screen, const SDL_Vertex* vertices = nullptr, int vertexCount = 0,
             const int* indices = nullptr, int indexCount = 0);
    const std::vector<DrawCommand>& commands() const { return commands_; }
    size_t size() const { return commands_.size(); }

    // Adds to `region` the bounds of every command that differs between `before` and this
    // list: changed ones (old and new bounds), new ones and ones gone. Commands that stay the
    // same keep their order relative to each other, so outside the region both lists paint
    // the same pixels.
    void Diff(const DrawList& before, DirtyRegion& region) const;
    // Issues the commands that touch `region` (all when null), clipped to it. `direct`, when
    // given, is the surface the renderer draws into: copies SDL's software blitters do slowly
    // are written into it here instead.
    void Replay(SDL_Renderer* renderer, const SDL_Rect* region, SDL_Surface* direct = nullptr,
                size_t first = 0) const;
    // The last command that paints every pixel of `area` whatever was there (an opaque
    // background): what is drawn before it, the clear included, is never seen there. Null
    // when there is none.
    std::optional<size_t> LastCover(const SDL_Rect& area) const;

  private:
    // Draws the command straight into the target when SDL would take a slow path; false when
    // it is left to SDL.
    bool ReplaySoft(const DrawCommand& c, struct PixelView& target, const SDL_Rect& clip,
                    SDL_Renderer* renderer, bool& queued) const;
    bool Same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const;
    std::vector<DrawCommand> commands_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
};

}  // namespace tl
