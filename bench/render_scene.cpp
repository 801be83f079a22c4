// The benchmark frame of ../shared/bench-reference/SCENE.md built from engine objects:
// 64 cell Images, 15 block Images, 10 digit Images, 10 label Images (SDL_ttf renders
// their text when it changes), one ParticleSystem of 200 particles and a full-screen
// overlay Image, on a Canvas scaled from 1080 x 1920 to the window.
//
// Usage: bench_render_scene [active|idle|idle_redraw|idle60] [frames] [--headless]
//   active       3000 frames, the scene changes every frame, uncapped
//   idle         600 frames frozen at f = 37, uncapped: unchanged frames are skipped
//   idle_redraw  as idle, but every frame is redrawn (the cost of a redraw)
//   idle60       as idle, paced to 60 Hz: CPU use of a game on a still screen
// Prints one RESULT line with the keys of the reference's bench.cpp.
#include <SDL.h>
#include <SDL_ttf.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Display.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

using namespace tl;

namespace {

// The scene's logical size, then the window's. The window is exactly half in both directions, so
// width and height ask for the same canvas scale.
constexpr int LW = 1080, LH = 1920, WW = 540, WH = 960;
// Shared by cells, blocks and particles, which pick from it with an index modulo 7.
const Color P[7] = {Color::FromRGBA8(239, 83, 80),  Color::FromRGBA8(255, 167, 38),
                    Color::FromRGBA8(255, 238, 88), Color::FromRGBA8(102, 187, 106),
                    Color::FromRGBA8(66, 165, 245), Color::FromRGBA8(171, 71, 188),
                    Color::FromRGBA8(38, 198, 218)};
constexpr const char* FONT_DIR = "/usr/share/fonts/truetype/dejavu/";

// Steady clock for frame intervals and pacing. Only differences between two readings mean
// anything.
double MonoMs() {
    return SDL_GetPerformanceCounter() * 1000.0 / SDL_GetPerformanceFrequency();
}
// Wall-clock time, because a start time passed in by another process must be comparable with it.
long long RealNs() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec * 1000000000LL + ts.tv_nsec;
}
// User plus system time of the whole process, so work on other threads is included.
double CpuMs() {
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1e3 +
           (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e3;
}

// Draws a transparent margin, a grey frame and a white middle by filling three nested squares,
// each over the last. Tile(112, 4, 8) leaves 4 clear pixels, then 8 grey ones, and a white square
// of 112 - 24 = 88. With margin and border 0 the whole tile is white.
std::shared_ptr<Sprite> Tile(int size, int margin, int border) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    SDL_Rect a{margin, margin, size - 2 * margin, size - 2 * margin};
    SDL_FillRect(s, &a, SDL_MapRGBA(s->format, 200, 200, 200, 255));
    SDL_Rect b{margin + border, margin + border, size - 2 * (margin + border), size - 2 * (margin + border)};
    SDL_FillRect(s, &b, SDL_MapRGBA(s->format, 255, 255, 255, 255));
    auto sprite = Sprite::FromSurface(s, "tile");
    // The surface is freed as soon as the sprite is made, so this code counts on the sprite not
    // needing it any longer.
    SDL_FreeSurface(s);
    return sprite;
}

// Counts every text rendered, at set-up and in the loop, and is printed as text_renders. The ten
// digits and seven fixed labels make 17 before the first frame.
int g_textRenders = 0;
std::shared_ptr<Sprite> RenderText(TTF_Font* font, const std::string& text) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    auto sprite = Sprite::FromSurface(s, text);
    SDL_FreeSurface(s);
    ++g_textRenders;
    return sprite;
}

// An Image placed by its top-left corner in the scene's logical pixels (y down).
Image* Place(Transform* canvas, int x, int y, int w, int h) {
    auto* go = GameObject::Create("Sprite", canvas);
    Transform* t = go->transform();
    // Anchor and pivot both sit at the top-left corner, so the position is the offset between the
    // two corners. Canvas y grows upwards, hence the minus sign: (60, 400) in the scene becomes
    // (60, -400).
    t->SetAnchors({0, 1}, {0, 1});
    t->SetPivot({0, 1});
    t->SetSizeDelta({static_cast<float>(w), static_cast<float>(h)});
    t->SetAnchoredPosition({static_cast<float>(x), static_cast<float>(-y)});
    return go->AddComponent<Image>();
}

// text holds what the image shows now; SetLabel compares against it to avoid rendering the same
// words again.
struct Label {
    int x, y;
    std::string text;
    Image* image = nullptr;
};

