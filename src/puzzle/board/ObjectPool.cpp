/*
 * Keeps one first-in, first-out list of inactive objects per template path, each with its own
 * holder object. Recycle parks an object under the holder and Spawn hands out the one that has
 * waited longest, creating a new one only when no usable object is left. Both must be given the
 * same path, since the path alone decides the list.
 */
#include "puzzle/board/ObjectPool.h"

#include <map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"

namespace {

struct PoolList {
    tl::Ref<tl::GameObject> holder;
    std::vector<tl::Ref<tl::GameObject>> waiting;
};

// The transparent comparator lets a string_view be looked up without building a string.
std::map<std::string, PoolList, std::less<>>& Pools() {
    static std::map<std::string, PoolList, std::less<>> pools;
    return pools;
}

PoolList& ListFor(std::string_view path) {
    auto& pools = Pools();
    auto it = pools.find(path);
    if (it == pools.end()) it = pools.emplace(std::string(path), PoolList{}).first;
    PoolList& list = it->second;
    if (!list.holder) {
        // A persistent, inactive holder: pooled objects survive replays and scene reloads.
        tl::GameObject* holder = tl::GameObject::Create("Pool " + std::string(path));
        tl::DontDestroyOnLoad(holder);
        holder->SetActive(false);
        list.holder = holder;
        // The waiting objects were children of the lost holder, so their references are dropped
        // with it.
        list.waiting.clear();
    }
    return list;
}

}  // namespace

namespace ObjectPool {

tl::GameObject* Spawn(std::string_view templatePath, tl::Transform* parent) {
    PoolList& list = ListFor(templatePath);
    while (!list.waiting.empty()) {
        // Taking the oldest first matters to the board: cells are recycled in row-major order with
        // their content already loaded, and come back in that order. Taking the newest first would
        // put saved pieces in the wrong places.
        tl::GameObject* go = list.waiting.front().get();
        list.waiting.erase(list.waiting.begin());
        // An entry that has died or is about to be destroyed is dropped, and the next one is
        // tried.
        if (!go || go->IsDestroyPending()) continue;
        go->transform()->SetParent(parent, false);
        go->SetActive(true);
        return go;
    }
    tl::GameObject* go = tl::Resources::Instantiate(templatePath, parent);
    if (!go) Debug::LogError("ObjectPool: no template {0}", templatePath);
    return go;
}

void Recycle(tl::GameObject* go, std::string_view templatePath) {
    if (!go) return;
    PoolList& list = ListFor(templatePath);
    // Deactivating runs OnDisable, where a cell still growing is set to its full size before it
    // waits.
    go->SetActive(false);
    go->transform()->SetParent(list.holder->transform(), false);
    list.waiting.emplace_back(go);
}

int WaitingCount(std::string_view templatePath) {
    auto& pools = Pools();
    auto it = pools.find(templatePath);
    // Looks the list up directly, because ListFor would create a list and a holder just for being
    // asked.
    if (it == pools.end()) return 0;
    int n = 0;
    for (auto& r : it->second.waiting)
        if (r) ++n;
    return n;
}

}  // namespace ObjectPool
