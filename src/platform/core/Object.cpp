/*
 * Implements the object tree, the callback order of its components and the 2D layout maths on top
 * of it. A GameObject owns its components and children through unique_ptr lists and a scene owns
 * its roots, so moving or freeing an object means moving or dropping one list entry. Public calls
 * such as SetActive, SetEnabled, SetParent and Destroy change the flags or the tree and then hand
 * over to Lifecycle, which fires the callbacks and keeps the engine's update list and scheduler in
 * step. Callbacks can re-enter this code, so flags are set before a callback runs and state is
 * read again after it. Placement is stored relative to the parent's rectangle and world values are
 * computed on demand by walking up the parents.
 */
#include "platform/core/Object.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace tl {

namespace {
int g_nextInstanceId = 1;
// Starts at 1, so a reader that begins with 0 as its last seen version finds a difference on its
// first check.
uint64_t g_changeVersion = 1;
}  // namespace

namespace Changes {
void Mark() {
    ++g_changeVersion;
}
uint64_t Version() {
    return g_changeVersion;
}
}  // namespace Changes

// Lifecycle transitions in one place, so their order is easy to read and test.
class Lifecycle {
  public:
    // Number of open BuildScopes, and the components added meanwhile. They are held as Refs
    // because one may be destroyed before the outermost scope closes.
    static inline int buildDepth = 0;
    static inline std::vector<Ref<Component>> pending;

    static void ComponentAdded(Component* c) {
        if (buildDepth > 0) {
            c->pendingAttach_ = true;
            pending.push_back(c);
            return;
        }
        if (c->gameObject_->activeInHierarchy()) Activate(c);
    }

    static void FlushPending() {
        while (!pending.empty()) {
            // The batch moves to a local first. An Awake in the loop may open and close its own
            // BuildScope, which fills pending and runs this function again, and that must not
            // disturb the vector being iterated.
            auto batch = std::move(pending);
            pending.clear();
            for (auto& ref : batch) {
                Component* c = ref.get();
                if (!c) continue;
                // Cleared before Activate, which returns at once while it is set. A component
                // whose object is inactive is only unmarked here and wakes later through
                // ActivateTree.
                c->pendingAttach_ = false;
                if (!c->IsDestroyPending() && c->gameObject_->activeInHierarchy()) Activate(c);
            }
        }
    }

    // The object is active in the hierarchy: Awake once, then OnEnable when enabled.
    static void Activate(Component* c) {
        // A tree can be activated while a scope is still open; its waiting components are left to
        // FlushPending.
        if (c->pendingAttach_) return;
        if (!c->awoken_) {
            // Set before the call, so an Awake that toggles its own object or component cannot run
            // Awake a second time.
            c->awoken_ = true;
            c->Awake();
        }
        // Everything is tested again because Awake may have disabled the component, deactivated
        // the object or already led to OnEnable.
        if (c->enabled_ && !c->notifiedEnabled_ && c->gameObject_ && c->gameObject_->activeInHierarchy())
            Enable(c);
    }

    static void Enable(Component* c) {
        // The flag and the registration come before OnEnable. If OnEnable calls SetEnabled(false),
        // Disable then finds the flag set and undoes the registration; in the reverse order the
        // component would end up disabled but registered.
        c->notifiedEnabled_ = true;
        if (Engine* e = Engine::Current()) {
            e->RegisterUpdate(c);
            if (!c->started_) e->QueueStart(c);
        }
        c->OnEnable();
    }

    // Mirror of Enable. It stops routines but leaves named delayed calls running; those are
    // cancelled in EndComponent.
    static void Disable(Component* c) {
        c->notifiedEnabled_ = false;
        if (Engine* e = Engine::Current()) {
            e->UnregisterUpdate(c);
            e->scheduler().StopAllOf(c);
        }
        c->OnDisable();
    }

