// The clear effects on their own: the cell appear animation, a cell's burst, the praise
// banner's choice and timeline, and the floating score pop-ups.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "puzzle/board/BlockAnimation.h"
#include "puzzle/effects/BlockEffect.h"
#include "puzzle/effects/BreakLinesEffect.h"
#include "puzzle/effects/ScoreControl.h"
#include "ui/NumberFont.h"

using namespace tl;

namespace {

// Gives the tests below a fresh scene to build their objects in. The time scale and the random
// seed are shared by the whole program, so they are set again before each test rather than
// inherited from the one before.
class ClearEffectsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Time::timeScale = 1;
        Random::InitState(11);
        SceneManager::Register("clear-effects-test", [] {});
        // The scene's builder does nothing, and the step after the load runs before a test creates
        // its first object.
        SceneManager::LoadScene("clear-effects-test");
        engine.Step();
    }

    // One frame is a sixtieth of a second, so checks at a given moment leave some slack for
    // rounding to whole frames.
    Engine engine{1.0 / 60.0};
};

// ---- cell appear animation ----

GameObject* MakeCell(Transform* parent = nullptr) {
    // The full size is set before the animation first runs, because the animation takes the cell
    // down to 0 and the tests expect it back at 56 x 56.
    GameObject* cell = GameObject::Create("Cell", parent);
    cell->transform()->SetSizeDelta({56, 56});
    cell->AddComponent<BoxCollider2D>()->SetSize({56, 56});
    cell->AddComponent<BlockAnimation>();
    return cell;
}

TEST(BlockAnimationDelay, FollowsTheDrawTable) {
    struct Case {
        int r;
        float delay;
    } cases[] = {{0, 0.5f},  {4, 0.5f},  {5, 0.6f},  {19, 0.6f}, {20, 0.7f}, {39, 0.7f},
                 {40, 0.8f}, {79, 0.8f}, {80, 0.9f}, {94, 0.9f}, {95, 1.0f}, {99, 1.0f}};
    // The cases are the first and last draw of each band. Out of 100 draws the bands take 5, 15,
    // 20, 40, 15 and 5, so 0.8 s is the most frequent delay.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(BlockAnimation::DelayFor(c.r), c.delay) << "r = " << c.r;
}

TEST_F(ClearEffectsTest, ACellPopsInOnceAndAPooledCellDoesNotReplay) {
    GameObject* cell = MakeCell();
    auto* anim = cell->GetComponent<BlockAnimation>();
    engine.Step();  // Start
    // The flag is up during the delay too, while the cell is still held at size 0.
    EXPECT_TRUE(anim->IsAnimRun);
    EXPECT_EQ(cell->transform()->sizeDelta(), Vector2(0, 0));
    engine.RunFor(0.45);
    EXPECT_EQ(cell->transform()->sizeDelta(), Vector2(0, 0));  // no delay is shorter than 0.5 s
    // The longest delay plus 56 units at 100 units per second.
    engine.RunFor(1.0 + 0.56 - 0.45 + 0.05);
    // The 0.45 s already run is subtracted above, so 1.61 s have passed since Start, just over the
    // slowest case of 1.56 s.
    EXPECT_FALSE(anim->IsAnimRun);
    EXPECT_EQ(cell->transform()->sizeDelta(), Vector2(56, 56));

    // Back to the pool and out again for the next game: whole at once.
    cell->SetActive(false);
    cell->SetActive(true);
    // This frame would let a replay begin, if activation alone started one.
    engine.Step();
    EXPECT_FALSE(anim->IsAnimRun);
    EXPECT_EQ(cell->transform()->sizeDelta(), Vector2(56, 56));
}

