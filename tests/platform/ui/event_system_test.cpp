#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Renderable.h"

using namespace tl;
using namespace tl::test;

namespace {

std::vector<std::string> g_log;

// Logs every pointer event it gets, with the object the raycast reported.
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    std::string Tag(const char* what, PointerEventData& e) {
        GameObject* hit = e.pointerCurrentRaycast.gameObject.get();
        return gameObject()->name + "." + what + "@" + (hit ? hit->name : "-");
    }
    void OnPointerDown(PointerEventData& e) override { g_log.push_back(Tag("down", e)); }
    void OnPointerUp(PointerEventData& e) override { g_log.push_back(Tag("up", e)); }
    void OnPointerClick(PointerEventData& e) override { g_log.push_back(Tag("click", e)); }
    void OnBeginDrag(PointerEventData& e) override {
        g_log.push_back(Tag("begin", e));
        beginPress = e.pressPosition;
        beginPos = e.position;
    }
    void OnDrag(PointerEventData& e) override {
        g_log.push_back(Tag("drag", e));
        lastPos = e.position;
        lastDelta = e.delta;
    }
    void OnEndDrag(PointerEventData& e) override { g_log.push_back(Tag("end", e)); }
    Vector2 beginPress, beginPos, lastPos, lastDelta;
};

// Only a click handler, as a Button below a drag handler.
class ClickOnly : public Component, public IPointerClickHandler, public IPointerUpHandler {
  public:
    void OnPointerClick(PointerEventData&) override { g_log.push_back(gameObject()->name + ".click"); }
    void OnPointerUp(PointerEventData&) override { g_log.push_back(gameObject()->name + ".up"); }
};

// Only drag handlers, as a scroll list.
class DragOnly : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  public:
    void OnBeginDrag(PointerEventData&) override { g_log.push_back(gameObject()->name + ".begin"); }
    void OnDrag(PointerEventData&) override { g_log.push_back(gameObject()->name + ".drag"); }
    void OnEndDrag(PointerEventData&) override { g_log.push_back(gameObject()->name + ".end"); }
};

using Log = std::vector<std::string>;

class EventSystemTest : public UiTest {
  protected:
    EventSystemTest() { g_log.clear(); }
};

TEST_F(EventSystemTest, TopmostTargetWinsAndHandlersBubbleUpParents) {
    // panel (raycast, handler) > label (not a raycast target, drawn over it)
    //                          > icon (raycast target, no handler)
    Box* panel = MakeBox("panel", {0, 0}, {4, 4});
    panel->gameObject()->AddComponent<Recorder>();
    Box* label = MakeBox("label", {0, 1}, {2, 1}, panel->transform());
    label->SetRaycastTarget(false);
    MakeBox("icon", {0, -1}, {1, 1}, panel->transform());
    // Two overlapping handlers: the later sibling draws on top and takes the press alone.
    MakeBox("under", {3, 3}, {1, 1})->gameObject()->AddComponent<Recorder>();
    MakeBox("over", {3.4f, 3}, {1, 1})->gameObject()->AddComponent<Recorder>();
    // A world collider with a handler, outside all UI.
    auto* world = GameObject::Create("world");
    world->transform()->SetPosition({-2, 3.5f, 0});
    world->AddComponent<BoxCollider2D>();
    world->AddComponent<Recorder>();
    // A collider under the panel loses to the UI above it.
    auto* hidden = GameObject::Create("hidden");
    hidden->AddComponent<BoxCollider2D>();
    hidden->AddComponent<Recorder>();

    struct Case {
        const char* what;
        Vector2 at;
        Log expected;
    };
    Case cases[] = {
        {"through a non-raycast child", {0, 1}, {"panel.down@panel", "panel.up@panel", "panel.click@panel"}},
        {"bubbled from a raycast child", {0, -1}, {"panel.down@icon", "panel.up@icon", "panel.click@icon"}},
        {"overlap: topmost only", {3.2f, 3}, {"over.down@over", "over.up@over", "over.click@over"}},
        {"world collider", {-2, 3.5f}, {"world.down@world", "world.up@world", "world.click@world"}},
        {"nothing there", {-2.5f, -4}, {}},
    };
    for (const Case& c : cases) {
        g_log.clear();
        Tap(c.at);
        EXPECT_EQ(g_log, c.expected) << c.what;
    }
    EXPECT_FALSE(system->IsPointerOverGameObject());  // the last tap hit nothing
    Move({0, 0});
    engine.Step();
    EXPECT_TRUE(system->IsPointerOverGameObject(0));
}

