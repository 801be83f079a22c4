/*
 * Opens a render target, draws the scene to it and passes window events on as engine input. The
 * target is a GPU renderer, SDL's software renderer on a window surface, or an offscreen surface
 * that ShowIn can later tie to a window. DrawFrame records the scene into one of two draw lists,
 * compares it with the previous one and repaints only what differs when the target keeps its
 * pixels; Present then sends that region on. Render skips the work when nothing has changed.
 * Textures belong to the renderer, so replacing it means dropping them first.
 */
#include "platform/render/Display.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SdlDrawContext.h"
#include "platform/render/Sprite.h"

namespace tl {

namespace {
// The display made last; its destructor clears this only if no later one has taken over.
Display* g_current = nullptr;
// Goes up with each renderer made, so a holder of renderer-bound resources can notice a
// replacement.
uint64_t g_rendererGeneration = 0;
// SDL's blitters have their fast paths for an opaque 32-bit target, as a window is.
constexpr Uint32 kTargetFormat = SDL_PIXELFORMAT_RGB888;

// A GL driver that rasterises on the CPU costs more than SDL's own software renderer.
bool IsCpuGl() {
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through SDL at run time, and meaningful only while a GL context is current, hence
    // the call right after an OpenGL renderer is made. A failed lookup counts as not CPU-bound.
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    if (!get) return false;
    const unsigned char* name = get(0x1F01);  // GL_RENDERER
    if (!name) return false;
    const char* n = reinterpret_cast<const char*>(name);
    return std::strstr(n, "llvmpipe") || std::strstr(n, "softpipe") || std::strstr(n, "Software");
}

bool HasGpuDevice() {
    std::error_code ec;
    // With the error code overload a missing directory gives an empty range instead of an
    // exception, and the answer is then false.
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return true;
    return false;
}
}  // namespace

Display::Display(DisplayOptions options) : options_(std::move(options)) {
    if (g_current) Debug::LogWarning("Display: a second display replaces the first as current");
    g_current = this;
    // Headless wins over opening a window later; both draw offscreen, but only headless forces the
    // dummy video driver.
    bool opened = options_.headless          ? OpenHeadless()
                  : options_.openWindowLater ? OpenOffscreen(options_.width, options_.height)
                                             : OpenWindow();
    // Every failed opening leaves renderer_ null, so ok() is false and neither textures nor scene
    // are made.
    if (!opened) return;
    textures_ = std::make_unique<TextureCache>(renderer_, TargetFormat());
    scene_ = std::make_unique<SceneRenderer>();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    UpdatePixelSize();
}

Display::~Display() {
    // The hooks capture this, so they must go before anything they use.
    Detach();
    textures_.reset();  // textures go before their renderer
    // The renderer goes before the window or surface it draws into.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (target_) SDL_FreeSurface(target_);
    // Set only once a window has been opened here or taken over in ShowIn, so it balances one
    // initialisation of the video subsystem.
    if (sdlInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (g_current == this) g_current = nullptr;
}

Display* Display::Current() {
    return g_current;
}

uint64_t Display::RendererGeneration() {
    return g_rendererGeneration;
}

Vector2 Display::WindowToPixel(Vector2 point, int windowW, int windowH, int pixelW, int pixelH) {
    // An 800-unit-wide window with 1600 pixels gives a scale of 2, so x = 100 becomes 200. A
    // window size of zero leaves the coordinate unscaled.
    float sx = windowW > 0 ? static_cast<float>(pixelW) / windowW : 1;
    float sy = windowH > 0 ? static_cast<float>(pixelH) / windowH : 1;
    return {point.x * sx, point.y * sy};
}

bool Display::ShowError(const std::string& title, const std::string& text) {
    SDL_Window* parent = g_current ? g_current->window_ : nullptr;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), parent) == 0) return true;
    Debug::LogWarning("Display: no message box: {0}", SDL_GetError());
    return false;
}

