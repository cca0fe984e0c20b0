#pragma once
// The tutorial scene's guide: seven tasks, each shown on the instruction panel, moved on by the
// dragons' first use of each control (TutorialLink) or by a timer. Completing or skipping saves
// "tc" = 1 and leads to the levels; leaving any other way leaves it unset.
#include <string>

#include "dragon/TutorialLink.h"
#include "platform/core/Ref.h"

namespace ew::ui {
class Text;
}

namespace game {

class TutorialScript : public TutorialLink {
  public:
    static constexpr double kTaskDelaySeconds = 2.0;  // game time of the timed tasks

    // Searches the loaded scene for an active tutorial on every read: a remembered one that is
    // gone is replaced by what the search finds, one that is no longer active is forgotten.
    static TutorialScript* instance();

    int tasks = 0;
    ew::Ref<ew::Object> TdObject;
    ew::Ref<ew::Object> TpsObject;
    ew::Ref<ew::Object> TDControls;
    ew::Ref<ew::Object> TpsControls;
    ew::Ref<ew::Object> TextPanel;
    ew::Ref<ew::ui::Text> PanelText;
    ew::Ref<ew::Object> FireBreathbutton;
    ew::Ref<ew::Object> DragonBite;
    ew::Ref<ew::Object> DragonTail;
    ew::Ref<ew::Object> DragonFireBreath;
    ew::Ref<ew::Object> LeaveButton;
    ew::Ref<ew::Object> TutorialCompletePanel;

    void start() override;

    int& taskIndex() override { return tasks; }
    void switchTasks() override;
    void NextTask() override;
    void onOkTC();
    void skipTutorial();

  private:
    ew::Routine EnableNextTask();
    ew::Routine TutorialComplete();
    void panel(const char* text);

    static ew::Ref<TutorialScript>& remembered();
};

}  // namespace game
