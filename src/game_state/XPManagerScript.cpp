#include "game_state/XPManagerScript.h"

#include "platform/core/Engine.h"
#include "platform/store/SettingsStore.h"

namespace game {

void XPManagerScript::awake() {
    engine().dontDestroyOnLoad(object());
    if (instance() != this)
        engine().destroy(object());
    // A keeper on its way out loads too; its values go with it.
    Load();
}

void XPManagerScript::Load() {
    ew::SettingsStore& store = ew::settings();
    CurrentLevel = store.getInt(CL, 1);
    currentXP = store.getInt(cur_XP, 0);
    Max_Level_Cap = store.getInt(levelCap, 100);
}

void XPManagerScript::Save() {
    ew::SettingsStore& store = ew::settings();
    ew::SettingsStore::Batch batch(store);
    store.setInt(CL, CurrentLevel);
    store.setInt(cur_XP, currentXP);
    store.setInt(levelCap, Max_Level_Cap);
}

}  // namespace game