TEST_F(EventSystemTest, ScriptedDragGivesEventsInOrderWithScreenPositions) {
    auto* rec = MakeBox("pad", {0, 0}, {4, 4})->gameObject()->AddComponent<Recorder>();
    float threshold = system->EffectiveDragThreshold();  // 5 px on a 960-high screen
    ASSERT_NEAR(threshold, 5, 1e-4f);

    Down({0, 0});
    engine.Step();
    Move({2.0f / 96, 0});  // 2 px: under the threshold
    engine.Step();
    EXPECT_EQ(g_log, (Log{"pad.down@pad"}));
    Move({0.5f, 0});  // crosses it: begin and the first drag in the same frame
    engine.Step();
    Move({1.0f, 0.5f});
    Move({1.0f, 1.0f});  // two moves in a frame are one
    engine.Step();
    Up({1.5f, 1.0f});  // released elsewhere on the pad: a last drag, then up and click
    engine.Step();
    EXPECT_EQ(g_log, (Log{"pad.down@pad", "pad.begin@pad", "pad.drag@pad", "pad.drag@pad", "pad.drag@pad",
                          "pad.up@pad", "pad.click@pad", "pad.end@pad"}));
    // Screen pixels with the origin at the bottom left: world (0, 0) is the centre.
    EXPECT_EQ(rec->beginPress, Vector2(270, 480));
    EXPECT_NEAR(rec->beginPos.x, 270 + 48, 1e-3f);
    EXPECT_NEAR(rec->lastPos.x, 270 + 144, 1e-3f);
    EXPECT_NEAR(rec->lastPos.y, 480 + 96, 1e-3f);  // y up
    EXPECT_NEAR(rec->lastDelta.x, 48, 1e-3f);
    EXPECT_NEAR(rec->lastDelta.y, 0, 1e-3f);
    Vector3 w = Camera::ScreenToWorldPoint(rec->lastPos);
    EXPECT_NEAR(w.x, 1.5f, 1e-4f);
    EXPECT_NEAR(w.y, 1.0f, 1e-4f);
}

TEST_F(EventSystemTest, DragOfAParentTakesThePressFromAClickOnlyChild) {
    // A scroll list (drag handler) with a button-like child: dragging the list must
    // release the child at once and never click it; a plain tap still clicks it.
    Box* list = MakeBox("list", {0, 0}, {4, 4});
    list->gameObject()->AddComponent<DragOnly>();
    Box* item = MakeBox("item", {0, 0}, {2, 1}, list->transform());
    item->gameObject()->AddComponent<ClickOnly>();

    Down({0, 0});
    engine.Step();
    Move({0, 0.3f});
    engine.Step();
    Move({0, 0.1f});
    Up({0, 0.1f});
    engine.Step();
    EXPECT_EQ(g_log, (Log{"list.begin", "item.up", "list.drag", "list.drag", "list.end"}));

    g_log.clear();
    Tap({0.2f, 0});
    EXPECT_EQ(g_log, (Log{"item.up", "item.click"}));

    // Without a drag handler above, released off the pressed object: up, no click.
    list->gameObject()->GetComponent<DragOnly>()->SetEnabled(false);
    g_log.clear();
    Down({0, 0});
    engine.Step();
    Up({1.9f, 1.9f});
    engine.Step();
    EXPECT_EQ(g_log, (Log{"item.up"}));
}