// Sets every object to frame f, as the reference's update() + draw().
class SceneDriver : public Component {
  public:
    // Counts updates and picks the scene's state while it is not frozen. Everything drawn follows
    // from this number, so runs with the same frame count show the same pictures.
    int frame = 0;
    bool frozen = false;
    TTF_Font* labelFont = nullptr;
    Transform* canvas = nullptr;
    std::vector<Image*> cells, blocks, digits;
    std::shared_ptr<Sprite> digitSprite[10];
    Label labels[10];
    ParticleSystem* particles = nullptr;
    Image* overlay = nullptr;
    // Kept between frames so that its storage is reused.
    std::vector<Particle> scratch;

    void Update() override {
        // A frozen scene is set once, to frame 37, and then left alone. Applying it again would
        // touch the objects every frame, and the idle modes are meant to measure a scene where
        // nothing changes.
        if (!frozen || !applied_) Apply(frozen ? 37 : frame);
        applied_ = true;
        ++frame;
    }

  private:
    bool applied_ = false;

    // Computes the whole scene from f alone, without using the previous frame, so any frame can be
    // set directly.
    void Apply(int f) {
        // Column and row of the five blocks in each of the three pieces, in steps of 68 logical
        // pixels.
        static const int shape[3][5][2] = {{{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}},
                                           {{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}},
                                           {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}};
        static const int shapeX[3] = {80, 440, 732};
        for (int i = 0; i < 64; ++i)
            cells[i]->SetColor(P[(i + f / 30) % 7]);
        for (int k = 0; k < 3; ++k) {
            // Each piece bobs by up to 12 pixels, a third of a turn apart. At f = 37 the first has
            // 12 * sin(1.85), about 11.5, which floors to 11 and gives y0 = 1471.
            int y0 = 1460 + static_cast<int>(std::floor(12 * std::sin(0.05 * f + 2.094 * k)));
            for (int j = 0; j < 5; ++j)
                blocks[k * 5 + j]->transform()->SetAnchoredPosition(
                    {static_cast<float>(shapeX[k] + 68 * shape[k][j][0]),
                     static_cast<float>(-(y0 + 68 * shape[k][j][1]))});
        }
        long long score = 7LL * f;
        // Fills the digits from the right, with leading zeros. At f = 37 the score is 259, so
        // places 9, 8 and 7 show 9, 5 and 2.
        for (int j = 9; j >= 0; --j, score /= 10) {
            const auto& g = digitSprite[score % 10];
            Image* d = digits[j];
            d->SetSprite(g);
            d->transform()->SetSizeDelta(g->size());
            // Centres the glyph in a slot 64 pixels wide, since digit sprites can differ in width.
            d->transform()->SetAnchoredPosition({220 + 64.0f * j + (64 - g->size().x) / 2, -150});
        }
        char buf[64];
        std::string text[3];
        snprintf(buf, sizeof buf, "LEVEL %d", 1 + f / 300);
        text[0] = buf;
        snprintf(buf, sizeof buf, "COMBO x%d", 1 + (f / 60) % 5);
        text[1] = buf;
        snprintf(buf, sizeof buf, "MOVES %d", f / 100);
        text[2] = buf;
        // Only the first three labels change; the other seven keep the text main gave them.
        for (int i = 0; i < 3; ++i)
            SetLabel(labels[i], text[i]);
        // Logical pixels (y down) -> world units, through the canvas.
        Matrix2D m = canvas->localToWorldMatrix();
        float k = m.ScaleX();
        scratch.resize(200);
        for (int i = 0; i < 200; ++i) {
            // Particle i is t frames into its 60-frame life number b, starting 3 frames ahead of
            // particle i - 1. At f = 37, i = 10 gives 67, so t = 7 and b = 1.
            int t = (f + 3 * i) % 60, b = (f + 3 * i) / 60, g = i % 4;
            // The start is the centre of a board cell: 116 = 60 + 112 / 2 and 456 = 400 + 112 / 2,
            // with cells 120 apart. For b = 1 and g = 2 that is column 7, row 3, or (956, 816).
            double cx = 116 + 120 * ((3 * b + 2 * g) % 8), cy = 456 + 120 * ((5 * b + 3 * g) % 8);
            double a = 2.39996 * i, v = 4 + i % 7;
            // Straight flight at v pixels per frame, plus a fall that grows with the square of t.
            double x = cx + v * t * std::cos(a), y = cy + v * t * std::sin(a) + 0.15 * t * t;
            Particle& p = scratch[i];
            // Moves the origin from the top-left corner to the canvas centre and turns y upwards:
            // (0, 0) becomes (-540, 960) before the matrix is applied.
            p.position = m.Apply({static_cast<float>(std::floor(x)) - LW / 2.0f,
                                  LH / 2.0f - static_cast<float>(std::floor(y))});
            p.size = 16 * k;
            p.rotation = -static_cast<float>((37 * i + 12 * t) % 360);
            // Age, speed and lifetime are set so that the particle system neither moves nor
            // expires a particle; the formula above replaces its simulation.
            p.lifetime = 1e9f;
            p.age = 0;
            p.velocity = {};
            p.angularVelocity = 0;
            // Alpha falls from 255 at birth to 19 at t = 59, so a particle is nearly gone when its
            // next life begins.
            p.color = P[i % 7].WithAlpha((255 - 4 * t) / 255.0f);
        }
        particles->SetParticles(scratch);
        int m2 = f % 120;
        // Alpha climbs from 64 to 124 over 60 frames and back over the next 60: 123 at m2 = 59,
        // 124 at 60, 123 at 61.
        overlay->SetColor(Color(0, 0, 0, (64 + (m2 < 60 ? f % 60 : 60 - f % 60)) / 255.0f));
    }