namespace {
// Breaks text into lines of at most `width` characters at spaces: some of SDL's boxes (X11)
// never wrap, and a long line runs off the screen.
std::string Wrapped(std::string text, size_t width) {
    // Spaces are overwritten by line breaks in place, so the length never changes and the indices
    // stay valid. A word longer than the width is not split.
    size_t lineStart = 0, lastSpace = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            lineStart = i + 1;
            lastSpace = std::string::npos;
            continue;
        }
        if (text[i] == ' ') lastSpace = i;
        // A space just past the limit still counts: with width 5, "ab cd ef" breaks at index 5,
        // leaving "ab cd" on the first line.
        if (i - lineStart >= width && lastSpace != std::string::npos) {
            text[lastSpace] = '\n';
            lineStart = lastSpace + 1;
            lastSpace = std::string::npos;
        }
    }
    return text;
}
}  // namespace

int Display::ShowChoice(const std::string& title, const std::string& text, const std::string& first,
                        const std::string& second) {
    // Kept in a local because the box data holds only pointers, which must stay valid until
    // SDL_ShowMessageBox returns.
    const std::string message = Wrapped(text, 64);
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 0, first.c_str()},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, second.c_str()},
    };
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_WARNING | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = g_current ? g_current->window_ : nullptr;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        Debug::LogWarning("Display: no message box: {0}", SDL_GetError());
        return -1;
    }
    // A box closed without pressing a button counts as the second choice; -1 is kept for a box
    // that could not be shown.
    return chosen == 0 ? 0 : 1;
}

bool Display::ok() const {
    // Also false after a failed RebuildTarget, which leaves the display without a renderer.
    return renderer_ != nullptr;
}