    static void ActivateTree(GameObject* go) {
        Ref<GameObject> self = go;
        // Index loops: callbacks may add components or children.
        for (size_t i = 0; i < go->components_.size() && self; ++i) {
            Component* c = go->components_[i].get();
            // The transform is skipped: its constructor-time setup already marks it awoken, and it
            // overrides no callbacks.
            if (c != go->transform_) Activate(c);
            // A callback may have deactivated this object or an ancestor. Going on would wake
            // components of an inactive object.
            if (!go->activeInHierarchy()) return;
        }
        for (size_t i = 0; self && i < go->children_.size(); ++i) {
            GameObject* child = go->children_[i].get();
            // The ancestors are active at this point, so the child's own flag decides. An inactive
            // child keeps its whole subtree asleep.
            if (child->activeSelf_) ActivateTree(child);
        }
    }

    // Goes by notifiedEnabled_ rather than by current activity, because SetActive has already
    // cleared the object's flag when it calls this. Children that are inactive themselves had
    // their OnDisable earlier and are passed over.
    static void DeactivateTree(GameObject* go) {
        for (size_t i = 0; i < go->components_.size(); ++i) {
            Component* c = go->components_[i].get();
            if (c->notifiedEnabled_) Disable(c);
        }
        for (size_t i = 0; i < go->children_.size(); ++i) {
            GameObject* child = go->children_[i].get();
            if (child->activeSelf_) DeactivateTree(child);
        }
    }

    // Lists a parent's components before those of its children. Refs are used because one
    // component's OnDestroy may destroy another that is still in the list.
    static void CollectForDestroy(GameObject* go, std::vector<Ref<Component>>& out) {
        for (auto& c : go->components_)
            out.push_back(c.get());
        for (auto& child : go->children_)
            CollectForDestroy(child.get(), out);
    }

    static void EndComponent(Component* c) {
        if (c->notifiedEnabled_) Disable(c);
        if (Engine* e = Engine::Current()) {
            // Repeated after Disable to catch routines that OnDisable has just started, and to
            // cover components that were not enabled.
            e->scheduler().StopAllOf(c);
            e->scheduler().CancelInvokes(c);
        }
        // A component that never woke gets no OnDestroy. Clearing the flag first keeps a nested
        // destroy from calling it twice.
        if (c->awoken_) {
            c->awoken_ = false;
            c->OnDestroy();
        }
    }

    // Takes the object out of its owner's list and passes ownership to the caller; dropping the
    // result frees the subtree. Returns null when the object is in no list. No callbacks run here.
    static std::unique_ptr<GameObject> Detach(GameObject* go) {
        std::vector<std::unique_ptr<GameObject>>* list = nullptr;
        if (go->parent_) {
            list = &go->parent_->children_;
        } else if (go->scene_) {
            list = &go->scene_->roots_;
        }
        if (!list) return nullptr;
        auto it = std::find_if(list->begin(), list->end(), [go](auto& p) { return p.get() == go; });
        if (it == list->end()) return nullptr;
        std::unique_ptr<GameObject> owned = std::move(*it);
        list->erase(it);
        go->parent_ = nullptr;
        go->scene_ = nullptr;
        return owned;
    }

    // Needs a scene when parent is null. Only roots store scene_; children find theirs through the
    // root. With three entries, index 1 inserts second, index 3 or -1 appends, and so does an
    // index past the end.
    static void Attach(std::unique_ptr<GameObject> owned, GameObject* parent, Scene* scene, int index = -1) {
        GameObject* go = owned.get();
        auto& list = parent ? parent->children_ : scene->roots_;
        go->parent_ = parent;
        go->scene_ = parent ? nullptr : scene;
        if (index < 0 || index > static_cast<int>(list.size())) {
            list.push_back(std::move(owned));
        } else {
            list.insert(list.begin() + index, std::move(owned));
        }
    }

    static void DestroyNow(Object* object) {
        Changes::Mark();
        if (auto* go = dynamic_cast<GameObject*>(object)) {
            Ref<GameObject> ref = go;
            // Set before the callbacks, so a Destroy of the same object from within them finds it
            // pending and does not queue it again.
            go->destroyPending_ = true;
            if (go->activeInHierarchy()) DeactivateTree(go);
            std::vector<Ref<Component>> all;
            CollectForDestroy(go, all);
            for (auto& c : all)
                if (c) {
                    c->destroyPending_ = true;
                    EndComponent(c.get());
                }
            // A callback may already have destroyed the object, and then go must not be touched.
            if (!ref) return;
            auto owned = Detach(go);
            // owned goes out of scope here: the whole subtree is freed and every Ref reads null.
            return;
        }
        if (auto* c = dynamic_cast<Component*>(object)) {
            // An object cannot exist without its transform, so destroying the transform destroys
            // the object.
            if (c == c->gameObject_->transform_) {
                DestroyNow(c->gameObject_);
                return;
            }
            c->destroyPending_ = true;
            EndComponent(c);
            auto& list = c->gameObject_->components_;
            // Searched only after the callbacks, since they may add components and so invalidate
            // an earlier iterator.
            auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
            if (it != list.end()) list.erase(it);
        }
    }
};

