/*
 * Builds the practice scene from the picked level's land, the level display and two dragons. The
 * top-down part and the ground part each hang under a root of their own with their own camera, and
 * the second root starts inactive. The TutorialScript receives both roots, the controls and the
 * instruction panel, while the GameHandler receives the result and pause panels. Button clicks are
 * routed to one of these two. The display has to be built before the dragons, the handler and the
 * script, since all of them take parts of it.
 */
#include "scenes/TutorialScene.h"

#include <algorithm>

#include "game_state/FadeScreen.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "menus/TutorialScript.h"
#include "platform/core/Engine.h"
#include "platform/motion/FollowCamera.h"
#include "platform/motion/Path.h"
#include "platform/motion/PathFollower.h"
#include "platform/physics/HeightFieldCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "scenes/LevelHud.h"
#include "scenes/LevelScene.h"
#include "scenes/MenuUi.h"
#include "scenes/Prefabs.h"
#include "scenes/Terrain.h"

namespace game {

namespace {

using ew::Color;
using ew::Object;
using namespace menu_ui;

Object& camera(Object& parent, const char* name, float distance, float height, float lookAt) {
    Object& o = parent.engine().createObject(name, &parent);
    // Both cameras carry the main camera tag. Each is a child of its part's root, so switching
    // that root off takes its camera along.
    o.setTag(ew::Camera::kMainCameraTag);
    auto& cam = o.addComponent<ew::Camera>();
    cam.fieldOfView = 55;
    cam.farClip = 600;
    auto& follow = o.addComponent<ew::FollowCamera>();
    follow.distance = distance;
    follow.height = height;
    follow.lookAtHeight = lookAt;
    follow.rotationDamping = 1.5f;
    follow.heightDamping = 3.0f;
    return o;
}

// The picked level's land without its enemies: the dragons practise where they will fight.
void buildGround(ew::Engine& e, const LevelData& level) {
    const Terrain terrain(level.terrain);
    // One grid with cells of 4 feeds both the collider and the drawn mesh, so what the player sees
    // agrees with what the dragon stands on.
    const Terrain::Grid grid = terrain.sample(4.0f);
    const TerrainShape& shape = terrain.shape();
    Object& ground = e.createObject("Ground");
    // The collider's object is moved to the grid's corner. The mesh gets an object of its own,
    // left at the default position, so this offset does not shift it.
    ground.transform().setPosition({grid.originX, 0, grid.originZ});
    ground.addComponent<ew::HeightFieldCollider>().setHeights(grid.columns, grid.rows,
                                                              grid.cellSize, grid.heights);
    auto colorAt = [&shape](ew::Vec3, ew::Vec3 n) {
        // n.y is 1 on flat ground. Above 0.85, a slope of up to about 32 degrees, it is pure
        // grass. Below that the colours mix: 0.7 gives 0.4 grass, and at 0.85 the factor reaches
        // 1, so the two cases meet without a seam.
        return n.y > 0.85f ? shape.grass : ew::lerp(shape.rock, shape.grass, (n.y - 0.6f) * 4);
    };
    auto mesh = std::make_shared<ew::Mesh>(ew::Mesh::heightField(
        grid.columns, grid.rows, {grid.cellSize, grid.cellSize}, grid.heights, colorAt));
    Object& drawn = e.createObject("GroundMesh");
    drawn.addComponent<ew::MeshRenderer>(
        mesh, std::make_shared<ew::Material>(ew::ShaderKind::Lit, Color::white()));
}

}  // namespace

void buildTutorialScene(ew::Engine& e) {
    const std::vector<LevelData>& levels = levelCatalog();
    // An index out of range takes the nearest level, so -1 gives the first. The catalog must hold
    // at least one level, or the upper bound would fall below the lower one.
    const LevelData& level = levels[static_cast<std::size_t>(
        std::clamp(GameConstants::levelIndex, 0, static_cast<int>(levels.size()) - 1))];

    e.beginBuild();
    e.createObject("XPManager").addComponent<XPManagerScript>();
    Object& sun = e.createObject("Sun");
    sun.transform().setRotation(ew::Quat::euler(55, -35, 0));
    sun.addComponent<ew::Light>();
    buildSoundManager(e);
    buildGround(e, level);
    LevelHud hud = buildLevelHud(e);

    Object& td = e.createObject("TDObject");
    Object& tdCamera = camera(td, "TDCamera", 10, 16, 0);
    Object& tdDragon = buildTopDownDragon(td, hud);
    Object& lookAhead = e.createObject("CameraTarget", &tdDragon);
    // The camera follows this child instead of the dragon: it lies 6 along the dragon's own z and
    // 4 below it, and moves and turns with the dragon.
    lookAhead.transform().setLocalPosition({0, -4, 6});
    tdCamera.getComponent<ew::FollowCamera>()->setTarget(&lookAhead);
    Object& pathObject = e.createObject("Path");
    auto& path = pathObject.addComponent<ew::Path>();
    path.points = level.flightPath;

    Object& tps = e.createObject("TPSObject");
    Object& tpsCamera = camera(tps, "TPSCamera", 9, 4.5f, 1.5f);
    Object& tpsDragon = buildGroundDragon(tps, hud);
    tpsCamera.getComponent<ew::FollowCamera>()->setTarget(&tpsDragon);
    tpsDragon.transform().setPosition(level.groundStart);
    tpsDragon.transform().setRotation(ew::Quat::euler(0, level.groundStartYaw, 0));
    // Both cameras take the level's sky and fog, so the look stays the same when the parts change
    // over.
    for (Object* c : {&tdCamera, &tpsCamera}) {
        auto* cam = c->getComponent<ew::Camera>();
        cam->clearColor = level.terrain.sky;
        cam->fogColor = level.terrain.fog;
    }
    // The ground part is fully set up but stays off while the top-down part is shown; the script
    // gets this root below.
    tps.setActive(false);

    // The outcome watcher lets the ground dragon move; its pause menu works here too.
    Object& handlerObject = e.createObject("GameHandler");
    auto& handler = handlerObject.addComponent<GameHandler>();
    handler.ResultPanel = hud.resultPanel;
    handler.PausePanel = hud.pausePanel;
    handler.LetUsknowPanel = hud.ratePanel;
    handler.RewardedVideoPanel = hud.revivePanel;

    // The screen fades in from black as a level does.
    e.createObject("FadeScreen").addComponent<FadeScreen>().fadeImage = hud.fadeImage;

    // The instruction panel along the top, below the banner strip and the level's top bar; the
    // skip button at the bottom, between the controls of either part; the two panels.
    ew::Object& canvas = *hud.hudCanvas;
    // With a strip of 96 the panel's centre is 230 px from the top, so its 84 px height spans 188
    // to 272.
    ew::ui::Image& textPanel =
        image(canvas, "TextPanel", at({0.5f, 0}, {0, kBannerStrip + 134}, {820, 84}),
              Color{0.08f, 0.06f, 0.12f, 0.85f}, "pill");
    // The panel is for reading, so taps on it must reach whatever lies beneath.
    textPanel.raycastTarget = false;
    // Made without text; the script gets the reference and supplies the instructions.
    ew::ui::Text& panelText = label(textPanel.object(), "PanelText", "", stretch(), 28);
    panelText.color = colors::kText;
    ew::ui::Button& skip = button(canvas, "SkipTutorialButton", "Skip",
                                  at({0.5f, 1}, {0, -60}, {160, 64}), colors::kGrey);
    Panel complete = panel(canvas, "TutorialCompletePanel", {640, 320}, "Tutorial complete!");
    // Anchored to both sides with a width of -60, the line leaves 30 px free left and right: 580
    // in a box of 640.
    label(*complete.box, "Text", "You are ready for the real flight.",
          {{0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {-60, 60}}, 28)
        .color = colors::kSoftText;
    ew::ui::Button& ok = button(*complete.box, "TutorialOkButton", "Let's fly",
                                at({0.5f, 1}, {0, -70}, {280, 84}), colors::kGold);

    Object& tutorialObject = e.createObject("Tutorial");
    auto& tutorial = tutorialObject.addComponent<TutorialScript>();
    tutorial.TdObject = td;
    tutorial.TpsObject = tps;
    tutorial.TDControls = hud.tdControls;
    tutorial.TpsControls = hud.tpsControls;
    tutorial.TextPanel = textPanel.object();
    tutorial.PanelText = panelText;
    // These display buttons are dereferenced directly, so buildLevelHud must have filled in each
    // pointer used from here on.
    tutorial.FireBreathbutton = hud.fireButton->object();
    tutorial.DragonBite = hud.biteButton->object();
    tutorial.DragonTail = hud.tailButton->object();
    tutorial.DragonFireBreath = hud.breathButton->object();
    tutorial.LeaveButton = hud.leaveButton->object();
    tutorial.TutorialCompletePanel = complete.root;

    onClick(skip, tutorial, [](TutorialScript& t) { t.skipTutorial(); });
    onClick(ok, tutorial, [](TutorialScript& t) { t.onOkTC(); });
    // Leaving the tutorial goes back to the menu and leaves it unfinished.
    onClick(*hud.leaveButton, tutorial, [](TutorialScript& t) {
        // The time scale is set on the engine and not on a scene, so it is put back to normal
        // before the menu loads.
        t.engine().setTimeScale(1);
        t.engine().scenes().loadScene(scene_names::kMainMenu);
    });
    onClick(*hud.pauseButton, handler, [](GameHandler& g) { g.onPause(); });
    onClick(*hud.resumeButton, handler, [](GameHandler& g) { g.onPauseResume(); });
    // Restart goes through the tutorial and reloads this scene, while resume and main menu are
    // left to the handler.
    onClick(*hud.pauseRestartButton, tutorial, [](TutorialScript& t) {
        t.engine().setTimeScale(1);  // the pause set it to 0
        t.engine().scenes().loadScene(scene_names::kTutorial);
    });
    onClick(*hud.pauseMenuButton, handler, [](GameHandler& g) { g.onPauseMainMenu(); });
    e.endBuild();

    // Done last, when the path already has its points; a dragon without a follower is simply left
    // without a path.
    if (auto* follower = tdDragon.getComponent<ew::PathFollower>())
        follower->setPath(&path);
}

}  // namespace game
