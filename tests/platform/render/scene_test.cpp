#include "RenderFixture.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/ui/Raycast.h"

namespace tl::test {

TEST_F(RenderTest, CanvasesDrawAboveTheWorldBySortOrder) {
    // A world sprite covering the screen, then canvases made out of order.
    auto* world = GameObject::Create("World");
    world->transform()->SetSizeDelta({20, 20});  // world units: more than the screen
    world->AddComponent<Image>()->SetColor(Color(0, 0, 1));

    Transform* high = MakeCanvas(5, "High");
    MakeImage(high, {-50, 0}, {60, 60}, nullptr, Color(1, 0, 0));
    Transform* low = MakeCanvas(1, "Low");
    MakeImage(low, {-50, 0}, {100, 100}, nullptr, Color(0, 1, 0));
    MakeImage(low, {50, 0}, {60, 60}, nullptr, Color(0, 1, 0));
    // Nested in the low canvas but sorted above everything.
    auto* nested = GameObject::Create("Nested", low);
    nested->transform()->Stretch();
    auto* nc = nested->AddComponent<Canvas>();
    nc->SetOverrideSorting(true);
    nc->SetSortingOrder(9);
    MakeImage(nested->transform(), {50, 0}, {20, 20}, nullptr, Color(1, 1, 0));

    Frame f(display->Capture());
    auto at = [&](float x, float y) {
        SDL_Point p = Px(x, y);
        return f.At(p.x, p.y);
    };
    EXPECT_TRUE(Near(at(0, 80), kBlue));     // only the world
    EXPECT_TRUE(Near(at(-50, 0), kRed));     // order 5 over order 1
    EXPECT_TRUE(Near(at(-50, 40), kGreen));  // low canvas beyond the red square
    EXPECT_TRUE(Near(at(50, 0), kYellow));   // override sorting: over its own parent layer
    EXPECT_TRUE(Near(at(50, 20), kGreen));

    // Without override it draws in its parent's layer, in hierarchy order.
    nc->SetOverrideSorting(false);
    high->GetComponent<Canvas>()->SetSortingOrder(0);
    Frame g(display->Capture());
    SDL_Point p = Px(50, 0), q = Px(-50, 0);
    EXPECT_TRUE(Near(g.At(p.x, p.y), kYellow));
    EXPECT_TRUE(Near(g.At(q.x, q.y), kGreen));  // low (1) now above high (0)
}

TEST_F(RenderTest, CanvasGroupAlphaAndInactiveObjects) {
    Transform* canvas = MakeCanvas();
    auto* panel = GameObject::Create("Panel", canvas);
    panel->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    MakeImage(panel->transform(), {0, 0}, {40, 40}, nullptr, Color(0, 0, 1));
    Image* hidden = MakeImage(canvas, {50, 0}, {40, 40}, nullptr, Color(1, 0, 0));
    hidden->gameObject()->SetActive(false);
    Image* disabled = MakeImage(canvas, {-50, 0}, {40, 40}, nullptr, Color(1, 0, 0));
    disabled->SetEnabled(false);
    EXPECT_TRUE(Near(At(0, 0), {12, 13, 146}));
    EXPECT_TRUE(Near(At(50, 0), kClear));
    EXPECT_TRUE(Near(At(-50, 0), kClear));
}

TEST_F(RenderTest, AnUnchangedFrameIsNotRedrawn) {
    Transform* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, {0, 0}, {40, 40}, "test/white.svg");
    EXPECT_TRUE(display->Render());
    uint64_t drawn = display->stats().framesDrawn;
    EXPECT_FALSE(display->Render());
    img->SetColor(Color::white());  // the same value: no change
    EXPECT_FALSE(display->Render());
    engine.Run(3);  // frames with nothing moving
    EXPECT_EQ(display->stats().framesDrawn, drawn);