// ---- Object ----

Object::Object() : token_(std::make_shared<LifeToken>()), instanceId_(g_nextInstanceId++) {}
Object::~Object() {
    // Token holders share ownership of it, so it can outlive the object and still report it dead.
    token_->alive = false;
}

// Without an engine there is no end of frame to wait for, so the object goes at once and delay is
// ignored. A zero or negative delay uses the frame queue.
void Destroy(Object* object, float delay) {
    if (!object) return;
    Engine* engine = Engine::Current();
    if (!engine) {
        Lifecycle::DestroyNow(object);
        return;
    }
    if (delay > 0) {
        Ref<Object> ref = object;
        // The call has no owning component, and the Ref covers an object that dies before the
        // delay is over. Until the call fires, IsDestroyPending stays false; after that the object
        // still lasts to the end of that frame.
        engine->scheduler().AddInvoke(nullptr, "", delay, 0, [ref] {
            if (ref) Destroy(ref.get());
        });
        return;
    }
    if (object->IsDestroyPending()) return;
    object->destroyPending_ = true;
    engine->QueueDestroy(object);
}

void DestroyImmediate(Object* object) {
    if (object) Lifecycle::DestroyNow(object);
}

void DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    GameObject* root = object->transform()->root()->gameObject();
    if (root != object)
        Debug::LogWarning("DontDestroyOnLoad only works for root objects; moving the root of {0}",
                          object->name);
    Scene* persistent = SceneManager::PersistentScene();
    if (!persistent || root->scene() == persistent) return;
    // No callbacks are needed for the move: a root's activity depends on its own flag alone, so it
    // is the same in either scene.
    auto owned = Lifecycle::Detach(root);
    if (!owned) return;
    Lifecycle::Attach(std::move(owned), nullptr, persistent);
    Changes::Mark();  // the persistent scene draws after the active one
}

BuildScope::BuildScope() {
    ++Lifecycle::buildDepth;
}
BuildScope::~BuildScope() {
    // Scopes nest: with two open, closing the inner one brings the depth to 1 and flushes nothing,
    // and closing the outer one brings it to 0 and wakes the waiting components.
    if (--Lifecycle::buildDepth == 0) Lifecycle::FlushPending();
}

// ---- Component ----

Component::~Component() = default;

Transform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    Changes::Mark();
    // While the component waits for a scope, only the flag is recorded; FlushPending reads it
    // later. On an inactive object the flag likewise waits for ActivateTree.
    if (pendingAttach_ || !gameObject_) return;
    if (value) {
        if (gameObject_->activeInHierarchy()) Lifecycle::Activate(this);
    } else if (notifiedEnabled_) {
        Lifecycle::Disable(this);
    }
}

uint64_t Component::StartRoutine(Routine routine) {
    Engine* e = Engine::Current();
    if (!e) return 0;
    // Tests enabled_ and not notifiedEnabled_, so Awake can already start a routine although
    // OnEnable has not run. A refused start returns 0.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !enabled_ || IsDestroyPending()) {
        Debug::LogWarning("Routine not started: {0} is inactive", gameObject_ ? gameObject_->name : "?");
        return 0;
    }
    return e->scheduler().Start(std::move(routine), this);
}
void Component::StopRoutine(uint64_t id) {
    if (Engine* e = Engine::Current()) e->scheduler().Stop(id);
}
void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->scheduler().StopAllOf(this);
}
// Unlike StartRoutine, this does not require an active or enabled component. It passes a rate of
// 0, where InvokeRepeating passes its own.
void Component::Invoke(std::string name, float delay, std::function<void()> call) {
    if (Engine* e = Engine::Current())
        e->scheduler().AddInvoke(this, std::move(name), delay, 0, std::move(call));
}
void Component::InvokeRepeating(std::string name, float delay, float rate, std::function<void()> call) {
    if (Engine* e = Engine::Current())
        e->scheduler().AddInvoke(this, std::move(name), delay, rate, std::move(call));
}
bool Component::IsInvoking(std::string_view name) const {
    Engine* e = Engine::Current();
    return e && e->scheduler().IsInvoking(this, name);
}
bool Component::IsInvoking() const {
    Engine* e = Engine::Current();
    return e && e->scheduler().IsInvoking(this);
}
void Component::CancelInvoke(std::string_view name) {
    if (Engine* e = Engine::Current()) e->scheduler().CancelInvoke(this, name);
}
void Component::CancelInvoke() {
    if (Engine* e = Engine::Current()) e->scheduler().CancelInvokes(this);
}

