// Resolution fitting: the row a screen ratio picks, the re-pick when the screen changes size,
// the tall-screen rule, the fit of a popup card into its screen, and the still copy of a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/FitInParent.h"
#include "ui/FixResolutionCanvas.h"
#include "ui/VisualCopy.h"

using namespace tl;

namespace {

// Builds rows from {ratio, match} pairs, where ratio is screen width / height. The order is kept,
// so the row indices the tests expect are positions in the list passed in.
std::vector<ResolutionFactor> Rows(std::initializer_list<std::pair<float, float>> rows) {
    std::vector<ResolutionFactor> out;
    for (auto [ratio, match] : rows)
        out.push_back({"row " + std::to_string(ratio), ratio, match});
    return out;
}

TEST(ResolutionFactor, TheNearestRowWinsAndATieGoesToTheGreater) {
    // The switch between two neighbours lies at their midpoint: (0.5 + 0.75) / 2 = 0.625 here, and
    // about 0.506 and 1.170 for the three rows below.
    const auto two = Rows({{0.5f, 1}, {0.75f, 0}});
    const auto three = Rows({{0.45f, 0}, {0.5625f, 0.5f}, {1.7778f, 1}});
    struct Case {
        const char* what;
        const std::vector<ResolutionFactor>* rows;
        float w, h;
        int row;
    };
    // 1200 / 1920 is 0.625, which a float holds exactly, so that case is a true tie and not a
    // rounding accident. In the three-row table 2240 / 1920 = 1.1667 stays under the midpoint of
    // 1.170 and keeps row 1, while 2250 / 1920 = 1.1719 passes it and picks row 2.
    const Case cases[] = {
        {"1080 x 1920 is nearer 0.5", &two, 1080, 1920, 0},
        {"1536 x 2048 is exactly 0.75", &two, 1536, 2048, 1},
        {"1200 x 1920 lies half-way: the greater", &two, 1200, 1920, 1},
        {"exactly the first row", &two, 960, 1920, 0},
        {"narrower than every row: the first", &two, 600, 1920, 0},
        {"wider than every row: the last", &two, 1920, 1080, 1},
        {"just above a row: that row", &three, 1081, 1920, 1},
        {"just below the next row's midpoint", &three, 2240, 1920, 1},
        {"past the next row's midpoint", &three, 2250, 1920, 2},
        {"a tall phone", &three, 1080, 2400, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixResolutionCanvas::ChooseFactor(*c.rows, c.w / c.h), c.row) << c.what;
    // With no rows there is no index to return, and -1 says so.
    EXPECT_EQ(FixResolutionCanvas::ChooseFactor({}, 0.5f), -1);
}

// Runs the fitting components against a screen size the test sets by hand. MakeRoot builds the
// canvas, SetScreen changes the size, and engine.Step() gives the components the frame in which
// they react.
class ResolutionFitting : public ::testing::Test {
  protected:
    void SetUp() override {
        SceneManager::Register("resolution-test", [] {});
        SceneManager::LoadScene("resolution-test");
        SetScreen(1080, 1920);
    }
    // Screen's size is static and outlives the fixture, so it is set back for whatever test runs
    // next in the process.
    void TearDown() override { SetScreen(540, 960); }
    static void SetScreen(int w, int h) {
        Screen::width = w;
        Screen::height = h;
    }
    // A root canvas with a scaler at `match` and, after `setUp`, its fitting components.
    CanvasScaler* MakeRoot(float match, const std::function<void(GameObject*)>& setUp) {
        // setUp runs inside this scope, so values it assigns after AddComponent, such as the
        // factor rows, already count when a test checks the pick right after MakeRoot returns,
        // with no Step between.
        BuildScope scope;
        GameObject* go = GameObject::Create("Canvas");
        go->AddComponent<Canvas>();
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution({1080, 1920});
        scaler->SetMatchWidthOrHeight(match);
        setUp(go);
        return scaler;
    }
    Engine engine{1.0 / 60.0};
};

// 1080 x 1920 is 0.5625, nearer to 0.5, so row 0 sets the scaler's blend to 1. 1536 x 2048 is
// exactly 0.75 and moves it to row 1 with blend 0.
TEST_F(ResolutionFitting, PicksAtCreationAndAgainWhenTheScreenChangesSize) {
    FixResolutionCanvas* fix = nullptr;
    CanvasScaler* scaler = MakeRoot(0.5f, [&](GameObject* go) {
        fix = go->AddComponent<FixResolutionCanvas>();
        fix->factors = Rows({{0.5f, 1}, {0.75f, 0}});
    });
    EXPECT_TRUE(fix->isInit);
    EXPECT_EQ(fix->indexFactor, 0);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 1);
    EXPECT_EQ(fix->currentScreenSize, (Vector2{1080, 1920}));
    EXPECT_EQ(FixResolutionCanvas::instance(), fix);

    SetScreen(1536, 2048);  // the window turned into a tablet's shape
    engine.Step();
    EXPECT_EQ(fix->indexFactor, 1);
    EXPECT_EQ(scaler->matchWidthOrHeight(), 0);
    EXPECT_EQ(fix->CurrentFactor().Match(), 0);
    // The canvas already has the new blend's size: the tablet fits the reference width.
    EXPECT_NEAR(scaler->transform()->sizeDelta().x, 1080, 0.01);

    // 1920 / 1080 is about 1.78, beyond the last row, so the index stays at 1. The stored screen
    // size must still follow, although the pick did not change.
    SetScreen(1920, 1080);
    engine.Step();
    EXPECT_EQ(fix->indexFactor, 1);
    EXPECT_EQ(fix->currentScreenSize, (Vector2{1920, 1080}));
}

TEST_F(ResolutionFitting, WithoutRowsTheScalerKeepsItsBlend) {
    FixResolutionCanvas* fix = nullptr;
    CanvasScaler* scaler =
        MakeRoot(0.3f, [&](GameObject* go) { fix = go->AddComponent<FixResolutionCanvas>(); });
    // No row was picked, so CurrentFactor() answers with a stand-alone default that carries the
    // scaler's own blend of 0.3. A resize must not overwrite that blend either.
    EXPECT_EQ(fix->indexFactor, -1);
    EXPECT_EQ(fix->CurrentFactor().name, "Default Factor");
    EXPECT_FLOAT_EQ(fix->CurrentFactor().Match(), 0.3f);
    SetScreen(1536, 2048);
    engine.Step();
    EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight(), 0.3f);
}

