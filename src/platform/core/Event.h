// Event<Args...>: listeners added and removed by id (or by the owner they were added for).
// Invoke walks a copy, so listeners may add or remove listeners while it runs.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace tl {

template <typename... Args>
class Event {
  public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn, const void* owner = nullptr) {
        int id = nextId_++;
        listeners_.push_back({id, owner, std::move(fn)});
        return id;
    }
    int operator+=(Listener fn) { return AddListener(std::move(fn)); }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveListenersOf(const void* owner) {
        std::erase_if(listeners_, [owner](const Entry& e) { return e.owner == owner; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    bool empty() const { return listeners_.empty(); }
    size_t size() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        auto copy = listeners_;
        for (auto& e : copy)
            e.fn(args...);
    }
    void operator()(Args... args) const { Invoke(args...); }

  private:
    struct Entry {
        int id;
        const void* owner;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 1;
};

}  // namespace tl