    void SetLabel(Label& l, const std::string& text) {
        // Text is rendered only when it changes. The sprite test forces the first rendering, when
        // the image has nothing to show yet.
        if (l.image->sprite() && text == l.text) return;
        l.text = text;
        auto s = RenderText(labelFont, text);
        l.image->SetSprite(s);
        l.image->transform()->SetSizeDelta(s->size());
    }
};

}  // namespace

// Builds the scene, steps it for the requested number of frames and prints one line of timings.
// Frames are timed from the end of one Step to the end of the next.
int main(int argc, char** argv) {
    const char* t0env = getenv("BENCH_T0_NS");
    // A launcher can pass its own start time, which makes first_present_ms include loading the
    // process; otherwise the count starts here.
    long long t0 = t0env ? atoll(t0env) : RealNs();
    std::string mode = "active";
    int frames = -1;
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--headless"))
            headless = true;
        else if (argv[i][0] >= '0' && argv[i][0] <= '9')
            frames = atoi(argv[i]);
        else
            mode = argv[i];
    }
    // Every mode except active freezes the scene; the two flags below then add redrawing or
    // pacing.
    const bool frozen = mode != "active";
    const bool redrawAll = mode == "idle_redraw";
    const bool paced = mode == "idle60";
    if (frames < 0) frames = frozen ? 600 : 3000;

    if (TTF_Init() != 0) return 1;
    Engine engine(1.0 / 60.0);
    DisplayOptions o;
    o.width = WW;
    o.height = WH;
    o.headless = headless;
    o.resizable = false;
    Display display(o);
    if (!display.ok()) return 1;
    display.Attach(engine);

    TTF_Font* digitFont = TTF_OpenFont((std::string(FONT_DIR) + "DejaVuSans-Bold.ttf").c_str(), 96);
    TTF_Font* labelFont = TTF_OpenFont((std::string(FONT_DIR) + "DejaVuSans.ttf").c_str(), 44);
    if (!digitFont || !labelFont) {
        fprintf(stderr, "font: %s\n", TTF_GetError());
        return 1;
    }

    auto* root = GameObject::Create("Canvas");
    root->AddComponent<Canvas>();
    root->AddComponent<CanvasScaler>()->SetMatchWidthOrHeight(0.5f);
    Transform* canvas = root->transform();
    auto* driver = GameObject::Create("Driver")->AddComponent<SceneDriver>();
    driver->frozen = frozen;
    driver->labelFont = labelFont;
    driver->canvas = canvas;
    auto cell = Tile(112, 4, 8), block = Tile(64, 2, 4);
    for (int i = 0; i < 64; ++i) {
        Image* img = Place(canvas, 60 + 120 * (i % 8), 400 + 120 * (i / 8), 112, 112);
        img->SetSprite(cell);
        img->SetRaycastTarget(false);
        driver->cells.push_back(img);
    }
    for (int i = 0; i < 15; ++i) {
        Image* img = Place(canvas, 0, 0, 64, 64);
        img->SetSprite(block);
        // The three pieces take palette entries 0, 3 and 6.
        img->SetColor(P[3 * (i / 5) % 7]);
        driver->blocks.push_back(img);
    }
    // All ten digits are rendered once here, so a changing score only swaps sprites and costs no
    // text rendering.
    for (int d = 0; d < 10; ++d)
        driver->digitSprite[d] = RenderText(digitFont, std::string(1, static_cast<char>('0' + d)));
    for (int j = 0; j < 10; ++j)
        driver->digits.push_back(Place(canvas, 0, 150, 1, 1));
    static const int pos[10][2] = {{40, 40},   {700, 40},   {40, 300},   {700, 300},  {476, 90},
                                   {60, 1760}, {300, 1760}, {500, 1760}, {680, 1760}, {940, 1760}};
    static const char* fixed[7] = {"BEST 987654", "SCORE", "Restart", "Undo", "Menu", "Sound: on", "Hint"};
    for (int i = 0; i < 10; ++i) {
        Label& l = driver->labels[i];
        l.x = pos[i][0];
        l.y = pos[i][1];
        // One pixel in size until a text is set; the sprite's size then replaces it.
        l.image = Place(canvas, l.x, l.y, 1, 1);
        if (i >= 3) {
            l.text = fixed[i - 3];
            auto s = RenderText(labelFont, l.text);
            l.image->SetSprite(s);
            l.image->transform()->SetSizeDelta(s->size());
        }
    }
    auto* pgo = GameObject::Create("Particles", canvas);
    driver->particles = pgo->AddComponent<ParticleSystem>();
    driver->particles->trails = false;
    driver->particles->fadeOut = false;
    driver->particles->gravity = 0;  // positions come from the formula
    driver->particles->SetMaterial(Tile(16, 0, 0));
    // Created after everything else on the canvas, which makes it the last child, and sized to
    // cover the whole scene.
    driver->overlay = Place(canvas, 0, 0, LW, LH);

    std::vector<double> stamps;
    // Reserved up front so that no reallocation falls inside the timed loop.
    stamps.reserve(static_cast<size_t>(frames));
    double firstPresentMs = 0, cpuAtFirst = 0, deadline = 0;
    uint64_t drawnBefore = 0;
    for (int n = 0; n < frames && !display.quitRequested(); ++n) {
        // Asked for before each Step; without it the display would skip the unchanged frames.
        if (redrawAll) display.RequestRedraw();
        engine.Step();
        double now = MonoMs();
        stamps.push_back(now);
        // The first frame carries the start-up work, so processor time and drawn frames are
        // counted from its end.
        if (n == 0) {
            firstPresentMs = (RealNs() - t0) / 1e6;
            cpuAtFirst = CpuMs();
            deadline = now;
            drawnBefore = display.stats().framesDrawn;
        }
        if (paced) {
            // The deadline moves by a fixed amount instead of starting from the current time.
            // SDL_Delay takes whole milliseconds, and the fraction cut off is made up by the next
            // wait. After a slow frame the waits shrink or vanish until the schedule is met again.
            deadline += 1000.0 / 60.0;
            double wait = deadline - MonoMs();
            if (wait > 0) SDL_Delay(static_cast<Uint32>(wait));
        }
    }
    // Read before the optional screenshot, so that its cost stays out of the figure.
    double loopCpu = CpuMs() - cpuAtFirst;
    if (const char* shot = getenv("BENCH_SHOT")) display.Screenshot(shot);

    std::vector<double> dt;
    for (size_t i = 1; i < stamps.size(); ++i)
        dt.push_back(stamps[i] - stamps[i - 1]);
    std::sort(dt.begin(), dt.end());
    // Intervals, one fewer than frames; at least 1, so that a run of a single frame doesn't divide
    // by zero.
    size_t n = std::max<size_t>(1, dt.size());
    double mean = (stamps.back() - stamps.front()) / static_cast<double>(n);
    printf(
        "RESULT impl=engine renderer=%s%s mode=%s frames=%zu first_present_ms=%.1f frame_median_ms=%.3f "
        "frame_p95_ms=%.3f frame_mean_ms=%.3f loop_cpu_ms_per_frame=%.3f text_renders=%d presents=%llu\n",
        display.rendererName(), headless ? "-headless" : "", mode.c_str(), stamps.size(), firstPresentMs,
        dt.empty() ? 0 : dt[dt.size() / 2], dt.empty() ? 0 : dt[dt.size() * 95 / 100], mean,
        loopCpu / static_cast<double>(n), g_textRenders,
        static_cast<unsigned long long>(display.stats().framesDrawn - drawnBefore + 1));
    display.Detach();
    // The label font is used by the driver's updates, so it is closed only after the last Step,
    // and both fonts are closed before TTF_Quit.
    TTF_CloseFont(digitFont);
    TTF_CloseFont(labelFont);
    TTF_Quit();
    return 0;
}