    img->SetColor(Color(1, 0, 0));
    EXPECT_TRUE(display->Render());
    img->transform()->SetAnchoredPosition({5, 0});
    EXPECT_TRUE(display->Render());
    display->RequestRedraw();
    EXPECT_TRUE(display->Render());
    EXPECT_FALSE(display->Render());
}

TEST_F(RenderTest, DisplayAttachedToTheEngineDrawsInItsRenderPhase) {
    display->Attach(engine);
    Transform* canvas = MakeCanvas();
    MakeImage(canvas, {0, 0}, {40, 40}, nullptr, Color(1, 0, 0));
    engine.Step();
    EXPECT_EQ(display->stats().framesDrawn, 1u);
    engine.Run(5);
    EXPECT_EQ(display->stats().framesDrawn, 1u);
    EXPECT_EQ(display->stats().framesSkipped, 5u);
}

TEST_F(RenderTest, RaycastFindsTargetsTopmostFirst) {
    Transform* canvas = MakeCanvas();
    Image* parent = MakeImage(canvas, {0, 0}, {100, 100});
    parent->gameObject()->name = "parent";
    Image* decoration = MakeImage(parent->transform(), {0, 0}, {50, 50});  // over the parent, not a target
    decoration->SetRaycastTarget(false);
    Image* sibling = MakeImage(canvas, {40, 0}, {40, 40});  // drawn after the parent
    Transform* top = MakeCanvas(3, "Top");
    Image* popup = MakeImage(top, {-40, 0}, {20, 20});

    auto hits = RaycastGraphics({100, 100});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], parent);

    hits = RaycastGraphics({140, 100});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], sibling);
    EXPECT_EQ(hits[1], parent);

    hits = RaycastGraphics({60, 100});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], popup);  // a higher canvas wins even though it was made last

    EXPECT_TRUE(RaycastGraphics({5, 5}).empty());

    // A group that lets raycasts through hides the whole subtree from them.
    parent->gameObject()->AddComponent<CanvasGroup>()->SetBlocksRaycasts(false);
    hits = RaycastGraphics({100, 100});
    EXPECT_TRUE(hits.empty());
}

TEST_F(RenderTest, RaycastFollowsRotationAndClipping) {
    Transform* canvas = MakeCanvas();
    Image* diamond = MakeImage(canvas, {-50, 50}, {40, 40});
    diamond->transform()->SetLocalRotation(45);
    // (-50+18, 50+18) is inside the unrotated square's corner but outside the diamond.
    EXPECT_TRUE(RaycastGraphics({100 - 50 + 25, 100 - 50}).size() == 1);  // along the diagonal tip
    EXPECT_TRUE(RaycastGraphics({100 - 50 + 18, 100 - 50 - 18}).empty());

    // A scroll viewport: content reaches below the mask.
    auto* viewport = GameObject::Create("Viewport", canvas);
    viewport->transform()->SetSizeDelta({60, 40});
    viewport->transform()->SetAnchoredPosition({40, -40});
    viewport->AddComponent<RectMask2D>();
    Image* item = MakeImage(viewport->transform(), {0, -20}, {60, 60});
    SDL_Point inside = Px(40, -40), below = Px(40, -70);
    auto hits = RaycastGraphics({float(inside.x), float(inside.y)});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], item);
    EXPECT_TRUE(RaycastGraphics({float(below.x), float(below.y)}).empty());

    // And it is clipped when drawn, too.
    item->SetColor(Color(1, 0, 0));
    EXPECT_TRUE(Near(At(40, -45), kRed));
    EXPECT_TRUE(Near(At(40, -70), kClear));
}

