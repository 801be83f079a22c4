/*
 * Checks scene reloads, singleton lookup and resource templates, then the small helpers for log
 * text, events, random numbers and curves. A scene is a builder function registered under a name;
 * loading it runs the builder and drops earlier objects that were not marked persistent. Much of
 * this is reached through static functions, so a test that silences the log echo switches it back
 * on before it ends.
 */
#include <gtest/gtest.h>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Engine.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"

using namespace tl;

namespace {

struct Service : Component {
    int value = 0;
};
struct Marker : Component {};

TEST(Scene, ReloadKeepsPersistentObjectsAndTheirSingletons) {
    Engine engine;
    int builds = 0;
    SceneManager::Register("test-scene", [&] {
        ++builds;
        GameObject::Create("scene object")->AddComponent<Marker>();
    });
    SceneManager::LoadScene("test-scene");
    // No Service exists yet, so this call creates one, on an object named "Controller".
    Service* service = Singleton<Service>::Instance();
    EXPECT_EQ(service->gameObject()->name, "Controller");
    service->value = 7;
    DontDestroyOnLoad(service->gameObject());
    Ref<Marker> marker = FindObjectOfType<Marker>();
    ASSERT_TRUE(marker);

    auto op = SceneManager::LoadSceneAsync("test-scene");
    // Holds the load at 0.9 with the old scene still alive. Once this is allowed, a single Step
    // swaps the scenes.
    op->allowSceneActivation = false;
    engine.Run(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->isDone);
    EXPECT_TRUE(marker);
    op->allowSceneActivation = true;
    engine.Step();
    EXPECT_TRUE(op->isDone);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
    EXPECT_EQ(builds, 2);
    EXPECT_FALSE(marker);
    // This marker is a new one from the second run of the builder; the Ref to the first is empty
    // by now.
    EXPECT_NE(FindObjectOfType<Marker>(), nullptr);
    EXPECT_EQ(Singleton<Service>::Instance(), service);
    EXPECT_EQ(Singleton<Service>::Instance()->value, 7);
    EXPECT_EQ(SceneManager::loadCount(), 2);
}

TEST(Scene, SingletonFindsInactiveBeforeCreating) {
    Engine engine;
    auto* go = GameObject::Create("popup");
    auto* s = go->AddComponent<Service>();
    // A lookup that saw only active objects would miss this Service and create a second one.
    go->SetActive(false);
    EXPECT_EQ(Singleton<Service>::Instance(), s);
}

TEST(Resources, TemplatesBuildInsideAScope) {
    Engine engine;
    struct Checked : Component {
        int configured = 0;
        int seenInAwake = -1;
        void Awake() override { seenInAwake = configured; }
    };
    Resources::RegisterTemplate("Test/Thing", [](Transform* parent) {
        auto* go = GameObject::Create("Thing", parent);
        // Set after AddComponent has returned, yet Awake must see 5 and not 0. Awake therefore has
        // to wait until the template has finished building.
        go->AddComponent<Checked>()->configured = 5;
        return go;
    });
    auto* parent = GameObject::Create("parent");
    GameObject* made = Resources::Instantiate("Test/Thing", parent->transform());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->transform()->parent(), parent->transform());
    EXPECT_EQ(made->GetComponent<Checked>()->seenInAwake, 5);
    Debug::SetEchoToStderr(false);
    EXPECT_EQ(Resources::Instantiate("Test/Missing"), nullptr);
    EXPECT_FALSE(Resources::LoadText("../etc/passwd").has_value());
    Debug::SetEchoToStderr(true);
}

TEST(Helpers, LogPlaceholders) {
    std::vector<std::string> args{"a", "b"};
    EXPECT_EQ(Debug::FormatIndexed("{0}-{1}-{0}", args), "a-b-a");
    // An index past the two arguments, a name that is no number and a lone brace all stay as
    // written.
    EXPECT_EQ(Debug::FormatIndexed("{2} {x} {", args), "{2} {x} {");
}

TEST(Helpers, EventListenersMayRemoveThemselves) {
    Event<int> ev;
    int sum = 0;
    int id = 0;
    // The listener captures id by reference because its value is known only after AddListener
    // returns.
    id = ev.AddListener([&](int v) {
        sum += v;
        ev.RemoveListener(id);
    });
    ev += [&](int v) { sum += 10 * v; };
    ev.Invoke(1);
    ev.Invoke(1);
    // The first Invoke adds 1 + 10, the second only 10. Removing a listener during a call must not
    // skip the one after it.
    EXPECT_EQ(sum, 21);
}

TEST(Helpers, RandomIsSeededAndInRange) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i)
        a.push_back(Random::Range(0, 3));
    Random::InitState(42);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Random::Range(0, 3), a[static_cast<size_t>(i)]);
    for (int v : a)
        EXPECT_TRUE(v >= 0 && v < 3);
    // The integer form excludes its upper bound, yet an empty range gives that bound back.
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 100; ++i) {
        float f = Random::Range(-1.0f, 1.0f);
        EXPECT_TRUE(f >= -1 && f <= 1);
    }
}

TEST(Helpers, AnimationCurveHermite) {
    AnimationCurve linear = AnimationCurve::Linear(0, 0, 1, 2);
    EXPECT_NEAR(linear.Evaluate(0.25f), 0.5f, 1e-5);
    AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-5);
    // Flat tangents at both ends make the start slow: 3t² - 2t³ at 0.1 is 0.028.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);
    // Outside the first and last key the curve holds the value at its end, and a curve without
    // keys gives 0.
    EXPECT_FLOAT_EQ(ease.Evaluate(-1), 0);
    EXPECT_FLOAT_EQ(ease.Evaluate(2), 1);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.5f), 0);
}

}  // namespace
