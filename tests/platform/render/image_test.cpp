#include <SDL_image.h>
#include "RenderFixture.h"

#include "platform/render/Sprite.h"

namespace tl::test {

TEST_F(RenderTest, TintAndAlphaMultiplyTheSprite) {
    struct Case {
        const char* sprite;
        Color color;
        Rgb want;
    } cases[] = {
        {"test/white.svg", Color(1, 0, 0), kRed},
        {"test/white.svg", Color(0, 0, 1, 0.5f), {12, 13, 146}},  // half over the clear colour
        {nullptr, Color(0, 1, 0), kGreen},                        // no sprite: a solid rectangle
        {"test/halves.png", Color::white(), {255, 0, 255}},       // bitmap, left half
    };
    Transform* canvas = MakeCanvas();
    for (const Case& c : cases) {
        Image* img = MakeImage(canvas, {0, 0}, {80, 40}, c.sprite, c.color);
        EXPECT_TRUE(Near(At(-20, 0), c.want)) << (c.sprite ? c.sprite : "solid");
        DestroyImmediate(img->gameObject());
    }
}

TEST_F(RenderTest, PngKeepsItsOwnAlpha) {
    Transform* canvas = MakeCanvas();
    MakeImage(canvas, {0, 0}, {80, 40}, "test/halves.png");
    // Right half is (0,255,255) at alpha 128 over the clear colour.
    EXPECT_TRUE(Near(At(20, 0), {12, 140, 146}, 6));
}

TEST_F(RenderTest, RotationAndMirrorMoveTheQuadrants) {
    // quadrants.svg: red top left, green top right, blue bottom left, yellow bottom right.
    struct Case {
        float rotation;
        Vector3 scale;
        Rgb topLeft, bottomRight;  // what lands on the screen's top-left and bottom-right quarters
    } cases[] = {
        {0, {1, 1, 1}, kRed, kYellow},
        {90, {1, 1, 1}, kGreen, kBlue},  // counter-clockwise: top right comes to the top left
        {180, {1, 1, 1}, kYellow, kRed},
        {-90, {1, 1, 1}, kBlue, kGreen},
        {0, {-1, 1, 1}, kGreen, kBlue},  // mirrored left to right
        {0, {1, -1, 1}, kBlue, kGreen},  // mirrored top to bottom
        {90, {-1, 1, 1}, kRed, kYellow},
    };
    Transform* canvas = MakeCanvas();
    for (const Case& c : cases) {
        Image* img = MakeImage(canvas, {0, 0}, {80, 80}, "test/quadrants.svg");
        img->transform()->SetLocalRotation(c.rotation);
        img->transform()->SetLocalScale(c.scale);
        SCOPED_TRACE(::testing::Message()
                     << "rotation " << c.rotation << " scale " << c.scale.x << "," << c.scale.y);
        EXPECT_TRUE(Near(At(-20, 20), c.topLeft));
        EXPECT_TRUE(Near(At(20, -20), c.bottomRight));
        DestroyImmediate(img->gameObject());
    }
    // Turned and squashed: each quarter stays where the object's own axes put it.
    for (float rotation : {30.0f, 137.0f}) {
        Image* img = MakeImage(canvas, {0, 0}, {80, 80}, "test/quadrants.svg");
        img->transform()->SetLocalRotation(rotation);
        img->transform()->SetLocalScale({1.5f, 0.75f, 1});
        Matrix2D m = img->transform()->LocalMatrix();
        struct {
            Vector2 local;
            Rgb want;
        } probes[] = {{{-20, 20}, kRed}, {{20, 20}, kGreen}, {{-20, -20}, kBlue}, {{20, -20}, kYellow}};
        for (auto& p : probes) {
            Vector2 at = m.Apply(p.local);
            EXPECT_TRUE(Near(At(at.x, at.y), p.want)) << "rotation " << rotation;
        }
        DestroyImmediate(img->gameObject());
    }
}

TEST_F(RenderTest, ShearedChildIsStillDrawn) {
    // A turned child of a non-uniformly scaled parent is no longer a rectangle.
    Transform* canvas = MakeCanvas();
    auto* parent = GameObject::Create("Parent", canvas)->transform();
    parent->SetLocalScale({2, 1, 1});
    Image* img = MakeImage(parent, {0, 0}, {40, 40}, "test/white.svg", Color(1, 0, 0));
    img->transform()->SetLocalRotation(45);
    EXPECT_TRUE(Near(At(0, 0), kRed));
    EXPECT_TRUE(Near(At(50, 0), kRed));  // stretched along x
    EXPECT_TRUE(Near(At(0, 35), kClear));
}

TEST_F(RenderTest, FillAmountCutsTheImage) {
    using FM = Image::FillMethod;
    struct Case {
        FM method;
        int origin;
        bool clockwise;
        float amount;
        Vector2 filled, empty;
    } cases[] = {
        {FM::Horizontal, 0, true, 0.5f, {-20, 0}, {20, 0}},
        {FM::Horizontal, 1, true, 0.25f, {35, 0}, {5, 0}},
        {FM::Vertical, 0, true, 0.25f, {0, -35}, {0, -5}},
        {FM::Vertical, 1, true, 0.5f, {0, 20}, {0, -20}},
        {FM::Radial360, 2, true, 0.25f, {20, 20}, {-20, 20}},    // from the top, clockwise: top right
        {FM::Radial360, 2, true, 0.75f, {-20, -20}, {-20, 20}},  // three quarters: all but top left
        {FM::Radial360, 2, false, 0.25f, {-20, 20}, {20, 20}},
        {FM::Radial360, 0, true, 0.5f, {-20, 5}, {20, 5}},  // from the bottom, clockwise: left half
    };
    Transform* canvas = MakeCanvas();
    for (const Case& c : cases) {
        for (const char* sprite : {"test/white.svg", static_cast<const char*>(nullptr)}) {
            Image* img = MakeImage(canvas, {0, 0}, {80, 80}, sprite);
            img->SetType(Image::Type::Filled);
            img->SetFillMethod(c.method);
            img->SetFillOrigin(c.origin);
            img->SetFillClockwise(c.clockwise);
            img->SetFillAmount(c.amount);
            SCOPED_TRACE(::testing::Message()
                         << "method " << static_cast<int>(c.method) << " origin " << c.origin << " amount "
                         << c.amount << (sprite ? " sprite" : " solid"));
            EXPECT_TRUE(Near(At(c.filled.x, c.filled.y), kWhite));
            EXPECT_TRUE(Near(At(c.empty.x, c.empty.y), kClear));
            DestroyImmediate(img->gameObject());
        }
    }
}

TEST_F(RenderTest, NineSliceKeepsBordersAtTheirSize) {
    // frame.svg: 48 px, a 16 px blue border around white. Drawn 160 x 80 with 16 px borders,
    // a plain stretch would put blue 24 px in from the edge.
    auto sprite = Sprite::Load("test/frame.svg");
    ASSERT_TRUE(sprite);
    sprite->SetBorder({16, 16, 16, 16});
    Transform* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, {0, 0}, {160, 80});
    img->SetSprite(sprite);
    img->SetType(Image::Type::Sliced);
    Frame f(display->Capture());
    auto at = [&](float x, float y) {
        SDL_Point p = Px(x, y);
        return f.At(p.x, p.y);
    };
    EXPECT_TRUE(Near(at(-80 + 8, 0), kBlue));    // left border
    EXPECT_TRUE(Near(at(-80 + 24, 0), kWhite));  // just inside it
    EXPECT_TRUE(Near(at(0, 40 - 8), kBlue));     // top border
    EXPECT_TRUE(Near(at(0, 40 - 24), kWhite));
    EXPECT_TRUE(Near(at(80 - 8, -40 + 8), kBlue));  // corner
    EXPECT_TRUE(Near(at(0, 0), kWhite));

