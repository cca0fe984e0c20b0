#include "platform/ui/CanvasGroup.h"

#include "platform/core/Object.h"
#include "platform/math/Mathf.h"

namespace ew::ui {

GroupState GroupState::under(const CanvasGroup* group) const {
    if (group == nullptr)
        return *this;
    const GroupState outer = group->ignoreParentGroups ? GroupState{} : *this;
    return {outer.alpha * mathf::clamp01(group->alpha), outer.interactable && group->interactable,
            outer.blocksRaycasts && group->blocksRaycasts};
}

const CanvasGroup* activeGroupOn(const Object& object) {
    const CanvasGroup* g = object.getComponent<CanvasGroup>();
    return (g != nullptr && g->enabled()) ? g : nullptr;
}

GroupState groupStateOf(const Object& object) {
    // Alpha products and flag conjunctions do not depend on order, so collect from the bottom
    // up and stop at the first group that ignores its parents.
    GroupState state;
    for (const Object* o = &object; o != nullptr; o = o->parent()) {
        const CanvasGroup* g = activeGroupOn(*o);
        if (g == nullptr)
            continue;
        state.alpha *= mathf::clamp01(g->alpha);
        state.interactable = state.interactable && g->interactable;
        state.blocksRaycasts = state.blocksRaycasts && g->blocksRaycasts;
        if (g->ignoreParentGroups)
            break;
    }
    return state;
}

}  // namespace ew::ui