TEST_F(ResolutionFitting, ATallScreenMatchesTheWidthOnce) {
    struct Case {
        int w, h;
        float aspect;  // what the game measured; 0: the setter measures
        float match;
    };
    // The ratio here is height / width, the other way up from the factor rows. 2340 / 1080 = 2.17
    // is over the limit and sets the match to 0; 1920 / 1080 = 1.78 is under it and leaves the 0.5
    // from MakeRoot. In the last two cases the supplied aspect contradicts the real screen, which
    // shows that it takes precedence.
    const Case cases[] = {
        {1080, 2340, 0, 0},          // 2.17: taller than 1.86
        {1080, 1920, 0, 0.5f},       // 1.78: left alone
        {1080, 1920, 2.17f, 0},      // the game's measure decides
        {1080, 2340, 1.775f, 0.5f},  // until measured, the default
    };
    for (const Case& c : cases) {
        SetScreen(c.w, c.h);
        CanvasScaler* scaler = MakeRoot(0.5f, [&](GameObject* go) {
            // The lambda copies the number instead of referring to c, because the setter stays in
            // the scene after this pass of the loop has ended.
            auto* setter = go->AddComponent<CanvasScaleSetter>();
            if (c.aspect > 0) setter->screenAspect = [a = c.aspect] { return a; };
        });
        engine.Step();
        EXPECT_EQ(scaler->matchWidthOrHeight(), c.match) << c.w << "x" << c.h << " aspect " << c.aspect;
    }
}

TEST(FitInParentScale, ShrinksToTheTighterSideAndNeverGrowsPastItsMaximum) {
    struct Case {
        Vector2 size, space, margin;
        float max, scale;
    };
    // The margin counts on both sides, and the smaller of the two axis ratios wins: (1230 - 2 *
    // 30) / 1200 = 0.975 and (620 - 2 * 10) / 800 = 0.75. With room to spare 3000 / 400 = 7.5 is
    // cut to the maximum of 2. In the last case 40 - 60 is negative, and the scale stops at 0
    // instead of mirroring the card.
    const Case cases[] = {
        {{800, 1200}, {1080, 1920}, {30, 30}, 1, 1},       // fits
        {{800, 1200}, {1080, 1230}, {30, 30}, 1, 0.975f},  // too tall by the margins
        {{800, 1000}, {620, 1920}, {10, 10}, 1, 0.75f},    // too wide
        {{400, 400}, {3000, 3000}, {0, 0}, 2, 2},          // room to spare: the maximum
        {{400, 400}, {40, 3000}, {30, 0}, 1, 0},           // no room at all
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FitInParent::ScaleToFit(c.size, c.space, c.margin, c.max), c.scale, 1e-4)
            << c.space.x << "x" << c.space.y;
}