// ---- GameObject ----

GameObject::GameObject(std::string n) : name(std::move(n)) {
    // Built by hand instead of through AttachComponent, so it is the first component and is there
    // before anything else is added. It is marked awoken because it has nothing to run in Awake.
    auto t = std::make_unique<Transform>();
    t->gameObject_ = this;
    t->awoken_ = true;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, then components (the transform last), so nothing sees a half-freed parent.
    children_.clear();
    components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* go = owned.get();
    if (parent) {
        Lifecycle::Attach(std::move(owned), parent->gameObject(), nullptr);
    } else {
        Scene* scene = SceneManager::ActiveScene();
        if (!scene) {
            Debug::LogError("GameObject::Create({0}) with no engine running", go->name);
            // Lives until the program exits, so a root made without an active scene still has an
            // owner and the returned pointer stays valid.
            static Scene orphans("orphans");
            scene = &orphans;
        }
        Lifecycle::Attach(std::move(owned), nullptr, scene);
    }
    Changes::Mark();
    return go;
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Create(std::move(name), parent ? parent->transform() : nullptr);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* go = this; go; go = go->parent_)
        if (!go->activeSelf_) return false;
    return true;
}

// Callbacks follow the change in effective activity, not the flag. Under an inactive parent, was
// and now are both false, so only the flag changes and the parent's later activation picks it up.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool was = activeInHierarchy();
    activeSelf_ = value;
    bool now = activeInHierarchy();
    Changes::Mark();
    if (!was && now) {
        Lifecycle::ActivateTree(this);
    } else if (was && !now) {
        Lifecycle::DeactivateTree(this);
    }
}

// Climbs to the root because children hold no scene pointer. The result is null for a tree that is
// not attached to a scene.
Scene* GameObject::scene() const {
    const GameObject* go = this;
    while (go->parent_)
        go = go->parent_;
    return go->scene_;
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c, bool wantsUpdate, bool wantsLateUpdate) {
    Component* raw = c.get();
    // Must be set before ComponentAdded, which reads the owner. Outside a BuildScope, Awake and
    // OnEnable can run inside this call, so fields set on the returned pointer come too late for
    // them.
    raw->gameObject_ = this;
    raw->wantsUpdate_ = wantsUpdate;
    raw->wantsLateUpdate_ = wantsLateUpdate;
    components_.push_back(std::move(c));
    // The walk sees it at once, even while its OnEnable waits for a BuildScope.
    Changes::Mark();
    Lifecycle::ComponentAdded(raw);
    return raw;
}

