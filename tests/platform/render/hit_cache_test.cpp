// Hit tests reuse the last scene walk while nothing changed: every change that moves a hit
// must be seen by the very next query, and a reused walk must equal a fresh one.
#include <functional>
#include <optional>
#include <string>

#include "RenderFixture.h"
#include "platform/core/Scene.h"
#include "platform/render/Raycast.h"
#include "platform/render/Renderable.h"
#include "platform/render/SceneRenderer.h"
#include "platform/ui/Raycast.h"

namespace tl::test {

namespace {

// The walk the hit tests used equals one built from scratch now.
::testing::AssertionResult SameAsFreshBuild(const SceneRenderer& used) {
    // Builds a second walk from the current scene, independent of any stored one. Floats are
    // compared exactly on purpose: the same inputs through the same steps give the same bits, and
    // a tolerance could hide a slightly stale matrix.
    SceneRenderer fresh;
    fresh.Build();
    const auto& a = used.items();
    const auto& b = fresh.items();
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " items reused, " << b.size() << " fresh";
    for (size_t i = 0; i < a.size(); ++i) {
        const Matrix2D &m = a[i].matrix, &n = b[i].matrix;
        bool same = a[i].renderable == b[i].renderable && a[i].alpha == b[i].alpha &&
                    a[i].clip == b[i].clip && a[i].blocksRaycasts == b[i].blocksRaycasts && m.a == n.a &&
                    m.b == n.b && m.c == n.c && m.d == n.d && m.tx == n.tx && m.ty == n.ty;
        if (!same) return ::testing::AssertionFailure() << "item " << i << " differs";
    }
    if (used.clips().size() != fresh.clips().size()) return ::testing::AssertionFailure() << "clip count";
    for (size_t i = 0; i < used.clips().size(); ++i) {
        const SDL_Rect &p = used.clips()[i], &q = fresh.clips()[i];
        if (p.x != q.x || p.y != q.y || p.w != q.w || p.h != q.h)
            return ::testing::AssertionFailure() << "clip " << i << " differs";
    }
    return ::testing::AssertionSuccess();
}

// Takes window pixels and returns the name of the frontmost hit, or "-" for none, so a miss shows
// up as a readable mismatch.
std::string TopAt(SDL_Point p) {
    auto hits = RaycastGraphics({static_cast<float>(p.x), static_cast<float>(p.y)});
    return hits.empty() ? "-" : hits.front()->gameObject()->name;
}

// The persistent scene is emptied too, because one case moves a canvas there. The list is read
// anew on each pass since destroying a root shrinks it, which would upset a plain iteration.
void DestroyAllRoots() {
    for (Scene* s : {SceneManager::ActiveScene(), SceneManager::PersistentScene()})
        while (!s->roots().empty())
            DestroyImmediate(s->roots().front().get());
}

class HitCacheTest : public RenderTest {
  protected:
    // Bottom to top: veil (canvas "Other", walked first), back, front (in panel, which has a
    // group and a mask), and cover, still without a graphic. All centred on the screen.
    struct Parts {
        Transform* other;
        Image* veil;
        Transform* canvas;
        Image* back;
        GameObject* panel;
        Image* front;
        GameObject* cover;
    };
    // The sizes nest around one centre, 60 inside 100 inside 200, so losing front uncovers back.
    // Both canvases have sorting order 0, which leaves their creation order to put veil
    // underneath.
    Parts Build() {
        Parts s{};
        s.other = MakeCanvas(0, "Other");
        s.veil = MakeImage(s.other, {0, 0}, {200, 200});
        s.veil->gameObject()->name = "veil";
        s.canvas = MakeCanvas(0, "Canvas");
        s.back = MakeImage(s.canvas, {0, 0}, {100, 100});
        s.back->gameObject()->name = "back";
        s.panel = GameObject::Create("panel", s.canvas);
        s.panel->AddComponent<CanvasGroup>();
        s.panel->AddComponent<RectMask2D>();
        s.front = MakeImage(s.panel->transform(), {0, 0}, {60, 60});
        s.front->gameObject()->name = "front";
        s.cover = GameObject::Create("cover", s.canvas);
        s.cover->transform()->SetSizeDelta({80, 80});
        return s;
    }
};

TEST_F(HitCacheTest, TheNextQuerySeesEveryChangeMadeSinceTheLast) {
    // With inBuildScope set, a BuildScope is already open when the change is made and stays open
    // during the query that must notice it.
    struct Case {
        const char* what;
        std::function<void(Parts&)> change;
        const char* top;  // topmost target at the centre afterwards
        bool inBuildScope = false;
    };
    Case cases[] = {
        {"nothing changed", [](Parts&) {}, "front"},
        {"graphic disabled", [](Parts& s) { s.front->SetEnabled(false); }, "back"},
        {"object deactivated", [](Parts& s) { s.front->gameObject()->SetActive(false); }, "back"},
        {"object destroyed", [](Parts& s) { DestroyImmediate(s.front->gameObject()); }, "back"},
        {"group stops blocking raycasts",
         [](Parts& s) { s.panel->GetComponent<CanvasGroup>()->SetBlocksRaycasts(false); }, "back"},
        {"a switched-off group's setting no longer counts",
         [](Parts& s) {
             // Switching blocking off alone would give "back", as the row above shows. Disabling
             // the group afterwards must cancel that, so front is hit again.
             auto* g = s.panel->GetComponent<CanvasGroup>();
             g->SetBlocksRaycasts(false);
             g->SetEnabled(false);
         },
         "front"},
        {"raycast target off", [](Parts& s) { s.front->SetRaycastTarget(false); }, "back"},
        {"object moved",
         [](Parts& s) {
             // Front now spans 40..100 on both axes and no longer covers the centre, while back
             // still reaches 50 either way.
             s.front->transform()->SetAnchoredPosition({70, 70});
         },
         "back"},
        {"object turned", [](Parts& s) { s.front->transform()->SetLocalRotation(45); }, "front"},
        {"object shrunk to nothing",
         [](Parts& s) {
             s.front->transform()->SetLocalScale({0, 0, 1});
         },
         "back"},
        {"mask shrunk to nothing",
         [](Parts& s) {
             s.panel->transform()->SetSizeDelta({0, 0});
         },
         "back"},
        {"drawn last among its siblings", [](Parts& s) { s.back->transform()->SetAsLastSibling(); }, "back"},
        {"reparented into the lower canvas",
         [](Parts& s) { s.front->transform()->SetParent(s.other, false); }, "back"},
        {"lower canvas sorted higher", [](Parts& s) { s.other->GetComponent<Canvas>()->SetSortingOrder(1); },
         "veil"},
        {"lower canvas kept across loads (walked after the active scene)",
         [](Parts& s) { DontDestroyOnLoad(s.other->gameObject()); }, "veil"},
        {"graphic added while a build scope is open", [](Parts& s) { s.cover->AddComponent<Image>(); },
         "cover", true},
        {"camera moved",
         [](Parts&) {
             // The offset lies between front's half width of 30 and back's of 50, so only back is
             // left to take the hit.
             Camera::position = {2, 0};
         },
         "back"},  // 40 px: beside front
        {"screen widened", [this](Parts&) { display->Resize(kW + 80, kH); }, "back"},
    };
    // A fixed pixel, (100, 100), worked out from the constants and not from the display. When the
    // screen grows to 280 wide its middle moves to x 140, so the same pixel is then 40 off centre.
    const SDL_Point centre = Px(0, 0);
    for (Case& c : cases) {
        // Scene, camera and display size all outlast an iteration, so each case first restores
        // them and then builds new parts.
        DestroyAllRoots();
        Camera::position = {0, 0};
        display->Resize(kW, kH);
        Parts s = Build();
        ASSERT_EQ(TopAt(centre), "front") << c.what;  // this query builds the walk
        // Declared outside the if so that an opened scope lasts through both checks. It closes at
        // the end of the iteration, before the next case tears the scene down.
        std::optional<BuildScope> scope;
        if (c.inBuildScope) scope.emplace();
        c.change(s);
        EXPECT_EQ(TopAt(centre), c.top) << c.what;
        EXPECT_TRUE(SameAsFreshBuild(display->scene())) << c.what;
    }
    Camera::position = {0, 0};
}

TEST_F(HitCacheTest, QueriesOverAStillSceneMatchAFreshWalk) {
    Parts s = Build();
    s.front->transform()->SetLocalRotation(30);
    // Turned by 30 degrees, front reaches 30 * (cos 30 + sin 30), about 41, from the centre each
    // way. The mask's half width of 25 cuts it left and right, while its half height of 45 leaves
    // top and bottom whole.
    s.panel->transform()->SetSizeDelta({50, 90});  // the mask cuts front's corners
    display->Render();
    engine.Run(3);  // frames where nothing moves

    // Every query after the first reuses the walk; each then runs again on a fresh one.
    std::vector<std::vector<Renderable*>> reused;
    for (int y = 0; y < kH; y += 10)
        for (int x = 0; x < kW; x += 10)
            reused.push_back(RaycastRenderables({static_cast<float>(x), static_cast<float>(y)}));
    // This has to come before the first Mark, while the stored walk is still the one that the 400
    // queries shared.
    EXPECT_TRUE(SameAsFreshBuild(display->scene()));
    size_t i = 0;
    for (int y = 0; y < kH; y += 10)
        for (int x = 0; x < kW; x += 10) {
            // Marks a change without making one, so the next query cannot reuse the stored walk.
            // The loops must visit points in the same order as above, because i pairs the results
            // by position.
            Changes::Mark();
            EXPECT_EQ(RaycastRenderables({static_cast<float>(x), static_cast<float>(y)}), reused[i++])
                << x << "," << y;
        }
    // The frame's own draw still rebuilds and leaves the walk right for the next query.
    display->RequestRedraw();
    EXPECT_TRUE(display->Render());
    EXPECT_TRUE(SameAsFreshBuild(display->scene()));
    EXPECT_EQ(TopAt(Px(0, 0)), "front");
}

}  // namespace
}  // namespace tl::test
