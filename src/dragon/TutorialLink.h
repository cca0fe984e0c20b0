#pragma once
// What the dragon's controls tell the tutorial about the player's first use of each control.
// The tutorial scene's script is the one implementation; outside that scene there is none and
// every notice does nothing.
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace game {

class TutorialLink : public ew::Component {
  public:
    static TutorialLink* instance() { return ew::SceneInstance<TutorialLink>::get(); }

    virtual int& taskIndex() = 0;  // the tutorial's current task
    virtual void switchTasks() = 0;
    virtual void NextTask() = 0;  // task + 1, then switchTasks()
};

// The tutorial a control found when it started, while its object is still active; else null.
inline TutorialLink* activeTutorial(const ew::Ref<TutorialLink>& found) {
    TutorialLink* t = found.get();
    return t != nullptr && t->object().activeInHierarchy() ? t : nullptr;
}

}  // namespace game
