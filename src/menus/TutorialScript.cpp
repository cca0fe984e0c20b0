/*
 * Runs the tutorial as a state machine on the task index: switchTasks applies the scene changes
 * and the text for the current index, and NextTask and EnableNextTask raise the index before
 * calling it. Task 2 moves on by a timed routine, and task 6 starts the routine that saves
 * completion and shows the end panel. Each step makes only its own changes on top of the earlier
 * ones, so the tasks are meant to run in order from the state that start sets up.
 */
#include "menus/TutorialScript.h"

#include "game_state/SceneNames.h"
#include "game_state/SoundManager.h"
#include "platform/core/Engine.h"
#include "platform/services/Log.h"
#include "platform/store/SettingsStore.h"
#include "platform/ui/Graphic.h"

namespace game {

namespace {

void setActive(const ew::Ref<ew::Object>& object, bool active) {
    if (ew::Object* o = object.get())
        o->setActive(active);
}

}  // namespace

// The static reference outlasts any one scene, which is why instance checks it on each read.
ew::Ref<TutorialScript>& TutorialScript::remembered() {
    static ew::Ref<TutorialScript> ref;
    return ref;
}

TutorialScript* TutorialScript::instance() {
    ew::Engine* engine = ew::Engine::current();
    TutorialScript* found = engine != nullptr ? engine->findFirst<TutorialScript>() : nullptr;
    ew::Ref<TutorialScript>& r = remembered();
    // A remembered tutorial that still exists is kept even if the search finds a different one; it
    // is dropped only when the search finds none.
    if (!r)
        r = ew::Ref<TutorialScript>(found);
    else if (found == nullptr)
        r.reset();
    return r.get();
}

void TutorialScript::start() {
    setActive(DragonBite, false);
    setActive(DragonTail, false);
    setActive(DragonFireBreath, false);
    setActive(LeaveButton, false);
    setActive(TdObject, true);
    setActive(TpsObject, false);
    setActive(TDControls, true);
    setActive(TpsControls, false);
    // Comes last, because the current task may activate something that the lines above switch off.
    switchTasks();
}

void TutorialScript::panel(const char* text) {
    setActive(TextPanel, true);
    if (ew::ui::Text* t = PanelText.get())
        t->text = text;
}

void TutorialScript::switchTasks() {
    switch (tasks) {
        case 0:
            setActive(FireBreathbutton, false);
            panel("Tap Anywhere on Ground To Shoot Fire Ball");
            break;
        case 1:
            ew::Log::info("in task index 1");
            setActive(FireBreathbutton, true);
            panel("Click FireButton To Enable Fire Breath");
            break;
        case 2:
            panel("Drag anywhere On the Ground to Enable Fire Breath");
            // This task moves on when the delay ends, whether or not the player has dragged.
            startRoutine(EnableNextTask());
            break;
        case 3:
            // The change from the Td objects and controls to the Tps ones happens only here; tasks
            // 4 and 5 build on it without repeating it.
            setActive(TdObject, false);
            setActive(TpsObject, true);
            setActive(TDControls, false);
            setActive(TpsControls, true);
            setActive(DragonBite, true);
            panel("Click Dragon Bite Button to Bite");
            break;
        case 4:
            setActive(DragonTail, true);
            panel("Click Dragon Tail Button to Whip Tail");
            break;
        case 5:
            setActive(DragonFireBreath, true);
            panel("Click Dragon Fire Button to breath fire");
            break;
        case 6:
            setActive(LeaveButton, true);
            panel(
                "There is a Leave button on top left corner. You can leave game whenever you want "
                "without losing coins.");
            startRoutine(TutorialComplete());
            break;
        // An index past the last task leaves the panel and the buttons as they are.
        default:
            break;
    }
}

void TutorialScript::NextTask() {
    tasks += 1;
    switchTasks();
}

ew::Routine TutorialScript::EnableNextTask() {
    co_await ew::waitGameSeconds(kTaskDelaySeconds);
    tasks += 1;
    switchTasks();
}

ew::Routine TutorialScript::TutorialComplete() {
    co_await ew::waitGameSeconds(kTaskDelaySeconds);
    // Set before the panel shows, so the tutorial counts as done even if its button is never
    // pressed.
    ew::settings().setInt("tc", 1);
    setActive(TutorialCompletePanel, true);
    if (SoundManager* sound = SoundManager::instance())
        sound->playLCMusic();
}

void TutorialScript::onOkTC() {
    engine().scenes().loadScene(scene_names::kLevels);
}

void TutorialScript::skipTutorial() {
    // The same mark as a full run, so the menu's next pick goes to the levels instead of here.
    ew::settings().setInt("tc", 1);
    engine().scenes().loadScene(scene_names::kLevels);
}

}  // namespace game