TEST_F(ClearEffectsTest, ACellPooledMidAnimationComesBackWholeAndCanAnimateAgain) {
    GameObject* cell = MakeCell();
    auto* anim = cell->GetComponent<BlockAnimation>();
    engine.Step();
    // No frame runs between this call and the checks: switching the cell off must itself stop the
    // animation and restore the size, or the pool would hold a shrunken cell.
    cell->SetActive(false);
    EXPECT_FALSE(anim->IsAnimRun);
    EXPECT_EQ(cell->transform()->sizeDelta(), Vector2(56, 56));
    cell->SetActive(true);
    // A tutorial step: three times faster, and a second request while running is ignored.
    anim->StartAnim_Init(3);
    anim->StartAnim_Init(3);
    EXPECT_TRUE(anim->IsAnimRun);
    // The speed divides the delay as well as the growth, so the slowest case takes 1.56 / 3 = 0.52
    // s. Had the second request been queued behind the first, the flag would still be up here.
    engine.RunFor((1.0 + 0.56) / 3 + 0.05);
    EXPECT_FALSE(anim->IsAnimRun);
    EXPECT_EQ(cell->transform()->sizeDelta(), Vector2(56, 56));
}

// ---- a cell's burst ----

TEST_F(ClearEffectsTest, ABurstTakesTheShapesLookAndSwitchesItselfOff) {
    GameObject* burst = GameObject::Create("Burst");
    auto* bits = burst->AddComponent<ParticleSystem>();
    auto child = [&](const char* name) {
        return GameObject::Create(name, burst)->AddComponent<ParticleSystem>();
    };
    auto* effect = burst->AddComponent<BlockEffect>();
    effect->particleRing = child("Ring");
    effect->particleSparkles = child("Sparkles");
    effect->particleRay = child("Rays");
    // The burst starts switched off, so the later check shows that Play turns it on.
    burst->SetActive(false);

    auto sprite = Sprite::Load("art/blocks/block-red.svg");
    Color red = Color::FromRGBA8(255, 80, 90);
    effect->Play(sprite, red);
    EXPECT_TRUE(burst->activeSelf());
    // The root system takes the shape's sprite as its material and the colour on its trail, while
    // the three children are tinted through their start colour.
    EXPECT_EQ(bits->material(), sprite);
    EXPECT_EQ(bits->trailColor, red);
    for (ParticleSystem* ps :
         {effect->particleRing.get(), effect->particleSparkles.get(), effect->particleRay.get()}) {
        EXPECT_EQ(ps->startColor, red);
        EXPECT_GT(ps->particleCount(), 0);
    }
    EXPECT_GT(bits->particleCount(), 0);

    // A null material keeps the last one; the next shape's colour replaces the old.
    Color blue = Color::FromRGBA8(60, 120, 255);
    // This call comes while the first burst's particles are still alive, so Play has to cope with
    // being restarted.
    effect->Play(nullptr, blue);
    EXPECT_EQ(bits->material(), sprite);
    EXPECT_EQ(effect->particleRing->startColor, blue);

    engine.RunFor(1.5);  // longer than any particle lives
    EXPECT_FALSE(burst->activeSelf());
}

// ---- praise banner ----

TEST(BreakLinesEntry, PairsForTwoAndThreeLinesOneForMore) {
    struct Case {
        int lines;
        int first, second;
    } cases[] = {{0, -1, -1}, {1, -1, -1}, {2, 0, 1}, {3, 2, 3}, {4, 4, 4}, {5, 4, 4}, {16, 4, 4}};
    // An entry of -1 means no banner. The flag picks the first or second banner of a pair, but
    // from four lines up both choices give 4, so even a count of 16 stays on that entry.
    for (const Case& c : cases) {
        EXPECT_EQ(BreakLinesEffect::EntryFor(c.lines, false), c.first) << c.lines << " lines";
        EXPECT_EQ(BreakLinesEffect::EntryFor(c.lines, true), c.second) << c.lines << " lines";
    }
}

class BannerTest : public ClearEffectsTest {
  protected:
    void SetUp() override {
        // The base set-up loads the scene, so it has to run before the objects below are created.
        ClearEffectsTest::SetUp();
        GameObject* root = GameObject::Create("Effects");
        root->AddComponent<Canvas>();
        effect = root->AddComponent<BreakLinesEffect>();
        effect->showScale = {1.1f, 1.1f};
        dim = GameObject::Create("Dim", root)->AddComponent<Image>();
        // The dim layer starts fully transparent, so the 0.3 alpha seen later comes from the
        // effect alone.
        dim->SetColor(Color(0, 0, 0, 0));
        effect->img_effect_background = dim;
        for (int i = 0; i < BreakLinesEffect::kBanners; ++i) {
            GameObject* banner = GameObject::Create("Banner", root);
            effect->img_BreakLines[i] = banner->AddComponent<CanvasGroup>();
            // One variant animates this child as well as the banner, so a banner needs a first
            // child for the scale check to read.
            GameObject::Create("Art", banner)->AddComponent<Image>();
            banner->SetActive(false);
        }
    }
    CanvasGroup* Banner(int i) { return effect->img_BreakLines[i].get(); }

