#pragma once
// Lists of the drawable components that are active and enabled, kept up to date by their
// onEnable/onDisable, so a renderer never scans the scene and no renderer costs nothing.
// Components of every engine in the process share the lists; users filter by engine.
#include <cstddef>
#include <vector>

namespace ew {

class MeshRenderer;
class Camera;
class Light;
class ParticleSystem;

// Unordered list with O(1) removal; each member keeps its own slot index.
template <class T>
class ActiveList {
  public:
    void add(T* item, int& slot) {
        if (slot >= 0)
            return;
        slot = static_cast<int>(items_.size());
        items_.push_back(item);
    }
    // slotOf reads the slot index of another member (to fix it after the swap).
    template <class SlotOf>
    void remove(int& slot, SlotOf slotOf) {
        if (slot < 0)
            return;
        const auto i = static_cast<std::size_t>(slot);
        T* last = items_.back();
        items_[i] = last;
        slotOf(*last) = slot;
        items_.pop_back();
        slot = -1;
    }
    const std::vector<T*>& items() const { return items_; }
    std::size_t size() const { return items_.size(); }

  private:
    std::vector<T*> items_;
};

struct RenderRegistry {
    static ActiveList<MeshRenderer>& renderers();
    static ActiveList<Camera>& cameras();
    static ActiveList<Light>& lights();
    static ActiveList<ParticleSystem>& particleSystems();
};

}  // namespace ew