// ---- Transform ----

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent_;
    return p ? p->transform_ : nullptr;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    GameObject* target = newParent ? newParent->gameObject() : nullptr;
    if (target == go->parent_ && (target || go->scene_)) return;
    // IsChildOf counts the transform itself, so this also refuses self-parenting. A cycle would
    // make the subtree own itself and cut it off from the scene.
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("SetParent: {0} cannot become a child of its own descendant", go->name);
        return;
    }
    // World values and the scene are read before Detach, which clears the links they are computed
    // from. The scene matters only when the object becomes a root.
    Vector3 worldPos = position();
    float worldRot = rotation();
    Vector3 worldScale = lossyScale();
    bool was = go->activeInHierarchy();
    Scene* scene = go->scene();
    if (!scene) scene = SceneManager::ActiveScene();
    auto owned = Lifecycle::Detach(go);
    if (!owned) return;
    Lifecycle::Attach(std::move(owned), target, scene);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // World scale 2 under a parent of scale 4 gives local scale 0.5. An axis on which the
        // parent's scale is 0 gets 0 instead of a division by zero.
        localScale_ = {ps.x != 0 ? worldScale.x / ps.x : 0, ps.y != 0 ? worldScale.y / ps.y : 0,
                       ps.z != 0 ? worldScale.z / ps.z : 0};
    }
    Changes::Mark();
    bool now = go->activeInHierarchy();
    // Moving between active and inactive parents changes effective activity just as SetActive
    // does, so it fires the same callbacks, after the new placement is set.
    if (!was && now) {
        Lifecycle::ActivateTree(go);
    } else if (was && !now) {
        Lifecycle::DeactivateTree(go);
    }
}

int Transform::childCount() const {
    return static_cast<int>(gameObject()->children_.size());
}

Transform* Transform::GetChild(int index) const {
    auto& ch = gameObject()->children_;
    if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
    return ch[static_cast<size_t>(index)]->transform_;
}

std::vector<std::unique_ptr<GameObject>>* Transform::Siblings() const {
    GameObject* go = gameObject();
    if (go->parent_) return &go->parent_->children_;
    Scene* s = go->scene();
    return s ? &s->roots_ : nullptr;
}

int Transform::GetSiblingIndex() const {
    auto* list = Siblings();
    if (!list) return 0;
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == gameObject()) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    auto* list = Siblings();
    if (!list || list->empty()) return;
    int from = GetSiblingIndex();
    // The target is the final index. Moving A from 0 to 2 in A B C D first leaves B C D, and
    // inserting at 2 gives B C A D. Out-of-range values are clamped to the ends.
    int to = std::clamp(index, 0, static_cast<int>(list->size()) - 1);
    if (from == to) return;
    auto owned = std::move((*list)[static_cast<size_t>(from)]);
    list->erase(list->begin() + from);
    list->insert(list->begin() + to, std::move(owned));
    Changes::Mark();
}

void Transform::SetAsLastSibling() {
    auto* list = Siblings();
    if (list) SetSiblingIndex(static_cast<int>(list->size()) - 1);
}

// Searches direct children only, one level per name, and the first match wins. For "Panel/Row" the
// first pass finds Panel and leaves "Row", and the second finds Row and leaves nothing. An empty
// path returns this transform, and a missing name returns null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto& child : current->gameObject()->children_)
            if (child->name == part) {
                next = child->transform_;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// Inclusive: a transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->parent())
        t = t->parent();
    return const_cast<Transform*>(t);
}

// The point in the parent's space from which anchoredPosition_ is measured; with split anchors,
// the pivot picks the spot between them. For a 200 by 100 parent with a centred pivot, both
// anchors at (1, 1) give (100, 50). A root has no parent rectangle and uses the origin.
Vector2 Transform::AnchorReference() const {
    Transform* p = parent();
    if (!p) return {0, 0};
    Rect pr = p->rect();
    Vector2 a = {anchorMin_.x + (anchorMax_.x - anchorMin_.x) * pivot_.x,
                 anchorMin_.y + (anchorMax_.y - anchorMin_.y) * pivot_.y};
    return pr.min() + a.Scale(pr.size());
}

Vector3 Transform::localPosition() const {
    Vector2 p = AnchorReference() + anchoredPosition_;
    return {p.x, p.y, z_};
}

void Transform::SetLocalPosition(Vector3 p) {
    // Only the offset from the anchors is stored, so the local position shifts when the parent is
    // resized. With a reference of (100, 50), setting (90, 40) stores (-10, -10).
    Vector2 ap = p.xy() - AnchorReference();
    // An unchanged value does not bump the version, so setting the same position each frame causes
    // no redraw by itself.
    if (ap == anchoredPosition_ && p.z == z_) return;
    anchoredPosition_ = ap;
    z_ = p.z;
    Changes::Mark();
}

void Transform::SetLocalScale(Vector3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    Changes::Mark();
}

void Transform::SetLocalRotation(float degrees) {
    if (degrees == localRotation_) return;
    localRotation_ = degrees;
    Changes::Mark();
}