const char* Display::rendererName() const {
    SDL_RendererInfo info;
    if (!renderer_ || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
    return info.name;
}

bool Display::OpenHeadless() {
    // Nothing here needs a video driver; the hint keeps a later SDL_Init off any X server.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    return OpenOffscreen(options_.width, options_.height);
}

bool Display::OpenOffscreen(int width, int height) {
    // At least one pixel each way, so a zero or negative size still gives a usable surface.
    windowW_ = std::max(1, width);
    windowH_ = std::max(1, height);
    target_ = SDL_CreateRGBSurfaceWithFormat(0, windowW_, windowH_, 32, kTargetFormat);
    if (!target_) {
        Debug::LogError("Display: no offscreen surface: {0}", SDL_GetError());
        return false;
    }
    // Copied to the window as it is.
    SDL_SetSurfaceBlendMode(target_, SDL_BLENDMODE_NONE);
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    // The surface stays in target_ on failure and is freed by the destructor.
    if (!renderer_) {
        Debug::LogError("Display: no software renderer: {0}", SDL_GetError());
        return false;
    }
    ++g_rendererGeneration;
    // The surface holds its pixels between frames, which is what lets DrawFrame repaint only the
    // changes.
    keepsFrame_ = true;
    return true;
}

bool Display::RebuildTarget(int width, int height) {
    // A software renderer is bound to its surface: both are made anew, textures too.
    textures_.reset();
    // Textures, then renderer, then surface: each depends on the next. The pointers are nulled so
    // that a failed reopening leaves nothing for the destructor to free twice.
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(target_);
    renderer_ = nullptr;
    target_ = nullptr;
    if (!OpenOffscreen(width, height)) {
        Debug::LogError("Display: cannot resize to {0}x{1}", width, height);
        return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    textures_ = std::make_unique<TextureCache>(renderer_, TargetFormat());
    // The new surface has none of the old picture, so the next frame must be drawn whole.
    kept_ = false;
    for (auto& w : warmed_)
        w->made.clear();  // the new renderer has none of it
    warmIdleAt_.reset();
    return true;
}

SDL_Surface* Display::DirectTarget() const {
    SDL_Surface* s = target_;
    // The software renderer draws into the window's own surface.
    if (!s && window_ && keepsFrame_) s = SDL_GetWindowSurface(window_);
    // A surface of another size is withheld, because recorded rectangles are in pixelW_ by pixelH_
    // coordinates.
    return s && s->w == pixelW_ && s->h == pixelH_ ? s : nullptr;
}

Uint32 Display::TargetFormat() const {
    if (target_) return target_->format->format;
    // The software renderer draws into the window's own surface; others take any layout.
    if (window_ && keepsFrame_) return SDL_GetWindowPixelFormat(window_);
    return SDL_PIXELFORMAT_ARGB8888;
}

bool Display::SoftwareWindow(const DisplayOptions& options) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // The option wins, then a driver named by hint, and only without either does the probe for a
    // GPU device decide.
    return options.software || (named ? std::strcmp(named, "software") == 0 : !HasGpuDevice());
}

SDL_Window* Display::OpenWindowFor(const DisplayOptions& options) {
    // Batching stays on even when a driver is named; the window surface is not wrapped
    // in a GL texture (that costs more than it saves without a GPU).
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (options.highDpi) {
        // Window coordinates stay in points where the system scales (Windows too), and the
        // drawable has the display's own pixels.
        SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
        SDL_SetHint(SDL_HINT_WINDOWS_DPI_SCALING, "1");
    }
    // On success the caller takes over both the window and this initialisation; when window
    // creation fails it is undone here.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Debug::LogError("Display: no video: {0}", SDL_GetError());
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.highDpi) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED,
                                          SDL_WINDOWPOS_UNDEFINED, options.width, options.height, flags);
    if (!window) {
        Debug::LogError("Display: no window: {0}", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return window;
}

void Display::DrawAhead() {
    // Draws a whole frame without presenting it, so ShowIn can put it up at once if the window has
    // the same size.
    if (ok()) DrawFrame(true);
}

bool Display::ShowIn(SDL_Window* window) {
    if (!window || !ok()) return false;
    // From here the display owns the window and the video initialisation behind it; the destructor
    // releases both.
    window_ = window;
    sdlInit_ = true;
    // Noted before UpdatePixelSize, which rebuilds the target when the window's pixel size differs
    // and so discards the frame drawn ahead.
    const int drawnW = pixelW_, drawnH = pixelH_;
    UpdatePixelSize();
    if (pixelW_ == drawnW && pixelH_ == drawnH && stats_.framesDrawn > 0) {
        Present(true);
        if (!warmed_.empty()) KeepWarm();
    } else {
        Render(true);
    }
    return true;
}

bool Display::OpenWindow() {
    window_ = OpenWindowFor(options_);
    if (!window_) return false;
    sdlInit_ = true;
    Uint32 vsync = options_.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    bool software = SoftwareWindow(options_);
    if (!software) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | vsync);
        // Only an automatically picked GL renderer is given up for being CPU-bound; one named by
        // hint is kept. Comparing six characters matches "opengl" as well as "opengles2".
        if (renderer_ && !named && std::strncmp(rendererName(), "opengl", 6) == 0 && IsCpuGl()) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
        }
    }
    // Reached when software was chosen, when no accelerated renderer could be made, and when one
    // was just rejected.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    if (!renderer_) {
        Debug::LogError("Display: no renderer: {0}", SDL_GetError());
        return false;
    }
    ++g_rendererGeneration;
    // The software renderer draws into the window surface, which keeps its pixels between
    // presents; a GPU back buffer does not.
    keepsFrame_ = std::strcmp(rendererName(), "software") == 0;
    return true;
}

void Display::UpdatePixelSize() {
    if (!renderer_) return;
    if (window_) SDL_GetWindowSize(window_, &windowW_, &windowH_);
    // A window drawn offscreen: the surface follows the window's pixels.
    if (window_ && target_) {
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(window_, &w, &h);
        w = std::max(1, w);
        h = std::max(1, h);
        // After a failed rebuild there is no renderer left to ask for its size, so the old pixel
        // size stays.
        if ((w != target_->w || h != target_->h) && !RebuildTarget(w, h)) return;
    }
    int w = windowW_, h = windowH_;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    // Leaving here when nothing changed matters: this runs for every frame, and marking a change
    // each time would keep Render from ever skipping.
    if (w == pixelW_ && h == pixelH_) return;
    pixelW_ = std::max(1, w);
    pixelH_ = std::max(1, h);
    Screen::width = pixelW_;
    Screen::height = pixelH_;
    redraw_ = true;
    Changes::Mark();
}

