/*
 * Holds one active and one persistent scene, and replaces the active one by running a registered
 * builder function. Outside a frame LoadScene activates at once; inside one it stores a Pending,
 * as LoadSceneAsync does, which AdvanceLoading steps and finally activates. The static loading and
 * query methods act on the current Engine's SceneManager and change no scene without one. The
 * builder table is shared by the whole process, so Register needs no engine.
 */
#include "platform/core/Scene.h"

#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace tl {

namespace {
std::map<std::string, std::function<void()>>& Builders() {
    static std::map<std::string, std::function<void()>> builders;
    return builders;
}
SceneManager* Manager() {
    Engine* e = Engine::Current();
    return e ? &e->scenes() : nullptr;
}
void DestroyRoots(Scene* scene) {
    if (!scene) return;
    // Copy: each destroy removes its root from the list.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : scene->roots())
        roots.push_back(r.get());
    // Destroying one root may destroy another in the copy; its Ref then reads as null and is
    // skipped.
    for (auto& r : roots)
        if (r) DestroyImmediate(r.get());
}
}  // namespace

Scene::~Scene() = default;

SceneManager::SceneManager()
    : active_(std::make_unique<Scene>("Untitled")),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad")) {}

SceneManager::~SceneManager() = default;

void SceneManager::DestroyAll() {
    pending_.reset();
    DestroyRoots(active_.get());
    DestroyRoots(persistent_.get());
}

void SceneManager::Register(std::string name, std::function<void()> builder) {
    Builders()[std::move(name)] = std::move(builder);
}

void SceneManager::LoadScene(const std::string& name) {
    SceneManager* m = Manager();
    if (!m) return;
    Engine* e = Engine::Current();
    if (!e->inFrame()) {
        m->Activate(name);
        return;
    }
    auto op = std::make_shared<AsyncOperation>();
    op->progress = 0.9f;
    // Starting at 3 makes the next AdvanceLoading compute min(0.9, 0.3 * 4) and activate in that
    // call. LoadSceneAsync starts at 0 and passes 0.3 and 0.6 before reaching 0.9 on the third
    // call. Only one load can be pending, so a newer request replaces it.
    m->pending_ = std::make_unique<Pending>(Pending{name, op, 3});
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    SceneManager* m = Manager();
    if (!m) return op;
    if (!Builders().count(name)) {
        Debug::LogError("LoadSceneAsync: no scene named {0}", name);
        // Reported as done, so a caller polling the operation does not wait forever for an unknown
        // scene.
        op->progress = 1;
        op->isDone = true;
        return op;
    }
    m->pending_ = std::make_unique<Pending>(Pending{name, op, 0});
    return op;
}

Scene* SceneManager::ActiveScene() {
    SceneManager* m = Manager();
    return m ? m->active_.get() : nullptr;
}

Scene* SceneManager::PersistentScene() {
    SceneManager* m = Manager();
    return m ? m->persistent_.get() : nullptr;
}

int SceneManager::loadCount() {
    SceneManager* m = Manager();
    return m ? m->loadCount_ : 0;
}

std::vector<Scene*> SceneManager::LoadedScenes() {
    return {persistent_.get(), active_.get()};
}

void SceneManager::AdvanceLoading() {
    if (!pending_) return;
    // Loading is a builder call, so there is nothing to stream: progress walks to 0.9
    // over a few frames, as callers showing a bar expect, then waits for activation.
    Pending& p = *pending_;
    p.framesLoading++;
    p.op->progress = std::min(0.9f, 0.3f * static_cast<float>(p.framesLoading));
    if (p.op->progress >= 0.9f && p.op->allowSceneActivation) {
        // Moved out first, so a load requested by the builder lands in an empty pending_ and is
        // kept. It also keeps the name and operation alive through Activate.
        auto done = std::move(pending_);
        Activate(done->name);
        done->op->progress = 1;
        done->op->isDone = true;
    }
}

void SceneManager::ActivatePending() {
    AdvanceLoading();
}

void SceneManager::Activate(const std::string& name) {
    auto it = Builders().find(name);
    // Checked before anything is destroyed, so an unknown name leaves the active scene as it was.
    if (it == Builders().end()) {
        Debug::LogError("LoadScene: no scene named {0}", name);
        return;
    }
    DestroyRoots(active_.get());
    // The new scene is in place before the builder runs, so ActiveScene() already returns it
    // there.
    active_ = std::make_unique<Scene>(name);
    ++loadCount_;
    Changes::Mark();
    auto builder = it->second;
    BuildScope scope;
    builder();
}

namespace {
void Walk(GameObject* go, const std::function<void(GameObject*)>& fn) {
    fn(go);
    // The size is read again at each step, so children that fn appends are visited too.
    for (size_t i = 0; i < go->children().size(); ++i)
        Walk(go->children()[i].get(), fn);
}
}  // namespace

void ForEachObject(const std::function<void(GameObject*)>& fn) {
    SceneManager* m = Manager();
    if (!m) return;
    for (Scene* s : m->LoadedScenes())
        for (size_t i = 0; i < s->roots().size(); ++i)
            Walk(s->roots()[i].get(), fn);
}

GameObject* FindObjectByName(std::string_view name, bool includeInactive) {
    GameObject* found = nullptr;
    ForEachObject([&](GameObject* go) {
        // The walk goes on after a match, and the check on found keeps the first one. The
        // persistent scene is walked first, so its object wins over one of the same name in the
        // active scene.
        if (!found && go->name == name && (includeInactive || go->activeInHierarchy())) found = go;
    });
    return found;
}

}  // namespace tl