TEST_F(EventSystemTest, SwitchedOffDropsQueuedEventsButNotTheBackKey) {
    MakeBox("pad", {0, 0}, {4, 4})->gameObject()->AddComponent<Recorder>();
    int backs = 0;
    int id = EventSystem::onBack.AddListener([&] { ++backs; });

    Down({0, 0});
    engine.Step();
    system->SetEnabled(false);  // mid-press: the press is forgotten
    Up({0, 0});
    Input::PushKey("Escape");
    Down({0, 0});
    engine.Step();
    EXPECT_EQ(g_log, (Log{"pad.down@pad"}));
    EXPECT_EQ(backs, 1);

    system->SetEnabled(true);
    engine.Step();  // nothing stale arrives
    EXPECT_EQ(g_log, (Log{"pad.down@pad"}));
    Tap({0, 0});
    EXPECT_EQ(g_log, (Log{"pad.down@pad", "pad.down@pad", "pad.up@pad", "pad.click@pad"}));

    // A handler that switches the system off drops the rest of that frame's events.
    struct Off : Component, IPointerDownHandler {
        void OnPointerDown(PointerEventData&) override { EventSystem::current()->SetEnabled(false); }
    };
    MakeBox("off", {0, 4}, {1, 1})->gameObject()->AddComponent<Off>();
    g_log.clear();
    Down({0, 4});
    Up({0, 4});
    Down({0, 0});
    engine.Step();
    EXPECT_FALSE(system->enabled());
    EXPECT_TRUE(g_log.empty());
    EventSystem::onBack.RemoveListener(id);
}

TEST_F(EventSystemTest, DestroyedPressTargetGetsNothingMore) {
    Box* pad = MakeBox("pad", {0, 0}, {4, 4});
    pad->gameObject()->AddComponent<Recorder>();
    Down({0, 0});
    engine.Step();
    Move({1, 0});
    engine.Step();
    Destroy(pad->gameObject());
    engine.Step();
    Move({1.5f, 0});
    Up({1.5f, 0});
    engine.Step();
    EXPECT_EQ(g_log, (Log{"pad.down@pad", "pad.begin@pad", "pad.drag@pad"}));
    EXPECT_FALSE(system->pointer(0)->pressed);
}

// Hit tests reuse the scene walk between changes; a handler's change must still reach the
// next event of the same frame.
TEST_F(EventSystemTest, AHandlerChangingTheSceneIsSeenByTheNextEventOfTheFrame) {
    struct Case {
        const char* what;
        std::function<void(Box& lid)> onDown;
    };
    Case cases[] = {
        {"lid moved away",
         [](Box& lid) {
             lid.transform()->SetPosition({3, 3, 0});
         }},
        {"lid hidden", [](Box& lid) { lid.gameObject()->SetActive(false); }},
        {"lid's group lets raycasts through",
         [](Box& lid) { lid.GetComponent<DrawGroup>()->SetBlocksRaycasts(false); }},
    };
    struct Lifts : Component, IPointerDownHandler {
        std::function<void()> act;
        void OnPointerDown(PointerEventData&) override { act(); }
    };
    for (const Case& c : cases) {
        // The press lands on lid, is handled by base (which changes lid), and the release in
        // the same frame must find base under the finger.
        Box* base = MakeBox("base", {0, 0}, {2, 2});
        base->gameObject()->AddComponent<Recorder>();
        Box* lid = MakeBox("lid", {0, 0}, {1, 1}, base->transform());
        lid->gameObject()->AddComponent<DrawGroup>();
        base->gameObject()->AddComponent<Lifts>()->act = [&c, lid] { c.onDown(*lid); };
        g_log.clear();
        Down({0.2f, 0});
        Up({0.2f, 0});
        engine.Step();
        EXPECT_EQ(g_log, (Log{"base.down@lid", "base.up@base", "base.click@base"})) << c.what;
        DestroyImmediate(base->gameObject());
    }
}

}  // namespace
