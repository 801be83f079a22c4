/*
 * Pins down the order in which components receive their callbacks, and how objects are destroyed,
 * referenced, parented and searched. Probe components append each callback to one shared log; a
 * table case clears that log, acts on a fresh engine and compares the whole sequence, so an extra
 * call fails as surely as a missing one. The Object tests mostly look at the objects directly.
 * Each test constructs its Engine before creating any object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"

using namespace tl;

namespace {
// Shared by every Probe in the process and not emptied between tests, so a test that reads it
// clears it first.
std::vector<std::string> g_calls;

// Records every callback with its name.
class Probe : public Component {
  public:
    // Read when a callback runs, not when the component is added, so an id set before Awake shows
    // in every entry.
    std::string id = "p";
    void Awake() override { g_calls.push_back(id + ".Awake"); }
    void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
    void Start() override { g_calls.push_back(id + ".Start"); }
    void Update() override { g_calls.push_back(id + ".Update"); }
    void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
    void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

using Calls = std::vector<std::string>;

struct LifecycleCase {
    const char* name;
    // Drives the engine by itself: a callback that needs a frame appears only if the case calls
    // Step.
    std::function<void(Engine&)> act;
    Calls expected;
};

class LifecycleTable : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LifecycleTable, CallsInOrder) {
    Engine engine;
    g_calls.clear();
    GetParam().act(engine);
    // Compared while the engine is still alive, so nothing logged during its teardown can enter
    // the sequence.
    EXPECT_EQ(g_calls, GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Core, LifecycleTable,
    ::testing::Values(LifecycleCase{"add to active object, one frame",
                                    [](Engine& e) {
                                        GameObject::Create("a")->AddComponent<Probe>();
                                        e.Step();
                                    },
                                    {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}},
                      LifecycleCase{"add to inactive object: nothing until activated",
                                    [](Engine& e) {
                                        auto* go = GameObject::Create("a");
                                        go->SetActive(false);
                                        go->AddComponent<Probe>();
                                        e.Step();
                                        // Marks a point in the log: with nothing before it, the
                                        // frame just run made no calls on the inactive object.
                                        g_calls.push_back("--");
                                        // No step follows, so Awake and OnEnable must come from
                                        // inside SetActive itself, and Start is still owed.
                                        go->SetActive(true);
                                    },
                                    {"--", "p.Awake", "p.OnEnable"}},
                      LifecycleCase{"disabled component: Awake only, Start waits for enable",
                                    [](Engine& e) {
                                        auto* go = GameObject::Create("a");
                                        // Deactivated before the component is added, so that Awake
                                        // has not run yet when the component is disabled.
                                        go->SetActive(false);
                                        auto* p = go->AddComponent<Probe>();
                                        p->SetEnabled(false);
                                        go->SetActive(true);
                                        e.Step();
                                        p->SetEnabled(true);
                                        // Two frames run but only one Update is expected: the
                                        // first frame passes over the disabled component, and
                                        // Start comes in the first frame after it is enabled.
                                        e.Step();
                                    },
                                    {"p.Awake", "p.OnEnable", "p.Start", "p.Update", "p.LateUpdate"}},
                      LifecycleCase{"inactive parent keeps child asleep",
                                    [](Engine& e) {
                                        auto* parent = GameObject::Create("parent");
                                        parent->SetActive(false);
                                        auto* child = GameObject::Create("child", parent);
                                        // The id can still be set after AddComponent, since the
                                        // inactive parent holds back Awake.
                                        child->AddComponent<Probe>()->id = "c";
                                        e.Step();
                                        parent->SetActive(true);
                                        // Switched on and off with no frame between, so the child
                                        // gets OnEnable and OnDisable but never Start.
                                        parent->SetActive(false);
                                    },
                                    {"c.Awake", "c.OnEnable", "c.OnDisable"}},
                      LifecycleCase{"build scope defers Awake until fields are set",
                                    [](Engine&) {
                                        // Awake and OnEnable run when this scope closes at the end
                                        // of the lambda, after the id has become "q"; without it
                                        // they would run inside AddComponent and log "p".
                                        BuildScope scope;
                                        auto* p = GameObject::Create("a")->AddComponent<Probe>();
                                        g_calls.push_back("built");
                                        p->id = "q";
                                    },
                                    {"built", "q.Awake", "q.OnEnable"}},
                      LifecycleCase{
                          "destroy is deferred to the end of the frame",
                          [](Engine& e) {
                              auto* go = GameObject::Create("a");
                              go->AddComponent<Probe>();
                              e.Step();
                              // Drops the first frame's calls so that the expected list begins at
                              // Destroy.
                              g_calls.clear();
                              Destroy(go);
                              g_calls.push_back("after Destroy");
                              // The doomed object still gets this frame's Update and LateUpdate;
                              // OnDisable and OnDestroy follow them.
                              e.Step();
                          },
                          {"after Destroy", "p.Update", "p.LateUpdate", "p.OnDisable", "p.OnDestroy"}},
                      LifecycleCase{"created during Update starts next frame",
                                    [](Engine& e) {
                                        struct Spawner : Component {
                                            bool done = false;
                                            void Update() override {
                                                // Update runs in both steps, but only the first may
                                                // spawn, or a second "b" would add its own Awake and
                                                // OnEnable after the marker.
                                                if (done) return;
                                                done = true;
                                                // Closes as Update returns, so "b" wakes within the
                                                // first frame with its id already set, yet its Start
                                                // waits for the second.
                                                BuildScope scope;
                                                GameObject::Create("b")->AddComponent<Probe>()->id = "b";
                                            }
                                        };
                                        GameObject::Create("a")->AddComponent<Spawner>();
                                        e.Step();
                                        g_calls.push_back("--");
                                        e.Step();
                                    },
                                    {"b.Awake", "b.OnEnable", "--", "b.Start", "b.Update", "b.LateUpdate"}}));

TEST(Object, RefReadsNullAfterDestroy) {
    Engine engine;
    auto* go = GameObject::Create("a");
    auto* p = go->AddComponent<Probe>();
    Ref<GameObject> goRef = go;
    Ref<Probe> pRef = p;
    // Only the parent is passed to Destroy; this reference shows that the child and its Transform
    // go with it.
    Ref<Transform> childRef = GameObject::Create("child", go)->transform();
    Destroy(go);
    EXPECT_TRUE(goRef);  // still there until the frame ends
    engine.Step();
    EXPECT_FALSE(goRef);
    EXPECT_FALSE(pRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(pRef, nullptr);
}

TEST(Object, DestroyComponentOnly) {
    Engine engine;
    auto* go = GameObject::Create("a");
    Ref<Probe> p = go->AddComponent<Probe>();
    Destroy(p.get());
    engine.Step();
    EXPECT_FALSE(p);
    EXPECT_EQ(go->GetComponent<Probe>(), nullptr);
    // Destroying one component leaves the object and its Transform in place.
    EXPECT_NE(go->transform(), nullptr);
}

TEST(Object, HierarchyOrderAndFind) {
    Engine engine;
    auto* root = GameObject::Create("root");
    auto* a = GameObject::Create("a", root);
    auto* b = GameObject::Create("b", root);
    auto* c = GameObject::Create("c", b);
    EXPECT_EQ(root->transform()->childCount(), 2);
    EXPECT_EQ(b->transform()->GetSiblingIndex(), 1);
    // Moves b from index 1 to 0, which pushes a from 0 to 1.
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(root->transform()->GetChild(0), b->transform());
    EXPECT_EQ(a->transform()->GetSiblingIndex(), 1);
    // The path is relative to the transform searched, with a slash between levels; a missing step
    // gives null.
    EXPECT_EQ(root->transform()->Find("b/c"), c->transform());
    EXPECT_EQ(root->transform()->Find("b/x"), nullptr);
    // A cycle is refused.
    root->transform()->SetParent(c->transform());
    // c sits under b, which sits under root, so the refused call must leave root without a parent.
    EXPECT_EQ(root->transform()->parent(), nullptr);
    c->transform()->SetParent(a->transform());
    EXPECT_EQ(c->transform()->parent(), a->transform());
    // Reparenting moves c rather than sharing it: b's child list loses it.
    EXPECT_EQ(b->transform()->childCount(), 0);
}

TEST(Object, GetComponentInChildrenSkipsInactiveUnlessAsked) {
    Engine engine;
    auto* root = GameObject::Create("root");
    auto* child = GameObject::Create("child", root);
    child->AddComponent<Probe>();
    child->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Probe>(), nullptr);
    // Passing true includes inactive objects in the search.
    EXPECT_NE(root->GetComponentInChildren<Probe>(true), nullptr);
    EXPECT_NE(child->GetComponentInParent<Transform>(), nullptr);
}

TEST(Object, SetActiveFromInsideCallbackIsSafe) {
    Engine engine;
    struct SelfOff : Component {
        // Changes the active state in the middle of the engine's own Update pass.
        void Update() override { gameObject()->SetActive(false); }
    };
    auto* go = GameObject::Create("a");
    go->AddComponent<SelfOff>();
    auto* other = GameObject::Create("b")->AddComponent<Probe>();
    // Earlier tests may have left "p.Update" entries, which the count below would include.
    g_calls.clear();
    engine.Run(3);
    EXPECT_FALSE(go->activeSelf());
    // One Update for each of the three frames: a's switching itself off costs b none of its turns.
    EXPECT_EQ(std::count(g_calls.begin(), g_calls.end(), "p.Update"), 3);
    (void)other;
}

}  // namespace