    BreakLinesEffect* effect = nullptr;
    Image* dim = nullptr;
};

TEST_F(BannerTest, OneLineShowsNothing) {
    effect->BreakLine(1);
    EXPECT_EQ(effect->shownEntry, -1);
    for (int i = 0; i < BreakLinesEffect::kBanners; ++i)
        EXPECT_FALSE(Banner(i)->gameObject()->activeSelf());
    // No tween may start either, for instance on the dim layer, where the banner checks above
    // would miss it.
    EXPECT_EQ(Tween::TotalActive(), 0);
}

TEST_F(BannerTest, FiveLinesShowTheBigBannerThroughItsTimeline) {
    // Both variants, over a few seeds: in, held at full size and dim, then gone.
    for (int seed : {1, 2, 3, 4}) {
        // The seed decides which variant is played, and shookScale then tells the test which set
        // of checks applies.
        Random::InitState(seed);
        effect->BreakLine(5);
        ASSERT_EQ(effect->shownEntry, 4);
        CanvasGroup* banner = Banner(4);
        EXPECT_TRUE(banner->gameObject()->activeSelf());
        EXPECT_EQ(banner->alpha(), 0);
        // The entry takes 0.5 s; the extra frame covers rounding of the clock.
        engine.RunFor(0.5 + 1.0 / 60);
        EXPECT_FLOAT_EQ(banner->alpha(), 1);
        EXPECT_NEAR(dim->color().a, 0.3f, 1e-4f);
        // Without the scale shake the banner has already reached its full 1.1 by now. The other
        // variant is still moving, so its scale is checked 0.3 s later.
        if (!effect->shookScale) {
            EXPECT_NEAR(banner->transform()->localScale().x, 1.1f, 1e-4f);
            EXPECT_EQ(banner->transform()->anchoredPosition(), Vector2(0, 0));  // the shake came home
        }
        engine.RunFor(0.3);
        if (effect->shookScale) {
            EXPECT_NEAR(banner->transform()->localScale().x, 1.1f, 1e-4f);
            EXPECT_NEAR(banner->transform()->GetChild(0)->localScale().x, 1.0f, 1e-4f);
        }
        // About 1.52 s after the start the banner is off and its scale is back at 0. The next pass
        // of the loop shows the same banner again and relies on this reset.
        engine.RunFor(0.7);
        EXPECT_FALSE(banner->gameObject()->activeSelf());
        EXPECT_NEAR(dim->color().a, 0.0f, 1e-4f);
        EXPECT_EQ(banner->transform()->localScale().x, 0);
    }
}

TEST_F(BannerTest, ANewClearReplacesARunningBanner) {
    Random::InitState(5);
    effect->BreakLine(2);
    int first = effect->shownEntry;
    // Either banner of the pair is accepted, so the test does not depend on what the seed draws.
    ASSERT_TRUE(first == 0 || first == 1);
    engine.RunFor(0.3);
    effect->BreakLine(3);
    int second = effect->shownEntry;
    ASSERT_TRUE(second == 2 || second == 3);
    // No frame has run since the second call, so the old banner must be switched off inside
    // BreakLine and not by its own timeline.
    EXPECT_FALSE(Banner(first)->gameObject()->activeSelf());
    EXPECT_TRUE(Banner(second)->gameObject()->activeSelf());
    // This outlasts the timeline of about 1.52 s, after which no tween of either banner may still
    // be running.
    engine.RunFor(1.6);
    EXPECT_FALSE(Banner(second)->gameObject()->activeSelf());
    EXPECT_EQ(Tween::TotalActive(), 0);
}

// ---- floating score ----

