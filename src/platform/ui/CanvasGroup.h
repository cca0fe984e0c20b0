#pragma once
// Settings for a whole subtree of UI elements: opacity, whether its controls react, and whether
// fingers can hit it at all. Nested groups combine: alphas multiply, the two flags must hold in
// every group, and a group that ignores its parents starts afresh.
#include "platform/core/Component.h"

namespace ew::ui {

class CanvasGroup : public Component {
  public:
    float alpha = 1;  // 0..1, multiplies the drawn alpha of everything below
    bool interactable = true;
    bool blocksRaycasts = true;  // false: fingers pass through to whatever lies below
    bool ignoreParentGroups = false;
};

// The combined effect of the groups that apply to one element.
struct GroupState {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;

    // The state below `group` (an enabled group on the child's object, or null) inside this one.
    GroupState under(const CanvasGroup* group) const;
};

// The group on an object when it counts (enabled), else null.
const CanvasGroup* activeGroupOn(const Object& object);
// Combines the groups on the object and all its ancestors.
GroupState groupStateOf(const Object& object);

}  // namespace ew::ui
