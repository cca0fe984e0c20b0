/*
 * Builds a whole level scene in code and keeps plain pointers to its pieces, so tests can drive
 * the level controller, both dragons and the panels directly. The option fields of the scene are
 * read by build(), so they must be set before it is called; until then the object pointers are
 * null and the vectors empty. build() makes the keeper, then the sounds, the controller and the
 * parts, wires them together, ends the build and steps once to run the starts. Call it once per
 * scene, because its vectors are appended to and not cleared.
 */
#pragma once
// A small level scene with the layout the level controller expects: five levels with ground
// start points, five paths, both parts with camera and dragon, the controls, the level display,
// the outcome watcher with its panels, the sound manager with its sources and clips, the fade
// and the revive offer. Tests set GameConstants and the keeper first, then call build().
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "combat/PlayerStats.h"
#include "dragon/DragonController.h"
#include "dragon/TopDownController.h"
#include "game_state/FadeScreen.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/RewardVideoManager.h"
#include "game_state/SoundManager.h"
#include "game_state/XPManagerScript.h"
#include "platform/anim/Animator.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/motion/FollowCamera.h"
#include "platform/motion/Path.h"
#include "platform/motion/PathFollower.h"
#include "platform/physics/BoxCollider.h"
#include "platform/ui/Graphic.h"
#include "support/TestEngine.h"

namespace game::test {

using ew::test::TestEngine;

// Sets the length of levelObjects, startPoints and paths together; index i in each belongs to
// level i + 1.
constexpr int kLevels = 5;

// The ground dragon's animation parameters that the level controller and the dragon touch.
inline std::shared_ptr<const ew::AnimatorController> groundDragonController() {
    auto c = std::make_shared<ew::AnimatorController>("ground dragon");
    c->addBool("leave");
    c->addTrigger("React");
    c->addInt("reactionID");
    c->addInt("death");
    c->addTrigger("deathTrigger");
    c->addTrigger("Attack");
    c->addInt("AttackID");
    c->addFloat("locomotion");
    c->addFloat("sideway");
    // The only state, with no transitions added, so tests can set and read the parameters without
    // needing any animation to play.
    c->addState("Idle");
    return c;
}

// Makes a clip of 3 * kSampleRate samples at a constant 0.1, which is three seconds for one
// channel, so that a sound started in a test is still listed by sounding() a few frames later.
inline ew::ClipPtr clip(const std::string& name) {
    return std::make_shared<const ew::AudioClip>(
        name, std::vector<float>(3 * ew::AudioClip::kSampleRate, 0.1f));
}

struct LevelScene {
    TestEngine t;

    // Stays null when withKeeper is false, so tests of a scene without a keeper must not use it.
    XPManagerScript* keeper = nullptr;
    LevelManager* level = nullptr;
    std::vector<ew::Object*> levelObjects;
    std::vector<ew::Object*> startPoints;
    std::vector<ew::Path*> paths;

    ew::Object* td = nullptr;
    ew::Object* tdDragon = nullptr;
    PlayerStats* tdStats = nullptr;
    TopDownController* tdController = nullptr;
    ew::PathFollower* follower = nullptr;

    ew::Object* tps = nullptr;
    ew::Object* tpsCamera = nullptr;
    ew::FollowCamera* follow = nullptr;
    ew::Object* groundDragon = nullptr;
    PlayerStats* groundStats = nullptr;
    DragonController* ground = nullptr;
    ew::Animator* groundAnim = nullptr;

    ew::Object* tdControls = nullptr;
    ew::Object* tpsControl = nullptr;
    ew::ui::Text* coinText = nullptr;
    ew::ui::Text* xpText = nullptr;
    ew::ui::Image* healthBar = nullptr;

    GameHandler* handler = nullptr;
    ew::Object* resultPanel = nullptr;
    ew::Object* ratepanel = nullptr;
    ew::Object* pausePanel = nullptr;
    ew::Object* rewardPanel = nullptr;
    ew::ui::Image* header = nullptr;
    ew::ui::Image* levelButton = nullptr;

    SoundManager* sounds = nullptr;
    std::vector<ew::AudioSource*> sources;  // BG, Misc, MiscLoop, FireBreathSource, CannonSource
    FadeScreen* fade = nullptr;
    ew::ui::Image* fadeImage = nullptr;
    RewardVideoManager* reward = nullptr;

    // Health of each dragon before level scaling; the keeper's level decides the scaling.
    int dragonHealth = 100;
    bool withKeeper = true;
    // Copied to the keeper's CurrentLevel by build(), so it has no effect when withKeeper is
    // false.
    int playerLevel = 1;
    // Builds both parts before the level controller, with the ground part active.
    bool partsBeforeController = false;