    img->SetFillCenter(false);
    EXPECT_TRUE(Near(At(0, 0), kClear));
    EXPECT_TRUE(Near(At(-80 + 8, 0), kBlue));
}

TEST_F(RenderTest, PreserveAspectAndNativeSize) {
    Transform* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, {0, 0}, {160, 40}, "test/halves.png");  // 8 x 4 art
    img->SetPreserveAspect(true);
    EXPECT_TRUE(Near(At(-60, 0), kClear));  // 80 x 40 in the middle, not the whole 160
    EXPECT_TRUE(Near(At(-30, 0), {255, 0, 255}));
    img->SetNativeSize();
    EXPECT_EQ(img->transform()->sizeDelta(), Vector2(8, 4));
}

TEST_F(RenderTest, SvgIsRasterisedAtItsExactSizeOnceTheSizeHolds) {
    Transform* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, {0, 0}, {57, 57}, "test/white.svg");
    EXPECT_TRUE(display->Render());  // first sight: made at once at 57 x 57
    int after = display->textures().uploads();
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(display->Render());

    // Sizes passing by (an animation) are drawn scaled: up to a quarter larger from the art
    // already made, beyond that from size buckets; no exact art is made for them.
    for (int size = 60; size <= 80; size += 2) {
        img->transform()->SetSizeDelta({float(size), float(size)});
        EXPECT_TRUE(display->Render());
    }
    int buckets = display->textures().uploads() - after;
    EXPECT_EQ(buckets, 1);  // 72 (past 57 / 0.8) makes its bucket, which covers the rest
    // Held, it is made exactly within a few frames (more while the sprite was just made at
    // another size), each drawn with no change needed, and then nothing is drawn again.
    int frames = 0;
    while (display->textures().uploads() == after + buckets && frames < 10) {
        EXPECT_TRUE(display->Render());
        ++frames;
    }
    EXPECT_EQ(display->textures().uploads(), after + buckets + 1);
    EXPECT_LE(frames, 8);
    EXPECT_FALSE(display->Render());
    // Going back to a size already made costs nothing.
    img->transform()->SetSizeDelta({57, 57});
    EXPECT_TRUE(display->Render());
    EXPECT_EQ(display->textures().uploads(), after + buckets + 1);
}

TEST_F(RenderTest, MissingArtDrawsNothingAndDoesNotCrash) {
    Transform* canvas = MakeCanvas();
    Image* img = MakeImage(canvas, {0, 0}, {64, 64}, "test/no-such-file.svg");
    EXPECT_FALSE(img->sprite());
    img->SetColor(Color(1, 0, 0));
    EXPECT_TRUE(Near(At(0, 0), kRed));  // no sprite: the solid colour, as a placeholder
}

TEST_F(RenderTest, ScreenshotWritesAPng) {
    Transform* canvas = MakeCanvas();
    MakeImage(canvas, {0, 0}, {80, 80}, "test/quadrants.svg");
    std::string path = std::string(TL_TEST_BINARY_DIR) + "/render-shots/quadrants.png";
    ASSERT_TRUE(display->Screenshot(path));
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, kW);
    EXPECT_EQ(s->h, kH);
    SDL_FreeSurface(s);
    EXPECT_FALSE(display->Screenshot("/proc/no/such/dir/x.png"));
}

}  // namespace tl::test