class ScorePopupTest : public ClearEffectsTest {
  protected:
    // The same constant registers the builder and fills templatePath in the popups it builds, so
    // the two cannot drift apart.
    static constexpr const char* kPath = "test/ScorePopup";
    void SetUp() override {
        ClearEffectsTest::SetUp();
        // The builder runs again for each instance, so whatever a popup needs must be set here and
        // not on the template afterwards.
        Resources::RegisterTemplate(kPath, [](Transform* parent) {
            GameObject* go = GameObject::Create("ScorePopup", parent);
            auto* control = go->AddComponent<ScoreControl>();
            control->templatePath = kPath;
            control->scaleTaget = {1.25f, 1.25f, 1};
            GameObject* numberGo = GameObject::Create("Points", go);
            auto* number = numberGo->AddComponent<NumberFont>();
            auto digit = GameObject::Create("Digit", numberGo)->AddComponent<Image>();
            digit->gameObject()->SetActive(false);
            number->digitTemplate = digit;
            // One picture serves for all digits, because the tests read the value through Number
            // and not from the drawn images.
            for (auto& b : number->bitmaps)
                b = Sprite::Load("art/ui/digit_white_0.svg");
            number->sizeHight = 80;
            control->txtAnimatedText = number;
            return go;
        });
        GameObject* layer = GameObject::Create("Layer");
        layer->AddComponent<Canvas>();
        tpl = Resources::Instantiate(kPath, layer->transform())->GetComponent<ScoreControl>();
        // The template stays switched off and is only copied, which is why LivePopups leaves it
        // out.
        tpl->gameObject()->SetActive(false);
    }
    int LivePopups() {
        int n = 0;
        // Inactive objects are searched as well, so a popup that was merely hidden would still
        // count. One already marked for destruction does not.
        for (ScoreControl* s : FindObjectsOfType<ScoreControl>(true))
            if (s != tpl && !s->IsDestroyPending()) ++n;
        return n;
    }
    ScoreControl* tpl = nullptr;
};

TEST_F(ScorePopupTest, QuickDropsGetIndependentPopupsThatRemoveThemselves) {
    Input::pointerPixel = {270, 480};  // the middle of the 540 x 960 screen
    ScoreControl* a = tpl->Copy();
    ASSERT_NE(a, nullptr);
    a->SetScore(50);
    // With the pointer at the middle of the screen the world height is 0, so the start height is
    // kRaise alone.
    Vector3 start = a->transform()->position();
    EXPECT_NEAR(start.y, ScoreControl::kRaise, 1e-4f);
    engine.RunFor(0.3);
    ScoreControl* b = tpl->Copy();
    b->SetScore(120);
    // Both popups are alive and keep their own numbers, so the second drop neither reuses nor
    // overwrites the first.
    EXPECT_EQ(LivePopups(), 2);
    EXPECT_EQ(a->txtAnimatedText->Number(), 50);
    EXPECT_EQ(b->txtAnimatedText->Number(), 120);

    // The references turn false once their objects are destroyed. The plain pointers would dangle,
    // so they are not used after the popups are due to go.
    Ref<ScoreControl> refA(a), refB(b);
    engine.RunFor(0.45);  // a: 0.75 s in, risen and grown, starting to fade
    EXPECT_NEAR(a->transform()->position().y, start.y + ScoreControl::kRise, 1e-3f);
    EXPECT_NEAR(a->txtAnimatedText->transform()->localScale().x, 1.25f, 1e-3f);
    Image* digit = a->txtAnimatedText->imgTexts().front().get();
    // Between 0.5 and 1 the fade has begun but is not yet half done. The alpha is read from a
    // digit's image, the first one standing for the rest.
    EXPECT_LT(digit->color().a, 1.0f);
    EXPECT_GT(digit->color().a, 0.5f);
    engine.RunFor(0.5);  // a: 1.25 s
    EXPECT_FALSE(refA);
    EXPECT_TRUE(refB);
    // The second popup started 0.3 s after the first, so it was 0.95 s old at the last check. This
    // brings it to 1.25 s, the age at which the first was gone.
    engine.RunFor(0.3);
    EXPECT_FALSE(refB);
    // The template itself is untouched and ready for the next drop.
    EXPECT_FALSE(tpl->gameObject()->activeSelf());
    EXPECT_EQ(LivePopups(), 0);
}

}  // namespace
