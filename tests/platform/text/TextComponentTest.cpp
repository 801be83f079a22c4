// The Text component drawn into a headless frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/Display.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"

using namespace tl;

namespace {

struct Ink {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int maxR = 0, maxG = 0, count = 0;
    bool any() const { return count > 0; }
    float centreX() const { return (minX + maxX) / 2.0f; }
};

class TextDraw : public ::testing::Test {
  protected:
    static constexpr int kW = 200, kH = 100;
    void SetUp() override {
        Camera::position = {0, 0};
        DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.headless = true;
        o.clearColor = Color::black();
        display = std::make_unique<Display>(o);
        ASSERT_TRUE(display->ok());
        engine = std::make_unique<Engine>(1.0 / 60.0);
        display->Attach(*engine);
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<CanvasScaler>()->SetReferenceResolution({kW, kH});  // one unit per pixel
        GameObject* go = GameObject::Create("Label", canvas->transform());
        go->transform()->SetSizeDelta({180, 80});
        text = go->AddComponent<Text>();
        text->SetFont("en");
        text->SetFontSize(20);
        text->SetText("Hello");
        engine->Step();
    }
    void TearDown() override {
        engine.reset();  // scene objects free their textures while the renderer lives
        display.reset();
    }
    // Bright pixels of the current frame.
    Ink Scan() {
        display->Render(true);
        SDL_Surface* s = display->Capture();
        Ink ink;
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
                if (p[0] + p[1] + p[2] < 200) continue;
                ink.minX = std::min(ink.minX, x);
                ink.maxX = std::max(ink.maxX, x);
                ink.minY = std::min(ink.minY, y);
                ink.maxY = std::max(ink.maxY, y);
                ink.maxR = std::max<int>(ink.maxR, p[0]);
                ink.maxG = std::max<int>(ink.maxG, p[1]);
                ink.count++;
            }
        SDL_FreeSurface(s);
        return ink;
    }

    std::unique_ptr<Display> display;
    std::unique_ptr<Engine> engine;
    Text* text = nullptr;
};

}  // namespace

TEST_F(TextDraw, RerendersOnlyWhenTextStyleOrPixelSizeChange) {
    Ink first = Scan();
    ASSERT_TRUE(first.any());
    EXPECT_EQ(text->renderCount(), 1);
    Scan();
    EXPECT_EQ(text->renderCount(), 1);

    // Colours are tints, a vertical alignment only moves the texture.
    uint64_t v = Changes::Version();
    text->SetColor(Color(1, 0, 0));
    text->SetOutlineColor(Color(0, 1, 0));
    text->SetAlignment(TextAnchor::LowerLeft);
    EXPECT_GT(Changes::Version(), v);
    Ink red = Scan();
    EXPECT_EQ(text->renderCount(), 1);
    EXPECT_GT(red.maxR, 200);
    EXPECT_LT(red.maxG, 30);
    EXPECT_GT(red.minY, first.minY + 30);  // moved to the bottom of the rectangle

    struct Change {
        const char* what;
        std::function<void()> apply;
        bool rerenders;
    };
    const Change changes[] = {
        {"same text", [&] { text->SetText("Hello"); }, false},
        {"new text", [&] { text->SetText("Hello there"); }, true},
        {"font size", [&] { text->SetFontSize(24); }, true},
        {"font", [&] { text->SetFont("ru"); }, true},
        {"line alignment", [&] { text->SetAlignment(TextAnchor::LowerCenter); }, true},
        {"outline", [&] { text->SetOutlineWidth(2); }, true},
        {"bold", [&] { text->SetFontStyle(FontStyle::Bold); }, true},
    };
    for (const Change& c : changes) {
        int before = text->renderCount();
        c.apply();
        Scan();
        Scan();
        EXPECT_EQ(text->renderCount(), before + (c.rerenders ? 1 : 0)) << c.what;
    }
}

TEST_F(TextDraw, RasterisesAtTheDrawnPixelSizeWhenTheWindowGrows) {
    Scan();
    EXPECT_EQ(text->renderedPixelSize(), 20);
    Ink small = Scan();
    display->Resize(kW * 2, kH * 2);
    engine->Step();  // the scaler follows the new size
    Ink big = Scan();
    EXPECT_EQ(text->renderedPixelSize(), 40);
    EXPECT_EQ(text->renderCount(), 2);
    EXPECT_NEAR(big.maxX - big.minX, 2 * (small.maxX - small.minX), 3);
}

