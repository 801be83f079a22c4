// The screen: an SDL2 window (accelerated renderer where available, software otherwise)
// or a headless offscreen surface drawn by SDL's software renderer. Both draw the
// same frames: world objects in hierarchy order, then every Canvas by sort order.
//
// One Display per process. Attach() hooks it into the Engine: events are pumped in
// BeforeUpdate, the frame is drawn in Render. A frame is drawn only when
// Changes::Version() moved (or the size changed, or a redraw was requested), and then only
// the region whose draw commands changed since the last presented frame is cleared and drawn
// again; the rest of the frame is kept. The whole frame is drawn after a resize, an expose, and
// on renderers that do not keep their frame between presents.
#pragma once

#include <SDL.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/DrawList.h"

namespace tl {

class Engine;
class GameObject;
class TextureCache;
class SceneRenderer;

struct DisplayOptions {
    int width = 540;  // window size in screen coordinates (pixels when headless)
    int height = 960;
    bool headless = false;
    bool resizable = true;
    bool highDpi = true;
    bool vsync = false;     // off: the frame loop paces itself (vsync is absent under Xvfb)
    bool software = false;  // window: force SDL's software renderer
    std::string title = "Tessaloom";
    Color clearColor = Color::FromRGBA8(24, 26, 38);
    // A window drawn by the software renderer (SoftwareWindow) may start offscreen: the first
    // frame is drawn there while the window opens, then shown in it (ShowIn). Frames are then
    // drawn into the offscreen surface and copied to the window where they changed.
    bool openWindowLater = false;
};

struct DisplayStats {
    uint64_t framesDrawn = 0;     // frames rasterised
    uint64_t framesSkipped = 0;   // Render calls that found nothing changed
    uint64_t framesPartial = 0;   // of the drawn frames, those drawn only where they changed
    int lastDrawCount = 0;        // Renderables drawn in the last drawn frame
    int64_t lastDrawnPixels = 0;  // pixels cleared and drawn again in the last drawn frame
};

class Display {
  public:
    explicit Display(DisplayOptions options = {});
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The display of this process, or null.
    static Display* Current();
    // An error box the player has to close, over the current window if there is one; works
    // before any display exists. Waits until it is closed. False (logged) when no box can show.
    static bool ShowError(const std::string& title, const std::string& text);
    // A warning box with two buttons, waiting for a choice: 0 for `first` (also Return), 1 for
    // `second` (also Escape, or closing the box), -1 (logged) when no box can show.
    static int ShowChoice(const std::string& title, const std::string& text, const std::string& first,
                          const std::string& second);

    // False when neither the window nor the offscreen surface could be made (logged).
    bool ok() const;

    // Whether a window with these options is drawn by SDL's software renderer.
    static bool SoftwareWindow(const DisplayOptions& options);
    // openWindowLater: starts SDL's video and opens the window, touching nothing of a display
    // (another thread may be drawing the first frame meanwhile). Null (logged) on failure.
    static SDL_Window* OpenWindowFor(const DisplayOptions& options);
    // openWindowLater: draws the first frame offscreen, to be shown by ShowIn.
    void DrawAhead();
    // openWindowLater: takes the window (from OpenWindowFor) and presents the frame drawn so
    // far in it, drawn again first if the window's size is not the one asked for. False when
    // there is no window.
    bool ShowIn(SDL_Window* window);
    bool headless() const { return options_.headless; }

    // Pumps events in BeforeUpdate and draws in Render; Detach (or the destructor) removes the hooks.
    void Attach(Engine& engine);
    void Detach();

    // Window events: resize updates Screen::width/height; pointer, key and text
    // events go to tl::Input; quit sets quitRequested(). Headless: a no-op.
    void PumpEvents();
    bool quitRequested() const { return quitRequested_; }

    // Draws the loaded scenes if anything changed since the last drawn frame (or
    // force), and presents. Returns true when a new frame was drawn.
    bool Render(bool force = false);
    // Draws at the next Render even if nothing changed (after an expose, say).
    void RequestRedraw() { redraw_ = true; }

