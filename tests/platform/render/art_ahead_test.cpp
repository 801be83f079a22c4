// Art made ahead of its first draw, and the soft blend that stands in for SDL's.
#include <chrono>
#include <thread>

#include "RenderFixture.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/SoftBlit.h"
#include "platform/render/Sprite.h"

namespace tl::test {

// A plain blended copy drawn by SoftBlend is the copy SDL's own blitter makes, pixel for pixel:
// clear texels, solid ones and every partial alpha, clipped, cut off at the target's edge and
// at widths that are no multiple of four.
TEST(SoftBlend, BlendsExactlyAsSdlDoes) {
    const int kSrcW = 23, kSrcH = 9, kDstW = 40, kDstH = 20;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kSrcW, kSrcH, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(src);
    const Uint8 alphas[] = {0, 0, 0, 0, 255, 255, 255, 255, 1, 127, 128, 254, 255, 0, 64, 200};
    for (int y = 0; y < kSrcH; ++y)
        for (int x = 0; x < kSrcW; ++x) {
            Uint32 a = alphas[(x + 3 * y) % 16];
            static_cast<Uint32*>(src->pixels)[y * src->pitch / 4 + x] =
                a << 24 | Uint32(x * 11 % 256) << 16 | Uint32(y * 29 % 256) << 8 | Uint32((x * y * 7) % 256);
        }
    struct Case {
        const char* what;
        SDL_Rect srcRect;
        int x, y;
        SDL_Rect clip;
    };
    const Case cases[] = {
        {"whole", {0, 0, kSrcW, kSrcH}, 5, 4, {0, 0, kDstW, kDstH}},
        {"part of the source", {3, 2, 13, 5}, 1, 1, {0, 0, kDstW, kDstH}},
        {"clipped", {0, 0, kSrcW, kSrcH}, 5, 4, {9, 6, 7, 3}},
        {"off the left and top", {0, 0, kSrcW, kSrcH}, -6, -3, {0, 0, kDstW, kDstH}},
        {"off the right and bottom", {0, 0, kSrcW, kSrcH}, 30, 15, {0, 0, kDstW, kDstH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_Surface* ours = SDL_CreateRGBSurfaceWithFormat(0, kDstW, kDstH, 32, SDL_PIXELFORMAT_RGB888);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, kDstW, kDstH, 32, SDL_PIXELFORMAT_RGB888);
        ASSERT_TRUE(ours && sdl);
        for (int i = 0; i < kDstW * kDstH; ++i) {
            Uint32 p = Uint32(i * 2654435761u) & 0xFFFFFF;
            static_cast<Uint32*>(ours->pixels)[i] = p;
            static_cast<Uint32*>(sdl->pixels)[i] = p;
        }
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        SDL_SetClipRect(sdl, &c.clip);
        SDL_Rect at{c.x, c.y, c.srcRect.w, c.srcRect.h};
        SDL_Rect from = c.srcRect;
        ASSERT_EQ(SDL_BlitSurface(src, &from, sdl, &at), 0);

        PixelView s{static_cast<Uint32*>(src->pixels), src->pitch / 4, kSrcW, kSrcH, true};
        PixelView d{static_cast<Uint32*>(ours->pixels), ours->pitch / 4, kDstW, kDstH, false};
        SoftBlend(s, c.srcRect, d, c.x, c.y, c.clip);
        int differing = 0;
        for (int i = 0; i < kDstW * kDstH; ++i)
            differing += (static_cast<Uint32*>(ours->pixels)[i] & 0xFFFFFF) !=
                         (static_cast<Uint32*>(sdl->pixels)[i] & 0xFFFFFF);
        EXPECT_EQ(differing, 0);
        SDL_FreeSurface(ours);
        SDL_FreeSurface(sdl);
    }
    SDL_FreeSurface(src);
}

class ArtAheadTest : public RenderTest {
  protected:
    // Draws until the rasters made ahead have all come back from the workers.
    void RenderUntilLanded() {
        for (int i = 0; i < 500 && (i < 2 || display->textures().pending() > 0); ++i) {
            display->Render(true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_EQ(display->textures().pending(), 0u);
    }
};

// Hidden art that grows in from nothing (a banner) and a burst that is idle until it plays
// are made ahead: their first frames, the growing ones and the burst's rasterise nothing, the
// art stays through sweeps, and once the layout moves them it is made again at the new size
// and the old sizes go.
TEST_F(ArtAheadTest, HiddenArtMadeAheadCostsItsFirstFramesNothing) {
    Transform* canvas = MakeCanvas();
    MakeImage(canvas, {0, 0}, {200, 200}, nullptr, Color::FromRGBA8(30, 30, 60));  // something shown
    Transform* group = GameObject::Create("Group", canvas)->transform();
    Image* banner = MakeImage(group, {0, 0}, {50, 30}, "test/quadrants.svg");
    banner->gameObject()->SetActive(false);
    auto* burstGo = GameObject::Create("Burst", canvas);
    burstGo->transform()->SetAnchoredPosition({70, 70});  // clear of the banner
    auto* burst = burstGo->AddComponent<ParticleSystem>();
    burst->SetMaterial(Sprite::Load("test/white.svg"));
    burst->burstCount = 8;
    burst->startSize = {10, 20};
    burst->endSizeMultiplier = 2;
    burst->startSpeed = 30;
    display->Warm({{banner->gameObject(), {1.6f, 1.6f}}, {burstGo, {1, 1}}});
    RenderUntilLanded();
    const int made = display->textures().uploads();
    EXPECT_EQ(made, 2);  // the banner at 80 x 48, the burst's art at its largest size
    for (int i = 0; i < 3; ++i)
        display->Render(true);
    display->textures().Sweep(0);  // unused, yet kept

    banner->gameObject()->SetActive(true);
    for (float k = 0.1f; k < 1.6f; k += 0.1f) {
        banner->transform()->SetLocalScale({k, k, 1});
        display->Render();
    }
    banner->transform()->SetLocalScale({1.6f, 1.6f, 1});
    for (int i = 0; i < 10; ++i)
        display->Render();
    burst->Play();
    for (int i = 0; i < 20; ++i) {
        engine.Step();
        display->Render();
    }
    EXPECT_EQ(display->textures().uploads(), made);
    EXPECT_TRUE(Near(At(-16, -4), kBlue));  // the lower left quadrant of the grown banner

    // The layout moves the banner's parent: the art is made again at the new size, and the
    // old size is let go (swept once unused).
    group->SetLocalScale({0.5f, 0.5f, 1});
    banner->gameObject()->SetActive(false);
    RenderUntilLanded();
    EXPECT_EQ(display->textures().uploads(), made + 1);
    const size_t held = display->textures().count();
    for (int i = 0; i < 2; ++i)
        display->Render(true);
    display->textures().Sweep(0);
    EXPECT_LT(display->textures().count(), held);
}

}  // namespace tl::test