Matrix2D Transform::LocalMatrix() const {
    return Matrix2D::TRS(localPosition().xy(), localRotation_, {localScale_.x, localScale_.y});
}

Matrix2D Transform::localToWorldMatrix() const {
    Matrix2D m = LocalMatrix();
    for (const Transform* p = parent(); p; p = p->parent())
        m = p->LocalMatrix() * m;
    return m;
}

Vector3 Transform::position() const {
    Matrix2D m = localToWorldMatrix();
    float z = 0;
    // Depth lies outside the 2D matrix: the z values are simply added, with no effect from scale
    // or rotation.
    for (const Transform* t = this; t; t = t->parent())
        z += t->z_;
    return {m.tx, m.ty, z};
}

void Transform::SetPosition(Vector3 p) {
    Transform* par = parent();
    if (!par) {
        SetLocalPosition(p);
        return;
    }
    Vector2 local = par->localToWorldMatrix().Inverse().Apply(p.xy());
    // SetLocalPosition expects parent space, so x and y go through the parent's inverse matrix and
    // z loses the parent's summed depth.
    SetLocalPosition({local.x, local.y, p.z - par->position().z});
}

float Transform::rotation() const {
    float r = 0;
    for (const Transform* t = this; t; t = t->parent())
        r += t->localRotation_;
    return r;
}

void Transform::SetRotation(float degrees) {
    Transform* par = parent();
    // Angles add up along the parents and are not wrapped. For a world angle of 90 under a parent
    // at 30, the local angle becomes 60.
    SetLocalRotation(par ? degrees - par->rotation() : degrees);
}

// Multiplies the scales per axis and ignores rotation, so a scale of 2 under a parent of 3 reads
// as 6.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* t = parent(); t; t = t->parent())
        s = s.Scale(t->localScale_);
    return s;
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector2 p = localToWorldMatrix().Apply(local.xy());
    return {p.x, p.y, position().z + local.z};
}

Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector2 p = localToWorldMatrix().Inverse().Apply(world.xy());
    return {p.x, p.y, world.z - position().z};
}

// The anchor and pivot setters mark a change even when the value is the same. anchoredPosition_ is
// kept, so moving the anchors moves the object.
void Transform::SetAnchorMin(Vector2 v) {
    anchorMin_ = v;
    Changes::Mark();
}
void Transform::SetAnchorMax(Vector2 v) {
    anchorMax_ = v;
    Changes::Mark();
}
void Transform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    Changes::Mark();
}
void Transform::SetPivot(Vector2 v) {
    pivot_ = v;
    Changes::Mark();
}
void Transform::SetAnchoredPosition(Vector2 v) {
    if (v == anchoredPosition_) return;
    anchoredPosition_ = v;
    Changes::Mark();
}
void Transform::SetSizeDelta(Vector2 v) {
    if (v == sizeDelta_) return;
    sizeDelta_ = v;
    Changes::Mark();
}
void Transform::Stretch() {
    SetAnchors({0, 0}, {1, 1});
    SetSizeDelta({0, 0});
    SetAnchoredPosition({0, 0});
}

Vector2 Transform::size() const {
    Transform* p = parent();
    if (!p) return sizeDelta_;
    // The anchors take a share of the parent's size and sizeDelta_ is added to it. Under a 200 by
    // 100 parent, anchors spanning 0 to 1 in x and meeting at one point in y, with a delta of
    // (-20, 30), give 180 by 30. Equal anchors leave just the delta.
    return p->size().Scale(anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect Transform::rect() const {
    Vector2 s = size();
    // A 100 by 40 size with pivot (0.5, 0) starts at x = -50, y = 0, which puts the pivot at the
    // origin.
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

void Transform::GetWorldCorners(Vector3 out[4]) const {
    Rect r = rect();
    Matrix2D m = localToWorldMatrix();
    float z = position().z;
    Vector2 pts[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    // Each corner is transformed on its own, so a rotated rectangle gives its true corners rather
    // than a bounding box. All four share the object's z.
    for (int i = 0; i < 4; ++i) {
        Vector2 w = m.Apply(pts[i]);
        out[i] = {w.x, w.y, z};
    }
}

}  // namespace tl
