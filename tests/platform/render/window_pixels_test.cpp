// Window coordinates against drawable pixels (high-DPI windows), a text that survives the
// renderer being made anew when the headless frame changes size, and opaque art that is copied
// at full alpha but still blends when faded.
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/ui/Text.h"

namespace tl::test {
namespace {

TEST(WindowToPixel, MapsWindowCoordinatesOntoTheDrawable) {
    struct Case {
        const char* what;
        Vector2 point;
        int windowW, windowH, pixelW, pixelH;
        Vector2 pixel;
    };
    const Case cases[] = {
        {"same size", {100, 50}, 540, 960, 540, 960, {100, 50}},
        {"a 2x display", {100, 50}, 540, 960, 1080, 1920, {200, 100}},
        {"a 1.5x display", {540, 960}, 540, 960, 810, 1440, {810, 1440}},
        {"the bottom-right corner of a 2x window", {539.5f, 959.5f}, 540, 960, 1080, 1920, {1079, 1919}},
        {"different factors across", {10, 10}, 400, 300, 1000, 600, {25, 20}},
        {"no window size yet", {7, 9}, 0, 0, 1080, 1920, {7, 9}},
    };
    for (const Case& c : cases) {
        Vector2 p = Display::WindowToPixel(c.point, c.windowW, c.windowH, c.pixelW, c.pixelH);
        EXPECT_FLOAT_EQ(p.x, c.pixel.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.pixel.y) << c.what;
    }
}

class ResizedText : public RenderTest {};

TEST_F(ResizedText, IsDrawnAgainOnTheNewRendererAtAnUnchangedSize) {
    // Matching the width, a taller frame keeps the text's pixel size: only the renderer changes.
    auto* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<Canvas>();
    auto* scaler = canvas->AddComponent<CanvasScaler>();
    scaler->SetReferenceResolution({static_cast<float>(kW), static_cast<float>(kH)});
    scaler->SetMatchWidthOrHeight(0);
    auto* go = GameObject::Create("Label", canvas->transform());
    go->transform()->SetSizeDelta({180, 80});
    auto* text = go->AddComponent<Text>();
    text->SetFont("en");
    text->SetFontSize(40);
    text->SetColor(Color::white());
    text->SetText("Hi");
    engine.Step();
    display->Render(true);
    const int drawn = text->renderCount();
    const int size = text->renderedPixelSize();
    uint64_t generation = Display::RendererGeneration();

    display->Resize(kW, kH * 2);
    EXPECT_GT(Display::RendererGeneration(), generation);
    engine.Step();
    Frame f(display->Capture());
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(text->renderedPixelSize(), size);
    EXPECT_EQ(text->renderCount(), drawn + 1) << "textures of the old renderer are gone with it";
    int bright = 0;
    for (int y = 0; y < kH * 2; ++y)
        for (int x = 0; x < kW; ++x) {
            Rgb p = f.At(x, y);
            if (p.r + p.g + p.b > 600) ++bright;
        }
    EXPECT_GT(bright, 20) << "the text shows on the new frame";
}

TEST_F(RenderTest, OpaqueArtCopiedAtFullAlphaStillBlendsWhenFaded) {
    Transform* canvas = MakeCanvas();
    // The background art is opaque everywhere: a full-alpha draw is a copy.
    Image* back = MakeImage(canvas, {0, 0}, {float(kW), float(kH)}, "art/ui/background.svg");
    Image* red = MakeImage(canvas, {0, 0}, {40, 40}, nullptr, Color(1, 0, 0));
    engine.Step();
    Rgb solid = At(60, 60);
    EXPECT_TRUE(Near(At(0, 0), kRed));
    red->SetColor(Color(1, 0, 0, 0.5f));
    Rgb mixed = At(0, 0);
    EXPECT_GT(mixed.r, 120);
    EXPECT_LT(mixed.r, 200) << "half a red square over the background";
    // The same art faded over the red square lets it through.
    red->SetColor(Color(1, 0, 0));
    back->transform()->SetAsLastSibling();
    EXPECT_TRUE(Near(At(0, 0), At(60, 60), 8)) << "opaque on top hides the square";
    back->SetColor(Color(1, 1, 1, 0.5f));
    Rgb through = At(0, 0);
    EXPECT_GT(through.r, solid.r + 60) << "faded, the square shows through";
    EXPECT_TRUE(Near(At(60, 60),
                     Rgb{(solid.r + kClear.r) / 2, (solid.g + kClear.g) / 2, (solid.b + kClear.b) / 2}, 8))
        << "faded over the clear colour";
}

}  // namespace
}  // namespace tl::test