    // Fills the pointers above. Parts and controller are made by two local lambdas, so that
    // partsBeforeController can swap their order without changing what either one creates.
    void build();

    // A collider on the object, for calling trigger operations directly.
    ew::Collider& colliderOn(ew::Object& o);
    ew::Collider& otherCollider(const std::string& tag = "Untagged");

    void stepSeconds(double seconds) { t.runSeconds(seconds); }
    ew::AudioSource& BG() const { return *sources[0]; }
    // Names of the clips sounding on a source now, the played clip and the one-shots.
    static std::vector<std::string> sounding(const ew::AudioSource& source) {
        // One entry is added per voice, so a clip playing twice at once is listed twice and a
        // silent source gives an empty list. Tests can therefore check for repeats as well as for
        // names.
        std::vector<std::string> names;
        source.forEachVoice(
            [&](const ew::AudioSource::VoiceState& v) { names.push_back((*v.clip)->name()); });
        return names;
    }
    ew::AudioSource& Misc() const { return *sources[1]; }
};

inline void LevelScene::build() {
    // This is static state that an earlier test may have changed. It is reset here, so a value a
    // test gives levelPart before build() is lost, unlike one given to other constants.
    GameConstants::levelPart = 0;
    if (withKeeper) {  // awake (and its Load) before the level is set
        keeper = &t.make("XPManager").addComponent<XPManagerScript>();
        // Assigned after the component is added, so playerLevel replaces whatever level the
        // keeper's own Load left there.
        keeper->CurrentLevel = playerLevel;
    }
    // Many fields are filled well after their component is added, such as level->TPSObject. That
    // wiring has to stay inside the build, ahead of the step that runs the starts.
    t->beginBuild();

    // Sounds first: the stats of the dragons look for them.
    ew::Object& soundRoot = t.make("SoundManager");
    sounds = &soundRoot.addComponent<SoundManager>();
    // The order here fixes the indices used below and by BG() and Misc(): sources[0] is BG,
    // sources[1] is Misc and sources[4] is Cannon. A new name belongs at the end, or those indices
    // must change too.
    const char* sourceNames[] = {"BG", "Misc", "MiscLoop", "FireBreath", "Cannon"};
    for (const char* name : sourceNames) {
        sources.push_back(&t.make(name, &soundRoot).addComponent<ew::AudioSource>());
    }
    sounds->BG = sources[0];
    sounds->Misc = sources[1];
    sounds->MiscLoop = sources[2];
    sounds->FireBreathSource = sources[3];
    sounds->CannonSource = sources[4];
    sounds->BackGroundMusic = clip("BackGroundMusic");
    sounds->LevelComp = clip("LevelComp");
    sounds->LevelFail = clip("LevelFail");
    sounds->DragonHurt = clip("DragonHurt");
    sounds->DragonDeath = clip("DragonDeath");
    sounds->CoinSound = clip("CoinSound");

    // Declared outside the lambda that sets it, because the level's WaypointManager field is
    // filled from it only after both lambdas have run.
    ew::Object* waypoints = nullptr;
    auto makeController = [&] {
        ew::Object& levelRoot = t.make("LevelManager");
        level = &levelRoot.addComponent<LevelManager>();
        for (int i = 0; i < kLevels; ++i) {
            ew::Object& lvl = t.make("Level" + std::to_string(i + 1), &levelRoot);
            ew::Object& startPoint = t.make("TPSStart", &lvl);
            // Levels lie 100 apart on x, so a position tells which level was chosen: level 3 (i =
            // 2) starts at (200, 0, 50).
            startPoint.transform().setPosition({100.0f * static_cast<float>(i), 0, 50});
            levelObjects.push_back(&lvl);
            startPoints.push_back(&startPoint);
        }
        waypoints = &t.make("WaypointManager");
        for (int i = 0; i < kLevels; ++i) {
            auto& path = t.make("Path" + std::to_string(i + 1), waypoints).addComponent<ew::Path>();
            const float x = 100.0f * static_cast<float>(i);
            // Each path shares the x of its level's start point: for i = 2 it runs from (200, 20,
            // 0) to (200, 20, 40), which is 20 above the ground start and ends 10 short of it in
            // z.
            path.points = {{x, 20, 0}, {x, 20, 40}};
            paths.push_back(&path);
        }
    };
    auto makeParts = [&] {
        td = &t.make("TDObject");
        t.make("TDCamera", td);
        tdDragon = &t.make("TDDragon", td);
        tdDragon->setTag("Player");
        tdStats = &tdDragon->addComponent<PlayerStats>();
        // Current and maximum health get the same value here and on the ground dragon, so both
        // begin at full health before any scaling.
        tdStats->CurrentHealth = dragonHealth;
        tdStats->MaxHealth = dragonHealth;
        follower = &tdDragon->addComponent<ew::PathFollower>();
        tdController = &tdDragon->addComponent<TopDownController>();

        tps = &t.make("TPSObject");
        tpsCamera = &t.make("TPSCamera", tps);
        follow = &tpsCamera->addComponent<ew::FollowCamera>();
        groundDragon = &t.make("TPSDragon", tps);
        groundDragon->setTag("Player");
        groundAnim = &groundDragon->addComponent<ew::Animator>(groundDragonController());
        groundStats = &groundDragon->addComponent<PlayerStats>();
        groundStats->CurrentHealth = dragonHealth;
        groundStats->MaxHealth = dragonHealth;
        ground = &groundDragon->addComponent<DragonController>();
        follow->setTarget(groundDragon);
    };
    // A scene file may list the parts before the level controller: their starts then run first.
    if (partsBeforeController) {
        makeParts();
        makeController();
    } else {
        makeController();
        makeParts();
    }

    tdControls = &t.make("TDControls");
    tpsControl = &t.make("TPSControl");
    ew::Object& display = t.make("LevelDisplay");
    coinText = &t.make("CoinText", &display).addComponent<ew::ui::Text>();
    xpText = &t.make("XPText", &display).addComponent<ew::ui::Text>();
    healthBar = &t.make("HealthBar", &display).addComponent<ew::ui::Image>();

    level->TPSObject = tps;
    level->TDObject = td;
    level->TPSControl = tpsControl;
    level->TDControls = tdControls;
    level->WaypointManager = waypoints;
    level->CoinText = coinText;
    level->XPText = xpText;
    level->HealthBar = healthBar;

    ew::Object& handlerRoot = t.make("GameHandler");
    handler = &handlerRoot.addComponent<GameHandler>();
    resultPanel = &t.make("ResultPanel", &handlerRoot);
    ratepanel = &t.make("LetUsknowPanel", &handlerRoot);
    pausePanel = &t.make("PausePanel", &handlerRoot);
    rewardPanel = &t.make("RewardedVideoPanel", &handlerRoot);
    // The header and the level button are children of the result panel, so they are hidden and
    // shown along with it.
    header = &t.make("Header", resultPanel).addComponent<ew::ui::Image>();
    levelButton = &t.make("LevelButton", resultPanel).addComponent<ew::ui::Image>();
    // Panels are switched off before the first step, so one that a test finds active was opened by
    // code that ran afterwards.
    for (ew::Object* panel : {resultPanel, ratepanel, pausePanel, rewardPanel}) {
        panel->setActive(false);
    }
    handler->ResultPanel = resultPanel;
    handler->LetUsknowPanel = ratepanel;
    handler->PausePanel = pausePanel;
    handler->RewardedVideoPanel = rewardPanel;
    handler->Header = header;
    handler->LevelButton = levelButton;
    handler->LCText = "LevelComplete";
    handler->GOText = "GameOver";
    handler->NextQuest = "NextQuest";
    handler->Leave = "Leave";

    ew::Object& fadeRoot = t.make("FadeScreen");
    fade = &fadeRoot.addComponent<FadeScreen>();
    fadeImage = &t.make("FadeImage", &fadeRoot).addComponent<ew::ui::Image>();
    fade->fadeImage = fadeImage;

    reward = &t.make("RewardVideoManager").addComponent<RewardVideoManager>();
    t->endBuild();
    t.step();  // starts: the level shows its top-down part
}

// Reuses a collider the object already has and adds a box only when there is none, so repeated
// calls for one object do not stack colliders.
inline ew::Collider& LevelScene::colliderOn(ew::Object& o) {
    if (auto* existing = o.getComponent<ew::Collider>())
        return *existing;
    return o.addComponent<ew::BoxCollider>();
}

// Makes a new object on every call, so two calls with the same tag give two separate colliders.
// Pass "Player" to stand in for a dragon; the default tag suits an object that triggers should
// tell apart from one.
inline ew::Collider& LevelScene::otherCollider(const std::string& tag) {
    ew::Object& o = t.make("Other");
    o.setTag(tag);
    return o.addComponent<ew::BoxCollider>();
}

}  // namespace game::test