    // The current frame as a new RGBA32 surface (caller frees): brought up to date the way
    // Render does, or drawn whole when `whole`.
    SDL_Surface* Capture(bool whole = false);
    // Pixels that differ between the frame as kept and drawn only where it changed, and the
    // same state drawn whole (0 when the region was right); -1 when a frame cannot be read. A
    // window drawn offscreen also counts the pixels of the window that differ from the frame.
    int64_t CompareWithWholeFrame();
    // Writes the current frame as PNG. False (logged) on failure.
    bool Screenshot(const std::string& path);

    // A subtree to make art ahead for, active or not, drawn with its root at `scale` (the
    // root's local scale when it shows: a banner that grows in from nothing).
    struct WarmRoot {
        Ref<GameObject> root;
        Vector2 scale{1, 1};
    };
    // Keeps the art of these subtrees made ahead at the sizes the screen draws them
    // (Renderable::Warm: rasterised on worker threads and kept by the texture cache), for art
    // first seen in the middle of an animation (a clear's bursts and banners). Checked after
    // every present: once the roots have held their place on screen for a frame (the layout
    // settled) and it differs from where the art was last made for, it is made again there
    // and the old sizes are let go. Dropped once every root is gone.
    void Warm(std::vector<WarmRoot> roots);

    // Drawable size in pixels (high-DPI: may exceed the window's size in coordinates).
    int pixelWidth() const { return pixelW_; }
    int pixelHeight() const { return pixelH_; }
    // The window's size in its own coordinates (what mouse events report); headless: pixels.
    int windowWidth() const { return windowW_; }
    int windowHeight() const { return windowH_; }
    // A point in window coordinates as a drawable pixel: a high-DPI window has more pixels
    // than coordinates.
    static Vector2 WindowToPixel(Vector2 point, int windowW, int windowH, int pixelW, int pixelH);
    // Headless: a new offscreen size. Window: asks the window to resize.
    void Resize(int width, int height);

    void SetClearColor(Color c);
    Color clearColor() const { return options_.clearColor; }

    SDL_Renderer* renderer() const { return renderer_; }
    // Counts the renderers made in this process: a texture belongs to the renderer of the
    // generation it was made in (a new renderer may come back at a freed one's address).
    static uint64_t RendererGeneration();
    SDL_Window* window() const { return window_; }
    const char* rendererName() const;
    TextureCache& textures() { return *textures_; }
    SceneRenderer& scene() { return *scene_; }
    const DisplayStats& stats() const { return stats_; }

  private:
    bool OpenWindow();
    bool OpenHeadless();
    bool OpenOffscreen(int width, int height);
    // A new offscreen surface and its renderer (textures too: they belong to the renderer).
    bool RebuildTarget(int width, int height);
    void UpdatePixelSize();
    // Draws the frame (only where it changed, unless `whole`); false when it drew it whole.
    bool DrawFrame(bool whole);
    Uint32 TargetFormat() const;
    // The surface the renderer draws into, when it is one we may write (software renderer).
    SDL_Surface* DirectTarget() const;
    void Present(bool whole);
    // The Warm checks, after a present.
    void KeepWarm();

    DisplayOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    // headless or openWindowLater: the surface drawn into (copied to the window, if any)
    SDL_Surface* target_ = nullptr;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<SceneRenderer> scene_;
    Engine* engine_ = nullptr;
    int pumpHook_ = 0, renderHook_ = 0;
    int pixelW_ = 0, pixelH_ = 0;
    int windowW_ = 0, windowH_ = 0;
    uint64_t drawnVersion_ = 0;
    bool redraw_ = true;
    bool again_ = false;       // art waits for its exact size: draw the next frame too
    bool keepsFrame_ = false;  // the target still holds the last frame when the next one starts
    bool kept_ = false;        // ... and it holds the frame of lists_[current_]
    DrawList lists_[2];
    int current_ = 0;
    DirtyRegion region_;
    struct Warmed {
        std::vector<WarmRoot> roots;
        std::vector<Matrix2D> seen, made;  // where the roots were at the last check, when last made
    };
    std::vector<std::unique_ptr<Warmed>> warmed_;
    std::optional<uint64_t> warmIdleAt_;  // the change version of a check that had nothing to do
    bool quitRequested_ = false;
    bool sdlInit_ = false;
    DisplayStats stats_;
};

}  // namespace tl
