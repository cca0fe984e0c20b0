#pragma once
// The scene-singleton rule: the cached object while it is alive, otherwise the first live
// object of the type in the loaded scenes, which is then cached. Empty when there is none.
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace ew {

template <class T>
class SceneInstance {
  public:
    static T* get() {
        if (T* cached = cache().get())
            return cached;
        Engine* engine = Engine::current();
        T* found = engine != nullptr ? engine->template findFirst<T>() : nullptr;
        cache() = Ref<T>(found);
        return found;
    }
    // For components that claim the role themselves when created.
    static void set(T* value) { cache() = Ref<T>(value); }

  private:
    static Ref<T>& cache() {
        static Ref<T> ref;
        return ref;
    }
};

}  // namespace ew