TEST_F(TextDraw, AlignmentPlacesTheInkInTheRectangle) {
    // The rectangle spans x 10..190 and y 10..90 of the 200 x 100 frame.
    struct Case {
        TextAnchor anchor;
        float centreX;                 // expected ink centre, or -1 to skip
        int left, right, top, bottom;  // bounds the ink must stay within (-1: no bound)
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, -1, 10, 80, 10, 45},
        {TextAnchor::MiddleCenter, 100, 40, 160, 30, 70},
        {TextAnchor::LowerRight, -1, 120, 190, 55, 90},
    };
    for (const Case& c : cases) {
        text->SetAlignment(c.anchor);
        Ink ink = Scan();
        ASSERT_TRUE(ink.any());
        if (c.centreX >= 0) {
            EXPECT_NEAR(ink.centreX(), c.centreX, 2) << static_cast<int>(c.anchor);
        }
        EXPECT_GE(ink.minX, c.left) << static_cast<int>(c.anchor);
        EXPECT_LE(ink.maxX, c.right) << static_cast<int>(c.anchor);
        EXPECT_GE(ink.minY, c.top) << static_cast<int>(c.anchor);
        EXPECT_LE(ink.maxY, c.bottom) << static_cast<int>(c.anchor);
    }
}

TEST_F(TextDraw, BestFitShrinksLongTextIntoTheRectangle) {
    text->SetText("A rather long line that cannot fit at forty");
    text->SetWrap(false);
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(6);
    text->SetResizeTextMaxSize(40);
    Ink ink = Scan();
    EXPECT_LT(text->renderedPixelSize(), 20);
    EXPECT_GE(text->renderedPixelSize(), 6);
    EXPECT_GE(ink.minX, 10);
    EXPECT_LE(ink.maxX, 190);
}

TEST_F(TextDraw, ShrinksToFitItsRectangleOnlyWhenTheTextChanges) {
    // 180 x 80 at 20: four lines of this do not fit, a smaller size does.
    text->SetText("A sentence long enough that at twenty pixels it needs more lines than fit here");
    Ink ink = Scan();
    EXPECT_LT(text->renderedPixelSize(), 20);
    EXPECT_GE(text->renderedPixelSize(), 12);
    EXPECT_FALSE(text->overflows());
    EXPECT_GE(ink.minX, 10);
    EXPECT_LE(ink.maxX, 190);
    EXPECT_GE(ink.minY, 10);
    EXPECT_LE(ink.maxY, 92);  // a descender may reach below the em box
    const int made = text->renderCount();
    Scan();
    Scan();
    EXPECT_EQ(text->renderCount(), made);
    // The fit worked out without drawing agrees with the drawn one.
    EXPECT_EQ(text->FitAt(1).pixelSize, text->renderedPixelSize());

    // A word that fits nowhere: the floor, and reported.
    text->SetText("Unzerbrechlichkeitsversicherungsgesellschaft");
    Scan();
    EXPECT_EQ(text->renderedPixelSize(), 12);
    EXPECT_TRUE(text->overflows());
    EXPECT_TRUE(text->FitAt(1).overflows);

    // Best fit whose minimum is still too big goes on down to the floor of its maximum.
    text->SetText("A sentence long enough that at twenty pixels it needs more lines than fit here");
    text->SetResizeTextForBestFit(true);
    text->SetResizeTextMinSize(19);
    text->SetResizeTextMaxSize(20);
    Scan();
    EXPECT_LT(text->renderedPixelSize(), 19);
    EXPECT_GE(text->renderedPixelSize(), 12);
    EXPECT_FALSE(text->overflows());
    text->SetResizeTextForBestFit(false);

    // One line too long at the floor wraps when its lines fit.
    text->SetText("Seven words that fit on two lines");
    text->SetWrap(false);
    Scan();
    EXPECT_EQ(text->renderedPixelSize(), 12);
    EXPECT_FALSE(text->overflows());
    EXPECT_GT(text->FitAt(1).size.y, 20);  // two lines
    text->SetWrap(true);

    // Off: drawn at its size whatever the rectangle, and reported.
    text->SetText("A sentence long enough that at twenty pixels it needs more lines than fit here");
    text->SetShrinkToFit(false);
    Scan();
    EXPECT_EQ(text->renderedPixelSize(), 20);
    EXPECT_TRUE(text->overflows());
}

TEST_F(TextDraw, ShapedScriptsInAFrame) {
    // Looked at by eye: Arabic joined right to left with the number in reading order,
    // Japanese and Cyrillic, crisp at their pixel size.
    text->transform()->SetSizeDelta({190, 90});
    text->SetText(
        "\u0644\u062F\u064A\u0643 120 \u0646\u0642\u0637\u0629\n\u3053\u3093\u306B\u3061\u306F "
        "\u041F\u0440\u0438\u0432\u0435\u0442");
    text->SetFont("ar");
    text->SetFontSize(18);
    text->SetAlignment(TextAnchor::MiddleCenter);
    Ink ink = Scan();
    EXPECT_GT(ink.count, 300);
    display->Screenshot(std::string(TL_TEST_BINARY_DIR) + "/text-scripts.png");
}