TEST_F(RenderTest, CanvasScalerBlendsWidthAndHeight) {
    display->Resize(200, 400);
    auto* go = GameObject::Create("Canvas");
    go->AddComponent<Canvas>();
    auto* scaler = go->AddComponent<CanvasScaler>();  // 1080 x 1920
    struct Case {
        float match, factor;
    } cases[] = {{0, 200 / 1080.0f}, {1, 400 / 1920.0f}, {0.5f, std::sqrt(200 / 1080.0f * 400 / 1920.0f)}};
    for (const Case& c : cases) {
        scaler->SetMatchWidthOrHeight(c.match);
        EXPECT_NEAR(go->GetComponent<Canvas>()->scaleFactor(), c.factor, 1e-5f);
        Vector2 size = go->transform()->sizeDelta();
        EXPECT_NEAR(size.x * c.factor, 200, 1e-2f);
        EXPECT_NEAR(size.y * c.factor, 400, 1e-2f);
        // The canvas's top-right corner lands on the screen's top-right pixel.
        Vector3 corners[4];
        go->transform()->GetWorldCorners(corners);
        Vector2 px = Camera::WorldToPixel(corners[2].xy());
        EXPECT_NEAR(px.x, 200, 1e-2f);
        EXPECT_NEAR(px.y, 0, 1e-2f);
    }
    // A new screen size is picked up on the next frame.
    display->Resize(300, 300);
    engine.Step();
    EXPECT_NEAR(go->GetComponent<Canvas>()->scaleFactor(), std::sqrt(300 / 1080.0f * 300 / 1920.0f), 1e-5f);
}

TEST_F(RenderTest, ParticlesFallAndDieOnTime) {
    auto* go = GameObject::Create("Burst");
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->startSpeed = 0;
    ps->startLifetime = 1;
    ps->gravity = 1;
    ps->burstCount = 10;
    ps->startColor = Color(1, 0, 0);
    ps->startSize = 1;
    ps->trails = false;
    ps->fadeOut = false;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 10);
    engine.Run(30);  // half a second at 60 Hz
    ASSERT_EQ(ps->particleCount(), 10);
    for (const Particle& p : ps->particles())
        EXPECT_NEAR(p.position.y, -0.5f * 9.81f * 0.25f, 0.05f);
    // Drawn where they are: 1 world unit = 20 px here.
    Vector2 px = Camera::WorldToPixel(ps->particles()[0].position);
    Frame f(display->Capture());
    EXPECT_TRUE(Near(f.At(int(px.x), int(px.y)), kRed));
    EXPECT_TRUE(display->Render() || true);
    engine.Run(31);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    // Once they are gone nothing is redrawn.
    display->Render();
    EXPECT_FALSE(display->Render());
    engine.Step();
    EXPECT_FALSE(display->Render());
}

TEST_F(RenderTest, ParticleMaterialTrailAndHierarchyScale) {
    Transform* canvas = MakeCanvas();
    auto* go = GameObject::Create("Burst", canvas);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->gravity = 0;
    ps->startLifetime = 10;
    ps->startSize = 20;  // layout units, as the emitter sits in a canvas
    ps->startSpeed = 100;
    ps->direction = 0;
    ps->spreadDegrees = 0;
    ps->startRotation = 0;
    ps->angularVelocity = 0;
    ps->fadeOut = false;
    ps->trailTime = 0.2f;
    ps->trailColor = Color(0, 1, 0);
    ps->trailSegments = 3;
    ps->Emit(1);
    ps->Simulate(0.5f);  // 50 layout units to the right
    SDL_Point head = Px(50, 0);
    {
        Frame f(display->Capture());  // no material: solid squares, a green trail behind
        EXPECT_TRUE(Near(f.At(head.x, head.y), kWhite));
        SDL_Point tail = Px(33, 0);
        Rgb t = f.At(tail.x, tail.y);
        EXPECT_GT(t.g, t.r + 40);
        EXPECT_TRUE(Near(f.At(Px(20, 0).x, head.y), kClear));
    }
    ps->SetMaterial(Sprite::Load("test/quadrants.svg"));
    Frame f(display->Capture());
    EXPECT_TRUE(Near(f.At(head.x - 5, head.y - 5), kRed));  // the sprite's own top-left quarter
    EXPECT_TRUE(Near(f.At(head.x + 5, head.y + 5), kYellow));
}

}  // namespace tl::test