void Display::Attach(Engine& engine) {
    // Drops earlier hooks first, so a display is never hooked twice.
    Detach();
    engine_ = &engine;
    pumpHook_ = engine.AddHook(Phase::BeforeUpdate, [this] { PumpEvents(); });
    renderHook_ = engine.AddHook(Phase::Render, [this] {
        // Render returns false for a skipped frame, which is then not counted as drawn.
        if (Render() && engine_) engine_->NoteFrameDrawn();
    });
}

void Display::Detach() {
    // The engine may already be gone; only a live one still has our hooks.
    if (engine_ && Engine::Current() == engine_) {
        engine_->RemoveHook(pumpHook_);
        engine_->RemoveHook(renderHook_);
    }
    engine_ = nullptr;
}

void Display::PumpEvents() {
    // Without a window no events are polled; an offscreen display takes no input from here.
    if (!window_) return;
    // Mouse events come in window coordinates; everything else works in drawable pixels.
    auto pixel = [this](float x, float y) {
        return WindowToPixel({x, y}, windowW_, windowH_, pixelW_, pixelH_);
    };
    using T = RawInputEvent::Type;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quitRequested_ = true;
                if (engine_) engine_->RequestQuit();
                break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_RESIZED:
                        UpdatePixelSize();
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        redraw_ = true;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_FOCUS_LOST: {
                        bool focused = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
                        Application::isFocused = focused;
                        if (engine_) engine_->SendApplicationFocus(focused);
                        break;
                    }
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // SDL also makes mouse events out of touches. Those are dropped, as the finger
                // events below already report the same tap.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                Input::PushPointer(e.type == SDL_MOUSEBUTTONDOWN ? T::PointerDown : T::PointerUp,
                                   pixel(float(e.button.x), float(e.button.y)));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                Input::PushPointer(T::PointerMove, pixel(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                T type = e.type == SDL_FINGERDOWN ? T::PointerDown
                         : e.type == SDL_FINGERUP ? T::PointerUp
                                                  : T::PointerMove;
                // Finger positions come as fractions of the window, so they are scaled by the
                // pixel size directly: 0.5 across 1600 pixels is 800. The finger id is folded into
                // a small number starting at 1, so id 1003 becomes 4.
                Input::PushPointer(type, {e.tfinger.x * pixelW_, e.tfinger.y * pixelH_},
                                   static_cast<int>(e.tfinger.fingerId % 1000) + 1);
                break;
            }
            case SDL_KEYDOWN: {
                SDL_Keycode k = e.key.keysym.sym;
                // The Android back button and Escape arrive as the same key, and holding it sends
                // one press; other keys pass their repeats on.
                if (k == SDLK_AC_BACK || k == SDLK_ESCAPE) {
                    if (!e.key.repeat) Input::PushKey("Escape");
                    break;
                }
                const char* name = SDL_GetKeyName(k);
                if (name && *name) Input::PushKey(name);
                break;
            }
            case SDL_TEXTINPUT:
                Input::PushText(e.text.text);
                break;
            default:
                break;
        }
    }
}

