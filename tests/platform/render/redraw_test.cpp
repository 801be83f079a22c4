// A frame drawn only where it changed must be the frame drawn whole, pixel for pixel.
#include <cmath>
#include <functional>

#include "RenderFixture.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/DrawList.h"
#include "platform/render/Sprite.h"

namespace tl::test {

namespace {

// The square's side is the same both ways, and the default serial is shared by all quads, so two
// calls with the same owner, place and size give commands that describe the same drawing. A test
// passes another serial to stand for changed art.
DrawCommand Quad(const void* owner, float x, float y, float size, uint64_t serial = 7) {
    DrawCommand c;
    c.owner = owner;
    c.dst = {x, y, size, size};
    c.serial = serial;
    return c;
}

// Counts the rectangles that hold the pixel instead of answering yes or no, so a result of 2 would
// reveal an overlap. Right and bottom edges are exclusive, as in SDL: a rectangle at x = 10 with w
// = 20 holds pixels 10 to 29.
int64_t Covered(const DirtyRegion& region, int x, int y) {
    int64_t n = 0;
    for (const SDL_Rect& r : region.rects())
        n += x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h;
    return n;
}

}  // namespace

TEST(DrawListDiff, MarksWhatChangedAndOnlyThat) {
    const SDL_Rect screen{0, 0, 400, 400};
    // Only the addresses serve, as distinct identities; the values are never set or read.
    int a, b, c;  // owners
    auto list = [&](std::initializer_list<DrawCommand> cmds) {
        auto l = std::make_unique<DrawList>();
        for (const DrawCommand& cmd : cmds)
            l->Add(cmd, screen);
        return l;
    };
    auto before = list({Quad(&a, 10, 10, 20), Quad(&b, 100, 100, 20), Quad(&c, 300, 300, 20)});
    struct Case {
        const char* what;
        std::unique_ptr<DrawList> after;
        std::vector<SDL_Point> dirty, clean;
    };
    // Owner, place and serial stay as in the first list, so the colour alone has to be enough to
    // mark it.
    DrawCommand recoloured = Quad(&b, 100, 100, 20);
    recoloured.color = {255, 0, 0, 255};
    DrawCommand untracked = Quad(&b, 100, 100, 20, 0);
    untracked.texture = reinterpret_cast<SDL_Texture*>(&b);  // never dereferenced
    // The probe points are the centres of the 20 px quads: (110, 110) lies in the one at 100 to
    // 120. A moved quad is dirty at both its old and its new place, hence two points in that case.
    Case cases[] = {
        {"nothing",
         list({Quad(&a, 10, 10, 20), Quad(&b, 100, 100, 20), Quad(&c, 300, 300, 20)}),
         {},
         {{20, 20}, {110, 110}, {310, 310}}},
        {"moved",
         list({Quad(&a, 10, 10, 20), Quad(&b, 150, 100, 20), Quad(&c, 300, 300, 20)}),
         {{110, 110}, {160, 110}},
         {{20, 20}, {310, 310}}},
        {"recoloured",
         list({Quad(&a, 10, 10, 20), recoloured, Quad(&c, 300, 300, 20)}),
         {{110, 110}},
         {{20, 20}, {310, 310}}},
        {"other art",
         list({Quad(&a, 10, 10, 20), Quad(&b, 100, 100, 20, 8), Quad(&c, 300, 300, 20)}),
         {{110, 110}},
         {{20, 20}}},
        {"gone", list({Quad(&a, 10, 10, 20), Quad(&c, 300, 300, 20)}), {{110, 110}}, {{20, 20}, {310, 310}}},
        {"new",
         list({Quad(&a, 10, 10, 20), Quad(&b, 100, 100, 20), Quad(&c, 300, 300, 20),
               Quad(&c + 1, 200, 20, 20)}),
         {{210, 30}},
         {{20, 20}, {110, 110}, {310, 310}}},
        // The order between a and b swapped: one of them is drawn anew (a: once costs less than
        // b at its old and new place).
        {"reordered",
         list({Quad(&b, 100, 100, 20), Quad(&a, 10, 10, 20), Quad(&c, 300, 300, 20)}),
         {{20, 20}},
         {{310, 310}}},
        {"texture without identity",
         list({Quad(&a, 10, 10, 20), untracked, Quad(&c, 300, 300, 20)}),
         {{110, 110}},
         {{20, 20}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        DirtyRegion region;
        region.Reset(400, 400);
        // Called on the newer list with the older one as the argument; the region has to be reset
        // to the screen size first.
        k.after->Diff(*before, region);
        // Exactly 1, not at least 1: a pixel in two rectangles would fail too.
        for (SDL_Point p : k.dirty)
            EXPECT_EQ(Covered(region, p.x, p.y), 1) << p.x << "," << p.y;
        for (SDL_Point p : k.clean)
            EXPECT_EQ(Covered(region, p.x, p.y), 0) << p.x << "," << p.y;
    }
}

TEST(DrawListAdd, DropsWhatTouchesNoPixel) {
    const SDL_Rect screen{0, 0, 100, 100};
    int owner;
    const float nan = std::nanf("");
    DrawList list;
    list.Add(Quad(&owner, 10, 10, 20), screen);      // kept
    list.Add(Quad(&owner, 500, 10, 20), screen);     // off screen
    list.Add(Quad(&owner, nan, 10, 20), screen);     // a degenerate transform
    list.Add(Quad(&owner, 10, 10, 1e30f), screen);   // far too large to place
    DrawCommand clipped = Quad(&owner, 10, 10, 20);  // clipped away
    clipped.hasClip = true;
    // The quad ends near 30 and the clip starts at 60, so they share no pixel although each is on
    // the screen.
    clipped.clip = {60, 60, 10, 10};
    list.Add(clipped, screen);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.commands()[0].bounds.x, 9);  // a spare pixel around for rounding
}

TEST(DirtyRegion, MergesIntoAFewRectanglesThatNeverOverlap) {
    DirtyRegion region;
    region.Reset(1000, 1000);
    // The strides scatter the squares: i = 10 gives (70, 530). Corners stay below 900, so with a
    // side of 30 none of these squares reaches the 1000 px edge.
    for (int i = 0; i < 50; ++i)
        region.Add({(i * 97) % 900, (i * 53) % 900, 30, 30});
    // What remains is 0 to 50 on both axes, which also overlaps the square from i = 0. Pixel (0,
    // 0) must still be covered once, not twice.
    region.Add({-50, -50, 100, 100});  // clipped to the screen
    EXPECT_LE(region.rects().size(), DirtyRegion::kMaxRects);
    for (size_t i = 0; i < region.rects().size(); ++i)
        for (size_t j = i + 1; j < region.rects().size(); ++j) {
            // SDL wants somewhere to write the intersection; only the returned yes or no matters
            // here. Rectangles that merely touch along an edge do not intersect.
            SDL_Rect both;
            EXPECT_FALSE(SDL_IntersectRect(&region.rects()[i], &region.rects()[j], &both));
        }
    // Merging may grow the area but must not lose any of it: the centre of every added square,
    // such as (85, 545) for i = 10, is still covered.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Covered(region, (i * 97) % 900 + 15, (i * 53) % 900 + 15), 1);
    EXPECT_EQ(Covered(region, 0, 0), 1);
}

// One scene with every kind of drawing, changed step by step; after each step the frame as
// kept must equal the same state drawn whole.
TEST_F(RenderTest, AFrameDrawnWhereItChangedEqualsTheWholeFrame) {
    Transform* canvas = MakeCanvas();
    Image* back = MakeImage(canvas, {0, 0}, {200, 200}, "test/white.svg", Color::FromRGBA8(40, 60, 90));
    auto frame = Sprite::Load("test/frame.svg");
    ASSERT_TRUE(frame);
    frame->SetBorder({16, 16, 16, 16});
    Image* panel = MakeImage(canvas, {-30, 40}, {110, 70});
    panel->SetSprite(frame);
    panel->SetType(Image::Type::Sliced);
    Image* a = MakeImage(canvas, {-20, -20}, {50, 50}, "test/quadrants.svg");
    // Translucent and overlapping a, so these pixels depend on what lies beneath and on the order.
    // Blending it twice, or over stale pixels, would show in the comparison.
    Image* b = MakeImage(canvas, {5, -5}, {50, 50}, "test/white.svg", Color(0, 0.8f, 0, 0.6f));
    Image* turned = MakeImage(canvas, {60, 60}, {40, 30}, "test/quadrants.svg");
    turned->transform()->SetLocalRotation(30);
    Image* bar = MakeImage(canvas, {0, -80}, {150, 20}, "test/white.svg", Color(1, 0.6f, 0));
    bar->SetType(Image::Type::Filled);
    bar->SetFillMethod(Image::FillMethod::Horizontal);
    bar->SetFillAmount(0.4f);
    auto* maskGo = GameObject::Create("Mask", canvas);
    maskGo->transform()->SetSizeDelta({60, 40});
    maskGo->transform()->SetAnchoredPosition({60, -40});
    maskGo->AddComponent<RectMask2D>();
    // Wider and taller than the mask, so its visible edges come from the clip and not from its own
    // rectangle.
    Image* clipped = MakeImage(maskGo->transform(), {10, 0}, {80, 80}, "test/quadrants.svg");
    auto* burst = GameObject::Create("Burst", canvas)->AddComponent<ParticleSystem>();
    burst->gravity = 0;
    // Far longer than the 0.3 seconds simulated below, so no particle expires between steps.
    burst->startLifetime = 10;
    burst->startSize = 6;
    burst->startSpeed = 40;
    burst->Emit(12);
    Transform* top = MakeCanvas(5, "Top");
    Image* popup = MakeImage(top, {0, 0}, {90, 90}, "test/white.svg", Color(0.9f, 0.2f, 0.2f));
    popup->gameObject()->SetActive(false);

    struct Step {
        const char* what;
        std::function<void()> change;
        bool partial;  // drawn only where it changed (false: most of the screen changed)
    };
    // The steps run in this order, each on the state the last one left. Index 3 puts b back where
    // it was, after back, panel and a. Destroying b has to come after every step that uses it.
    const Step steps[] = {
        {"moved under another",
         [&] {
             a->transform()->SetAnchoredPosition({-13, -24});
         },
         true},
        {"recoloured", [&] { b->SetColor(Color(0.2f, 0.2f, 1, 0.5f)); }, true},
        {"order swapped", [&] { b->transform()->SetAsFirstSibling(); }, true},
        {"order back", [&] { b->transform()->SetSiblingIndex(3); }, true},
        {"hidden", [&] { a->SetEnabled(false); }, true},
        {"shown", [&] { a->SetEnabled(true); }, true},
        {"turned", [&] { turned->transform()->SetLocalRotation(47); }, true},
        {"filled further", [&] { bar->SetFillAmount(0.75f); }, true},
        {"panel resized",
         [&] {
             // Wider but lower: some pixels are newly covered while others are given back to the
             // background, and both kinds must be redrawn.
             panel->transform()->SetSizeDelta({120, 64});
         },
         true},
        {"mask moved",
         [&] {
             // The clip and the child under it move together here; the next step moves the child
             // alone beneath a resting clip.
             maskGo->transform()->SetAnchoredPosition({50, -45});
         },
         true},
        {"clipped child moved",
         [&] {
             // The child's right edge is now 25 from the mask's centre while the mask reaches 30,
             // so a strip that was covered before becomes bare.
             clipped->transform()->SetAnchoredPosition({-15, 5});
         },
         true},
        {"particles flew", [&] { burst->Simulate(0.3f); }, true},
        {"popup shown", [&] { popup->gameObject()->SetActive(true); }, true},
        {"popup faded", [&] { popup->SetColor(Color(0.9f, 0.2f, 0.2f, 0.4f)); }, true},
        {"layers swapped", [&] { top->GetComponent<Canvas>()->SetSortingOrder(-5); }, true},
        {"destroyed", [&] { DestroyImmediate(b->gameObject()); }, true},
        {"background recoloured", [&] { back->SetColor(Color::FromRGBA8(90, 60, 40)); }, false},
    };
    // The scene must match before anything changes, or a later failure would not point to its own
    // step.
    EXPECT_EQ(display->CompareWithWholeFrame(), 0);
    // A small image swept across the turned one and the particles: they are drawn again clipped
    // to a different rectangle each time, and must sample the same texels however clipped.
    Image* wide = MakeImage(canvas, {-40, -50}, {110, 70}, "test/quadrants.svg");
    wide->transform()->SetLocalRotation(37.3f);
    Image* sweep = MakeImage(canvas, {30, 50}, {9, 7}, nullptr, Color(1, 1, 1, 0.5f));
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        // Runs from x = -95 to about 88 while sinking and hopping 30 units up and down. The
        // fractional steps keep changing how the small image lies on the pixel grid.
        sweep->transform()->SetAnchoredPosition({-95.0f + 3.1f * k, (k % 2 ? 20.0f : -10.0f) - 1.3f * k});
        EXPECT_TRUE(display->Render());
        // Stops at the first mismatch, whereas the steps below carry on so that each one is
        // reported.
        ASSERT_EQ(display->CompareWithWholeFrame(), 0);
    }
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // The counter runs on over the whole test, so only its growth in this step counts.
        uint64_t partialBefore = display->stats().framesPartial;
        s.change();
        EXPECT_TRUE(display->Render());
        EXPECT_EQ(display->stats().framesPartial - partialBefore, s.partial ? 1u : 0u);
        if (s.partial) {
            // A frame counted as partial could still repaint nearly everything; this limits it to
            // less than half of the screen.
            EXPECT_LT(display->stats().lastDrawnPixels, kW * kH / 2);
        }
        EXPECT_EQ(display->CompareWithWholeFrame(), 0);
    }
}

TEST_F(RenderTest, NothingChangedDrawsNothingAndAResizeDrawsAll) {
    Transform* canvas = MakeCanvas();
    MakeImage(canvas, {0, 0}, {80, 80}, "test/quadrants.svg");
    EXPECT_TRUE(display->Render());
    uint64_t drawn = display->stats().framesDrawn;
    EXPECT_TRUE(display->Render(true));  // forced, but nothing to draw again
    EXPECT_EQ(display->stats().lastDrawnPixels, 0);
    EXPECT_EQ(display->stats().framesDrawn, drawn + 1);
    display->Resize(kW + 20, kH);
    EXPECT_TRUE(display->Render());
    // Every pixel of the new size, not just the 20 new columns. Widening before the multiplication
    // keeps it in 64 bits.
    EXPECT_EQ(display->stats().lastDrawnPixels, int64_t(kW + 20) * kH);
    EXPECT_EQ(display->CompareWithWholeFrame(), 0);
}

}  // namespace tl::test
