// The object model: GameObject, Component and Transform (every object carries a
// rectangle transform), with the lifecycle the game relies on.
//
// Naming: a property reads through a getter of its own name and changes through a Set...
// setter (transform->localPosition(), transform->SetLocalPosition(v)).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace tl {

class GameObject;
class Component;
class Transform;
class Scene;
class Routine;

// Anything a Ref can point at. Its LifeToken dies with it.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::shared_ptr<LifeToken> LifeTokenPtr() const { return token_; }
    int GetInstanceID() const { return instanceId_; }
    // True from Destroy() on; the object stays usable until the end of the frame.
    bool IsDestroyPending() const { return destroyPending_; }

  private:
    friend class Lifecycle;
    friend void Destroy(Object*, float);
    std::shared_ptr<LifeToken> token_;
    int instanceId_;
    bool destroyPending_ = false;
};

// Destroys at the end of the current frame (or after delay seconds of game time).
void Destroy(Object* object, float delay = 0.0f);
// Destroys at once. For pools and teardown; never from inside the object's own callbacks.
void DestroyImmediate(Object* object);
// Moves a root object (or the root of the given object) to the persistent scene.
void DontDestroyOnLoad(GameObject* object);

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return notifiedEnabled_; }

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    // Lifecycle: called by the engine, in this order for one component:
    // Awake (once, when its object is first active), OnEnable, Start (once, before
    // the first Update), Update / LateUpdate every frame, OnDisable, OnDestroy.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnApplicationQuit() {}

    // Timed routines: run at once to their first suspension, end with this
    // component's disable or destroy.
    uint64_t StartRoutine(Routine routine);
    void StopRoutine(uint64_t id);
    void StopAllRoutines();

    // Delayed calls by name on game time; they end with the component's destroy.
    void Invoke(std::string name, float delay, std::function<void()> call);
    void InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call);
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;
    void CancelInvoke(std::string_view name);
    void CancelInvoke();

    // What a component is to the scene walk of drawing and hit tests, read once per component
    // per walk instead of a cast for each kind. Set by the drawing modules' base classes.
    uint8_t drawRole() const { return drawRole_; }

  protected:
    void SetDrawRole(uint8_t role) { drawRole_ = role; }

  private:
    friend class GameObject;
    friend class Lifecycle;
    friend class Engine;
    GameObject* gameObject_ = nullptr;
    uint8_t drawRole_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool notifiedEnabled_ = false;  // OnEnable called and OnDisable not yet
    bool pendingAttach_ = false;    // added inside an open BuildScope
    bool wantsUpdate_ = false;
    bool wantsLateUpdate_ = false;
    int updateSlot_ = -1;
    int lateUpdateSlot_ = -1;
};

// Position, rotation and scale relative to the parent, plus the rectangle of the
// UI layout: anchors in the parent's rectangle, pivot, anchored position and size delta.
class Transform final : public Component {
  public:
    // Hierarchy
    Transform* parent() const;
    void SetParent(Transform* newParent, bool worldPositionStays = true);
    int childCount() const;
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;
    Transform* root() const;

    // Local placement
    Vector3 localPosition() const;
    void SetLocalPosition(Vector3 p);
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s);
    // Rotation about z, in degrees.
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);
    Vector3 localEulerAngles() const { return {0, 0, localRotation_}; }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(e.z); }

    // World placement (world units for scene objects; a canvas maps layout units into them)
    Vector3 position() const;
    void SetPosition(Vector3 p);
    float rotation() const;
    void SetRotation(float degrees);
    Vector3 lossyScale() const;
    Matrix2D localToWorldMatrix() const;
    Matrix2D LocalMatrix() const;
    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;

    // Rectangle
    Vector2 anchorMin() const { return anchorMin_; }
    Vector2 anchorMax() const { return anchorMax_; }
    Vector2 pivot() const { return pivot_; }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // Fills the parent's rectangle.
    void Stretch();
    // Size of the rectangle in local units.
    Vector2 size() const;
    // The rectangle in local space (the pivot at the origin).
    Rect rect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 out[4]) const;

  private:
    friend class GameObject;
    Vector2 AnchorReference() const;
    std::vector<std::unique_ptr<GameObject>>* Siblings() const;
    Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{0, 0};
    Vector2 sizeDelta_{100, 100};
    float z_ = 0;
    Vector3 localScale_{1, 1, 1};
    float localRotation_ = 0;
};

using RectTransform = Transform;

class GameObject final : public Object {
  public:
    // Creates an object under parent (or as a root of the active scene).
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    static GameObject* Create(std::string name, GameObject* parent);
    ~GameObject() override;

    std::string name;
    int layer = 0;
    std::string tag = "Untagged";

    Transform* transform() const { return transform_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    Scene* scene() const;

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <typename T>
    T* GetComponentInParent() const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* parentObject() const { return parent_; }

  private:
    friend class Transform;
    friend class Lifecycle;
    friend class Scene;
    friend class SceneManager;
    explicit GameObject(std::string n);
    Component* AttachComponent(std::unique_ptr<Component> c, bool wantsUpdate, bool wantsLateUpdate);

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;  // set on roots only
    bool activeSelf_ = true;
};

// While a BuildScope is open, Awake/OnEnable of new components wait until the
// outermost scope closes, so builders can set fields first (as a template's
// serialised values are set before Awake).
class BuildScope {
  public:
    BuildScope();
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;
};

// Bumped by every visible change; the renderer skips frames when it has not moved.
namespace Changes {
void Mark();
uint64_t Version();
}  // namespace Changes

// ---- templates ----

namespace detail {
// True when T (or a base between it and Component) overrides the member.
template <typename T>
constexpr bool OverridesUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
template <typename T>
constexpr bool OverridesLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
}  // namespace detail

template <typename T, typename... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    AttachComponent(std::move(owned), detail::OverridesUpdate<T>, detail::OverridesLateUpdate<T>);
    return raw;
}

template <typename T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : children_)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy()) return out;
    for (T* t : GetComponents<T>())
        out.push_back(t);
    for (auto& child : children_)
        for (T* t : child->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <typename T>
T* GameObject::GetComponentInParent() const {
    for (const GameObject* go = this; go; go = go->parent_)
        if (T* t = go->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
T* Component::GetComponentInParent() const {
    return gameObject_->GetComponentInParent<T>();
}

}  // namespace tl