// Returns true when only part of the screen was repainted, which callers negate for Present.
// Passing whole forces a full repaint.
bool Display::DrawFrame(bool whole) {
    UpdatePixelSize();
    textures_->NextFrame();
    scene_->Build();
    // The list not in use last time; lists_[current_] still holds the previous frame for the
    // comparison.
    DrawList& now = lists_[current_ ^ 1];
    now.Clear();
    const SDL_Rect screen{0, 0, pixelW_, pixelH_};
    SdlDrawContext ctx(renderer_, *textures_, SceneRenderer::ViewMatrix(), now, screen);
    int clip = -1;
    const auto& clips = scene_->clips();
    for (const DrawItem& item : scene_->items()) {
        // The clip is set only when it differs from the previous item's; -1 means unclipped.
        if (item.clip != clip) {
            clip = item.clip;
            ctx.SetClip(clip >= 0 ? &clips[static_cast<size_t>(clip)] : nullptr);
        }
        // An empty clip shows nothing, so the item is not even recorded.
        if (clip >= 0 && (clips[static_cast<size_t>(clip)].w == 0 || clips[static_cast<size_t>(clip)].h == 0))
            continue;
        ctx.Set(item.renderable, item.matrix, item.alpha);
        item.renderable->Draw(ctx);
    }

    region_.Reset(pixelW_, pixelH_);
    whole = whole || redraw_ || !kept_;
    if (!whole) {
        // Collects the rectangles where the two recordings differ. On a screen of 1,000,000
        // pixels, 700,000 changed ones are still repainted in parts, while 710,000 switch to a
        // whole pass.
        now.Diff(lists_[current_], region_);
        // Past most of the screen, one pass over everything costs less than several clipped ones.
        whole = region_.area() * 10 > region_.screenArea() * 7;
    }
    Color c = options_.clearColor;
    SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), 255);
    SDL_Surface* target = DirectTarget();
    // Where an opaque draw (the background) covers the area, nothing before it shows: the
    // clear and those draws are left out.
    if (whole) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        // The index of the covering draw becomes the starting point of the replay; without one it
        // starts at 0, after a clear.
        const std::optional<size_t> cover = now.LastCover(screen);
        if (!cover) SDL_RenderClear(renderer_);
        now.Replay(renderer_, nullptr, target, cover.value_or(0));
        // The region is widened to the full screen, so the drawn-pixel count matches what was
        // really painted.
        region_.Reset(pixelW_, pixelH_);
        region_.AddAll();
    } else {
        for (const SDL_Rect& r : region_.rects()) {
            // Looked up for each rectangle: a draw may cover one changed area completely and miss
            // another.
            const std::optional<size_t> cover = now.LastCover(r);
            SDL_RenderSetClipRect(renderer_, &r);
            if (!cover) {
                // SDL_RenderClear ignores the clip rectangle, so a partial clear has to be a fill
                // of the rectangle itself.
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer_, ToByte(c.r), ToByte(c.g), ToByte(c.b), 255);
                SDL_RenderFillRect(renderer_, &r);
            }
            now.Replay(renderer_, &r, target, cover.value_or(0));
        }
        SDL_RenderSetClipRect(renderer_, nullptr);
        ++stats_.framesPartial;
    }
    // The list just recorded becomes the one the next frame is compared with.
    current_ ^= 1;
    // False for a GPU renderer, which therefore repaints everything each frame.
    kept_ = keepsFrame_;
    // Textures put off in this frame make Render draw again even if the scene stays still.
    again_ = textures_->deferred();
    stats_.lastDrawCount = static_cast<int>(scene_->items().size());
    stats_.lastDrawnPixels = region_.area();
    ++stats_.framesDrawn;
    if (stats_.framesDrawn % 256 == 0) textures_->Sweep();
    // Read after drawing, so a change marked while the frame was being built does not by itself
    // ask for another frame.
    drawnVersion_ = Changes::Version();
    redraw_ = false;
    return !whole;
}

