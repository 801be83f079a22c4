// Singleton<T>::Instance(): the scene-wide component of type T. The first access
// finds it among loaded objects (inactive ones too, so a hidden popup is found),
// or creates an object named "Controller" that carries a new one.
#pragma once

#include "platform/core/Object.h"
#include "platform/core/Scene.h"

namespace tl {

template <typename T>
class Singleton {
  public:
    static T* Instance() {
        T* found = cached().get();
        if (!found) {
            found = FindObjectOfType<T>(true);
            if (!found) found = GameObject::Create("Controller")->AddComponent<T>();
            cached() = found;
        }
        return found;
    }
    // True when an instance exists now, without creating one.
    static bool Exists() { return cached().get() || FindObjectOfType<T>(true); }

  private:
    static Ref<T>& cached() {
        static Ref<T> ref;
        return ref;
    }
};

}  // namespace tl
