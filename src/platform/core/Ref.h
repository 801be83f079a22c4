// Ref<T>: a weak handle to an engine object. It reads as null once its target is
// destroyed, so a reference that may outlive its target never dangles.
#pragma once

#include <memory>

namespace tl {

// Shared by an object and every Ref to it; the object clears it as it dies.
struct LifeToken {
    bool alive = true;
};

template <typename T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}             // NOLINT: Ref<T> r = nullptr;
    Ref(T* target) { Reset(target); }  // NOLINT: implicit, so a raw pointer passes where a Ref is taken
    template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : token_(other.token_), ptr_(other.ptr_) {}  // NOLINT

    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT: reads as null after destroy
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    template <typename U>
    bool operator==(const Ref<U>& o) const {
        return get() == o.get();
    }
    bool operator==(const T* p) const { return get() == p; }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        token_ = target ? target->LifeTokenPtr() : nullptr;
    }

  private:
    template <typename U>
    friend class Ref;
    std::shared_ptr<LifeToken> token_;
    T* ptr_ = nullptr;
};

}  // namespace tl