void Display::Present(bool whole) {
    // A window drawn offscreen: what changed is copied to the window's surface, and sent on.
    if (window_ && target_) {
        // SDL batches draw commands; until the flush, the surface may lack the latest pixels.
        SDL_RenderFlush(renderer_);
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        if (!screen) return;
        if (whole) {
            SDL_BlitSurface(target_, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(window_);
            return;
        }
        const auto& rects = region_.rects();
        for (const SDL_Rect& r : rects) {
            // SDL_BlitSurface writes the clipped rectangle back into its destination argument, so
            // copies are passed and region_ stays intact for the update below.
            SDL_Rect from = r, to = r;
            SDL_BlitSurface(target_, &from, screen, &to);
        }
        if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        return;
    }
    // A window drawn by the software renderer sends only the changed rectangles to the screen.
    if (window_ && keepsFrame_ && !whole) {
        SDL_RenderFlush(renderer_);
        const auto& rects = region_.rects();
        if (!rects.empty())
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        return;
    }
    // Left for GPU windows, whole frames of the window's software renderer, and displays with no
    // window.
    SDL_RenderPresent(renderer_);
}

bool Display::Render(bool force) {
    if (!ok()) return false;
    if (window_) UpdatePixelSize();
    // A frame is drawn when forced, when a redraw was requested, when textures were deferred, or
    // when the change counter moved since the last draw.
    if (!force && !redraw_ && !again_ && Changes::Version() == drawnVersion_) {
        ++stats_.framesSkipped;
        // Warming goes on in skipped frames too, since it needs a second look at unmoved objects
        // before it makes their art.
        if (!warmed_.empty()) KeepWarm();
        return false;
    }
    bool partial = DrawFrame(false);
    Present(!partial);
    if (!warmed_.empty()) KeepWarm();
    return true;
}

// The caller frees the returned surface. Null means no renderer, no memory for the copy, or a
// failed read.
SDL_Surface* Display::Capture(bool whole) {
    if (!ok()) return nullptr;
    // Read back before present: a GL back buffer is undefined after the swap.
    bool partial = DrawFrame(whole);
    // Art waiting for its exact size is drawn again at once, so a capture shows what stays on
    // screen; the screen then takes the whole frame (the regions of several frames changed).
    for (int i = 0; i < 16 && again_; ++i) {
        // At most 16 extra passes, so art that stays deferred cannot hold the capture up forever.
        DrawFrame(false);
        partial = false;
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, pixelW_, pixelH_, 32, SDL_PIXELFORMAT_RGBA32);
    if (s && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) != 0) {
        Debug::LogError("Display: cannot read the frame: {0}", SDL_GetError());
        SDL_FreeSurface(s);
        s = nullptr;
    }
    Present(!partial);
    return s;
}

namespace {
// Pixels that differ between two RGBA32 surfaces; -1 when either is missing or their sizes differ.
int64_t Differing(const SDL_Surface* x, const SDL_Surface* y) {
    if (!x || !y || x->w != y->w || x->h != y->h) return -1;
    int64_t differing = 0;
    for (int row = 0; row < x->h; ++row) {
        // The pitch is in bytes and may include padding, so rows are stepped by pitch / 4 pixels
        // rather than by width.
        const auto* a = static_cast<const Uint32*>(x->pixels) + row * (x->pitch / 4);
        const auto* b = static_cast<const Uint32*>(y->pixels) + row * (y->pitch / 4);
        for (int col = 0; col < x->w; ++col)
            differing += a[col] != b[col];
    }
    return differing;
}
}  // namespace

int64_t Display::CompareWithWholeFrame() {
    // The first capture may repaint only changes, the second repaints everything. If the partial
    // path missed a change, the two differ; 0 means they agree and -1 that they could not be
    // compared.
    SDL_Surface* kept = Capture(false);
    // A window drawn offscreen shows what was copied to it: that must be the frame as kept.
    int64_t shownDiffering = 0;
    if (kept && window_ && target_) {
        // Read before the second capture, whose present would overwrite the window with the whole
        // frame.
        SDL_Surface* screen = SDL_GetWindowSurface(window_);
        SDL_Surface* shown = screen ? SDL_ConvertSurfaceFormat(screen, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
        shownDiffering = Differing(kept, shown);
        SDL_FreeSurface(shown);
    }
    SDL_Surface* fresh = kept ? Capture(true) : nullptr;
    int64_t differing = Differing(kept, fresh);
    SDL_FreeSurface(kept);
    SDL_FreeSurface(fresh);
    if (differing < 0 || shownDiffering < 0) return -1;
    return differing + shownDiffering;
}

bool Display::Screenshot(const std::string& path) {
    SDL_Surface* s = Capture();
    if (!s) return false;
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // The error code is not looked at, because a directory that could not be made shows up as a
    // failed save below.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) Debug::LogError("Display: cannot write {0}: {1}", path, IMG_GetError());
    SDL_FreeSurface(s);
    return ok;
}

void Display::Warm(std::vector<WarmRoot> roots) {
    // Allocated separately so its address stays the same while the vector grows or shrinks; that
    // address is the key under which the cache keeps the textures.
    auto w = std::make_unique<Warmed>();
    w->roots = std::move(roots);
    warmed_.push_back(std::move(w));
    // Forgets the idle mark, so the new roots are looked at even if nothing in the scene changes.
    warmIdleAt_.reset();
}

namespace {
bool SameMatrices(const std::vector<Matrix2D>& x, const std::vector<Matrix2D>& y) {
    // Exact comparison, and lists of different lengths are unequal, so a new group with empty
    // history never matches its first reading.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const Matrix2D& a, const Matrix2D& b) {
        return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
    });
}
}  // namespace

