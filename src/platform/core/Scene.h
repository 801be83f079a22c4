// Scenes: named builder functions; the active scene owns its root objects, and the
// persistent scene holds what DontDestroyOnLoad moved there.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"

namespace tl {

class Scene {
  public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();
    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  private:
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    friend class Lifecycle;
    friend void DontDestroyOnLoad(GameObject*);
    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
};

struct AsyncOperation {
    float progress = 0;  // 0..0.9 while loading, 1 when done
    bool isDone = false;
    bool allowSceneActivation = true;
};

class SceneManager {
  public:
    SceneManager();
    ~SceneManager();

    static void Register(std::string name, std::function<void()> builder);
    // The scene at once (outside a frame) or at the end of the current frame.
    static void LoadScene(const std::string& name);
    // Loads over a few frames; activation waits for allowSceneActivation and happens
    // at the end of a frame. Persistent objects and their singletons survive.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static Scene* ActiveScene();
    static Scene* PersistentScene();
    // How many times a scene was activated in this run.
    static int loadCount();

    // Engine hooks.
    void AdvanceLoading();
    void ActivatePending();
    void DestroyAll();
    std::vector<Scene*> LoadedScenes();

  private:
    void Activate(const std::string& name);
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    struct Pending {
        std::string name;
        std::shared_ptr<AsyncOperation> op;
        int framesLoading = 0;
    };
    std::unique_ptr<Pending> pending_;
    int loadCount_ = 0;
};

// Every object of the loaded scenes, depth first in hierarchy order.
void ForEachObject(const std::function<void(GameObject*)>& fn);
GameObject* FindObjectByName(std::string_view name, bool includeInactive = false);

template <typename T>
T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachObject([&](GameObject* go) {
        if (found || (!includeInactive && !go->activeInHierarchy())) return;
        found = go->GetComponent<T>();
    });
    return found;
}

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    ForEachObject([&](GameObject* go) {
        if (!includeInactive && !go->activeInHierarchy()) return;
        for (T* t : go->GetComponents<T>())
            out.push_back(t);
    });
    return out;
}

}  // namespace tl
