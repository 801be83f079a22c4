// NumberFont: digit selection, widths from each image's proportions, alignment, and the pool.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"
#include "ui/NumberFont.h"

using namespace tl;

namespace {

// A blank digit image w x h pixels, named after its digit.
std::shared_ptr<Sprite> Digit(int d, int w, int h) {
    // The surface belongs to this function, which frees it itself once FromSurface has made the
    // sprite.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    auto sprite = Sprite::FromSurface(s, "digit" + std::to_string(d));
    SDL_FreeSurface(s);
    return sprite;
}

// Gives each test a fresh scene and one NumberFont with known digit sizes. Names() and Xs() read
// the shown elements back in imgTexts() order, which is left to right.
class NumberFontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::Register("number-font-test", [] {});
        SceneManager::LoadScene("number-font-test");
        font = GameObject::Create("Score")->AddComponent<NumberFont>();
        // Digit 1 is narrow (20 x 40), every other 30 x 40; height 80 doubles them.
        for (int d = 0; d < 10; ++d)
            font->bitmaps[d] = Digit(d, d == 1 ? 20 : 30, 40);
        // At this height digit 1 is 40 wide and the others 60. The space of 4 goes only between
        // digits, so n digits have n - 1 gaps.
        font->sizeHight = 80;
        font->space = 4;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& img : font->imgTexts())
            out.push_back(img->sprite()->name());
        return out;
    }
    std::vector<float> Xs() const {
        std::vector<float> out;
        for (auto& img : font->imgTexts())
            out.push_back(img->transform()->anchoredPosition().x);
        return out;
    }

    Engine engine{1.0 / 60.0};
    NumberFont* font = nullptr;
};

TEST_F(NumberFontTest, DigitsWidthsAndAlignment) {
    struct Case {
        int number;
        NumberFont::Alignment align;
        std::vector<std::string> digits;
        float width;
        std::vector<float> xs;
        Vector2 anchor;
    };
    using A = NumberFont::Alignment;
    // The xs are left edges, since the pivot sits at x 0. For 100 the width is 40 + 60 + 60 + 2 *
    // 4 = 168; centred it starts at -84, then -84 + 40 + 4 = -40, then -40 + 60 + 4 = 24. Right
    // alignment starts at minus the width, left alignment at 0.
    const Case cases[] = {
        {0, A::Center, {"digit0"}, 60, {-30}, {0.5f, 0.5f}},
        {-45, A::Left, {"digit4", "digit5"}, 124, {0, 64}, {0, 0.5f}},
        {100, A::Center, {"digit1", "digit0", "digit0"}, 40 + 60 + 60 + 8, {-84, -40, 24}, {0.5f, 0.5f}},
        {71, A::Right, {"digit7", "digit1"}, 60 + 40 + 4, {-104, -40}, {1, 0.5f}},
    };
    // One font serves all cases, so the row of elements also grows and shrinks between them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        font->alignment = c.align;
        font->SetNumber(c.number);
        // Number() keeps the sign even though -45 shows only the digits 4 and 5.
        EXPECT_EQ(font->Number(), c.number);
        EXPECT_EQ(Names(), c.digits);
        EXPECT_FLOAT_EQ(font->TextWidth(), c.width);
        EXPECT_EQ(Xs(), c.xs);
        for (auto& img : font->imgTexts()) {
            EXPECT_EQ(img->transform()->anchorMin(), c.anchor);
            EXPECT_EQ(img->transform()->pivot(), Vector2(0, 0.5f));
            EXPECT_FLOAT_EQ(img->transform()->sizeDelta().y, 80);
            EXPECT_EQ(img->gameObject()->name, "BitmapFont " + img->sprite()->name());
        }
    }
}

TEST_F(NumberFontTest, PoolReusesElementsLeftmostFirstAndKeepsAtMostTen) {
    font->SetNumber(1);
    Image* first = font->imgTexts()[0].get();
    font->SetNumber(100);  // the existing element is re-imaged, two appended
    ASSERT_EQ(font->imgTexts().size(), 3u);
    EXPECT_EQ(font->imgTexts()[0].get(), first);

    font->SetNumber(1234567890);
    // Raw pointers record which element stood at which place, so the checks below compare identity
    // and not just counts.
    std::vector<Image*> ten;
    for (auto& img : font->imgTexts())
        ten.push_back(img.get());
    font->SetNumber(7);
    ASSERT_EQ(font->trashs().size(), 9u);
    EXPECT_EQ(font->imgTexts()[0].get(), ten[9]);  // the leftmost nine went to the pool
    EXPECT_EQ(font->trashs()[0].get(), ten[0]);
    for (auto& spare : font->trashs())
        EXPECT_FALSE(spare->gameObject()->activeSelf());

    font->SetNumber(1234567890);  // grows again from the pool, creating nothing
    EXPECT_EQ(font->trashs().size(), 0u);
    // Ten children with an empty pool means the nine spares came back into use beside the one
    // still showing.
    EXPECT_EQ(font->transform()->childCount(), 10);
}

TEST_F(NumberFontTest, MissingDigitImageGivesZeroWidthNotACrash) {
    font->bitmaps[3] = nullptr;
    // Both digits still get an element, each of width 0, so only the single gap of 4 is left.
    font->SetNumber(33);
    EXPECT_EQ(font->imgTexts().size(), 2u);
    EXPECT_FLOAT_EQ(font->TextWidth(), 4);
}

}  // namespace