void Display::KeepWarm() {
    // Nothing moved since a check that found all the art made where it is: nothing to do (an
    // unchanged screen checks nothing).
    if (warmIdleAt_ == Changes::Version()) return;
    bool idle = true;
    const Matrix2D view = SceneRenderer::ViewMatrix();
    for (size_t i = 0; i < warmed_.size();) {
        Warmed& w = *warmed_[i];
        std::vector<Matrix2D> now;
        bool any = false;
        for (const WarmRoot& r : w.roots) {
            GameObject* go = r.root.get();
            any = any || go;
            // A root that is gone still gets an identity entry, which keeps the matrices lined up
            // with the roots.
            now.push_back(go ? view * go->transform()->localToWorldMatrix() : Matrix2D{});
        }
        // Once every root is gone, the textures are released and the group erased; i stays put, as
        // the next group has moved into its place.
        if (!any) {
            textures_->Unkeep(&w);
            warmed_.erase(warmed_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        // Art is made only after two checks in a row find the same matrices, so a moving object is
        // not rasterised at every step. For a still group, the first check records, the second
        // makes the art, and the third finds it done.
        const bool settled = SameMatrices(now, w.seen);
        w.seen = std::move(now);
        if (SameMatrices(w.seen, w.made)) continue;
        idle = false;
        if (!settled) continue;
        w.made = w.seen;
        DrawList scratch;  // Warm draws nothing; the context wants somewhere to record
        SdlDrawContext ctx(renderer_, *textures_, view, scratch, {0, 0, pixelW_, pixelH_});
        // The same matrices as the scene walk's, whether the objects are active or not.
        auto visit = [&](auto&& self, GameObject* go, const Matrix2D& m) -> void {
            // Recurses through self, as a lambda cannot name itself, multiplying each child's
            // local matrix onto its parent's.
            for (const auto& owned : go->components())
                if (owned->drawRole() == kDrawRenderable) {
                    auto* r = static_cast<Renderable*>(owned.get());
                    ctx.Set(r, m, 1);
                    r->Warm(ctx);
                }
            for (const auto& child : go->children())
                self(self, child.get(), m * child->transform()->LocalMatrix());
        };
        // Textures used between BeginKeep and EndKeep are held for this group until Unkeep is
        // called with the same key.
        textures_->BeginKeep(&w);
        for (const WarmRoot& r : w.roots) {
            GameObject* go = r.root.get();
            if (!go) continue;
            Transform* t = go->transform();
            Matrix2D m = view;
            if (Transform* parent = t->parent()) m = m * parent->localToWorldMatrix();
            // The root's own scale is replaced by the given one, so a root now shrunk to nothing
            // can be warmed at the size it will have.
            visit(visit, go, m * Matrix2D::TRS(t->localPosition().xy(), t->localRotation(), r.scale));
        }
        textures_->EndKeep();
    }
    // Set only when every remaining group was already made; one still moving or just warmed calls
    // for another check.
    if (idle) warmIdleAt_ = Changes::Version();
}

void Display::Resize(int width, int height) {
    width = std::max(1, width);
    height = std::max(1, height);
    if (window_) {
        // With a window, SDL decides the real size; UpdatePixelSize then reads it back and
        // rebuilds an offscreen target if needed.
        SDL_SetWindowSize(window_, width, height);
        UpdatePixelSize();
        return;
    }
    // The same size keeps the surface, and with it the kept frame and the textures.
    if (!target_ || (width == target_->w && height == target_->h)) return;
    if (RebuildTarget(width, height)) UpdatePixelSize();
}

void Display::SetClearColor(Color c) {
    if (c == options_.clearColor) return;
    options_.clearColor = c;
    // The clear colour is not part of the draw lists, so comparing them would not reveal the
    // change; a whole repaint is requested instead.
    redraw_ = true;
}

}  // namespace tl
