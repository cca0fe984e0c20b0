#pragma once
// Dissolves a dead enemy's body and then switches the enemy off. Each body part gets its own
// copy of the dissolve material (with the part's main texture) on the first step; later steps
// only raise "_SliceAmount" on those copies, which go with the object.
#include <memory>
#include <vector>

#include "platform/core/Component.h"

namespace ew {
class Material;
class MeshRenderer;
}  // namespace ew

namespace game {

class DissolveOnDeath : public ew::Component {
  public:
    // Editor slider limits, for the level data check.
    static constexpr float kDesolveTimeMin = 1, kDesolveTimeMax = 10;
    static constexpr float kSmoothingMin = 20, kSmoothingMax = 100;

    std::shared_ptr<ew::Material> disolveMaterial;
    float waitBeforeStart = 3;   // s from the start of the dissolve to its first step
    float DesolveTime = 5;       // s, 1..10; counted down, so it holds the time left
    float SmoothingFactor = 50;  // steps, 20..100

    void start() override;

    void DisolveOnDeath();
    ew::Routine DesolveBodyParts();
    void DestroyThis();

    const std::vector<ew::Ref<ew::MeshRenderer>>& bodyparts() const { return bodyparts_; }
    float sliceStep() const { return SliceVal; }
    float stepWait() const { return wait; }

  private:
    std::vector<ew::Ref<ew::MeshRenderer>> bodyparts_;
    std::vector<std::shared_ptr<ew::Material>> copies_;  // index for index with bodyparts_
    float SliceVal = 0;
    float wait = 0;
};

}  // namespace game