TEST_F(ResolutionFitting, ACardFitsItsScreenAgainAfterAResize) {
    FitInParent* fit = nullptr;
    // A match of 1 ties the canvas to the reference height, so it is 1920 units tall at either
    // screen size and only its width changes.
    MakeRoot(1, [&](GameObject* root) {
        GameObject* card = GameObject::Create("CardFit", root->transform());
        card->transform()->SetSizeDelta({800, 1300});
        fit = card->AddComponent<FitInParent>();
        fit->margin = {30, 30};
    });
    engine.Step();
    EXPECT_FLOAT_EQ(fit->transform()->localScale().x, 1);
    SetScreen(1920, 1080);  // match the height: the canvas stays 1920 tall, room enough
    engine.Step();
    EXPECT_FLOAT_EQ(fit->transform()->localScale().x, 1);
    // The card itself grows this time, with the screen unchanged. The next Step must shrink it to
    // 1860 / 2000 = 0.93.
    fit->transform()->SetSizeDelta({800, 2000});
    engine.Step();
    EXPECT_NEAR(fit->transform()->localScale().x, (1920.0f - 60) / 2000, 1e-4);
}

// The screen holds two children that should be copied, Board and Score, and two that should not:
// one inactive, one with a sorting canvas of its own.
TEST_F(ResolutionFitting, AStillCopyKeepsWhatShowsAndNothingElse) {
    GameObject* screen = GameObject::Create("Screen");
    screen->transform()->SetSizeDelta({300, 200});
    auto* img = GameObject::Create("Board", screen->transform())->AddComponent<Image>();
    img->transform()->SetAnchoredPosition({10, 20});
    img->transform()->SetSizeDelta({120, 80});
    img->transform()->SetLocalScale({1.5f, 1.5f, 1});
    img->SetColor(Color(0.5f, 0.5f, 0.5f, 0.8f));
    // Switched on explicitly, so that the false found on the copy can only come from the copying.
    img->SetRaycastTarget(true);
    auto* label = GameObject::Create("Score", screen->transform())->AddComponent<Text>();
    label->SetText("1860");
    label->SetFontSize(60);
    GameObject* hidden = GameObject::Create("Hidden", screen->transform());
    hidden->AddComponent<Image>();
    hidden->SetActive(false);
    GameObject* effects = GameObject::Create("Effects", screen->transform());
    effects->AddComponent<Canvas>()->SetOverrideSorting(true);
    // Gives the separate layer an active image, so Effects is left out for its canvas and not for
    // being empty.
    GameObject::Create("Banner", effects->transform())->AddComponent<Image>();

    GameObject* copy = VisualCopy::Copy(screen, nullptr, "Backdrop");
    // The lookups below go through these pointers, so a missing object has to end the test here.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->sizeDelta(), (Vector2{300, 200}));
    Transform* board = copy->transform()->Find("Board");
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->anchoredPosition(), (Vector2{10, 20}));
    EXPECT_EQ(board->sizeDelta(), (Vector2{120, 80}));
    EXPECT_EQ(board->localScale().x, 1.5f);
    auto* copiedImg = board->gameObject()->GetComponent<Image>();
    ASSERT_NE(copiedImg, nullptr);
    EXPECT_EQ(copiedImg->color(), img->color());
    EXPECT_FALSE(copiedImg->raycastTarget()) << "a still copy takes no touches";
    Transform* score = copy->transform()->Find("Score");
    ASSERT_NE(score, nullptr);
    ASSERT_NE(score->gameObject()->GetComponent<Text>(), nullptr);
    EXPECT_EQ(score->gameObject()->GetComponent<Text>()->text(), "1860");
    EXPECT_EQ(copy->transform()->Find("Hidden"), nullptr);
    EXPECT_EQ(copy->transform()->Find("Effects"), nullptr) << "a layer of its own stays out";
}

}  // namespace
