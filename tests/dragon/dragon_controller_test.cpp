// The ground dragon: stick, attacks and their shared cool-down, reactions, death and revive.
#include <ostream>
#include <string>

#include "combat/PlayerStats.h"
#include "dragon/DragonAttackBehavior.h"
#include "dragon/DragonController.h"
#include "dragon/DragonFixture.h"
#include "game_state/GameHandler.h"

namespace game::test {
namespace {

// Puts a health bar, a game handler with a hidden result panel and a ground dragon into one world.
// Tests press attacks by calling the controller, send damage as a message and steer through axis
// overrides, then read the animator, the hit boxes, the flame and the bar. Several tests call
// build() again so that a new controller starts in a changed scene.
class Ground : public ::testing::Test {
  protected:
    void SetUp() override {
        // A static value that outlives a test; one test below raises it to 200, so it is set back
        // here before each test.
        GameConstants::PlayerMaxHealth = 100;
        bar = &w.addHealthBar();
        ew::Object& handlerObject = w.t.make("GameHandler");
        handler = &handlerObject.addComponent<GameHandler>();
        resultPanel = &w.t.make("ResultPanel");
        resultPanel->setActive(false);
        handler->ResultPanel = resultPanel;
        build(dragonController());
    }

    // A fresh ground dragon; the one before, if any, is switched off.
    void build(std::shared_ptr<ew::AnimatorController> animation) {
        if (dragon != nullptr)
            dragon->setActive(false);
        // Drops the pointers to the previous dragon's boxes; otherwise indexes 0 to 2 would still
        // mean the old ones.
        boxes.clear();
        w.engine().beginBuild();
        dragon = &w.t.make("TPSPlayer");
        dragon->setTag("Player");
        dragon->transform().setLocalPosition({0, 1, 0});
        stats = &dragon->addComponent<PlayerStats>();
        stats->character = Character::Player;
        stats->CurrentHealth = stats->MaxHealth = 100;
        anim = &dragon->addComponent<ew::Animator>(std::move(animation));
        controller = &dragon->addComponent<DragonController>();
        // The order of the names fixes the indexes: 0 bite, 1 tail, 2 breath. HitColliders is
        // filled in the same order and AttackCase::box relies on it.
        for (const char* name : {"BiteHitbox", "TailHitBox", "fireBreathTrigger"}) {
            auto& c = w.t.make(name, dragon).addComponent<ew::BoxCollider>(ew::Vec3{1, 1, 1});
            c.setTrigger(true);
            c.setEnabled(false);
            boxes.push_back(&c);
        }
        controller->HitColliders = {boxes[0], boxes[1], boxes[2]};
        flame = &w.t.make("FireBreatheParticles", dragon);
        flame->setActive(false);
        controller->FireBreatheParticles = flame;
        w.engine().endBuild();
        w.step();
    }

    // The bar shows health as its x scale: 90 of 100 gives 0.9.
    float barX() const { return bar->transform().localScale().x; }
    void hit(int damage) { ew::sendMessage(*dragon, msg::TakeDamage{damage}); }
    float yaw() const { return dragon->transform().localEulerAngles().y; }
    bool anyBoxOn() const {
        return boxes[0]->enabled() || boxes[1]->enabled() || boxes[2]->enabled();
    }

    DragonWorld w;
    ew::Object* bar = nullptr;
    GameHandler* handler = nullptr;
    ew::Object* resultPanel = nullptr;
    ew::Object* dragon = nullptr;
    PlayerStats* stats = nullptr;
    ew::Animator* anim = nullptr;
    DragonController* controller = nullptr;
    std::vector<ew::BoxCollider*> boxes;  // bite, tail, breath
    ew::Object* flame = nullptr;
};

TEST_F(Ground, StartMarksTheGroundPartAndLeavesTheFullHealth) {
    EXPECT_EQ(GameConstants::levelPart, 1);
    EXPECT_EQ(controller->Anim.get(), anim);
    EXPECT_TRUE(controller->canAttack);
    EXPECT_EQ(GameConstants::PlayerMaxHealth, 100);
}

// One row per attack button, with what a press must do. The function pointers let the same test
// bodies run for all three attacks on a controller that is built only later.
struct AttackCase {
    const char* name;
    void (*press)(DragonController&);
    int attackId;
    int box;  // index into boxes
    bool flame;
    // Whether the press holds the dragon at its current height through restrictY.
    bool pinned;
    // Picks the controller's own flag that records the first use of this attack.
    bool& (*tutorialFlag)(DragonController&);
};
void PrintTo(const AttackCase& c, std::ostream* os) {
    *os << c.name;
}

class GroundAttack : public Ground, public ::testing::WithParamInterface<AttackCase> {};

// Animation ids and box indexes do not run in step: the tail whip is id 3 with box 1, the fire
// breath id 2 with box 2.
const AttackCase kAttacks[] = {
    {"Bite", [](DragonController& d) { d.Bite(); }, 1, 0, false, false,
     [](DragonController& d) -> bool& { return d.Tutorial1; }},
    {"TailWhip", [](DragonController& d) { d.TailWhip(); }, 3, 1, false, true,
     [](DragonController& d) -> bool& { return d.Tutorial2; }},
    {"FireBreath", [](DragonController& d) { d.fireBreath(); }, 2, 2, true, false,
     [](DragonController& d) -> bool& { return d.Tutorial3; }},
};

TEST_P(GroundAttack, SetsItsAnimationAndSwitchesItsHitBoxOn) {
    const AttackCase& c = GetParam();
    // No frame passes between the press and the checks, so all of this must happen inside the
    // call.
    c.press(*controller);
    EXPECT_TRUE(anim->getBool("Attack"));
    EXPECT_EQ(anim->getInteger("AttackID"), c.attackId);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(boxes[i]->enabled(), i == c.box) << i;
    EXPECT_EQ(flame->activeSelf(), c.flame);
    EXPECT_EQ(controller->restrictY, c.pinned);
    EXPECT_FALSE(controller->canAttack);
}

TEST_P(GroundAttack, EveryAttackWaitsForTheSharedCoolDown) {
    const AttackCase& c = GetParam();
    controller->Bite();
    // Clears the traces of the bite, so a trigger or box found on after the second press can only
    // come from that press. AttackID is left at 1; for the Bite case it cannot tell a refused
    // press from an accepted one, so the trigger and the boxes decide.
    anim->resetTrigger("Attack");
    boxes[0]->setEnabled(false);
    // Just inside the 2 s cool-down; the 0.2 s further down brings the total to 2.1 s, just past
    // it.
    w.runSeconds(1.9);
    c.press(*controller);
    EXPECT_FALSE(anim->getBool("Attack"));
    EXPECT_EQ(anim->getInteger("AttackID"), 1);
    EXPECT_FALSE(anyBoxOn());
    w.runSeconds(0.2);
    EXPECT_TRUE(controller->canAttack);
    c.press(*controller);
    EXPECT_EQ(anim->getInteger("AttackID"), c.attackId);
    EXPECT_TRUE(boxes[c.box]->enabled());
}

TEST_P(GroundAttack, TellsAnActiveTutorialOfItsFirstUseOnly) {
    const AttackCase& c = GetParam();
    FakeTutorial& tutorial = w.addTutorial();
    build(dragonController());  // a dragon that starts with the tutorial there
    c.press(*controller);
    EXPECT_EQ(tutorial.nextTasks, 1);
    EXPECT_TRUE(c.tutorialFlag(*controller));
    c.press(*controller);  // in the cool-down: nothing, also for the tutorial
    w.runSeconds(2.1);
    // This press comes after the cool-down, so the attack itself is allowed again and only the
    // first-use flag keeps the tutorial from moving on.
    c.press(*controller);
    EXPECT_EQ(tutorial.nextTasks, 1);
}

// A dead dragon's buttons used to switch hit boxes and flame on, which then stayed on.
TEST_P(GroundAttack, DoesNothingWhileTheDragonIsDead) {
    const AttackCase& c = GetParam();
    // Twice the full health; the check below also shows that health stops at 0 and does not go
    // negative.
    hit(200);
    ASSERT_EQ(stats->CurrentHealth, 0);
    c.press(*controller);
    EXPECT_FALSE(anim->getBool("Attack"));
    EXPECT_EQ(anim->getInteger("AttackID"), 0);
    EXPECT_FALSE(anyBoxOn());
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(controller->restrictY);
    // The refusal comes from being dead and not from the cool-down, and a refused press does not
    // start one.
    EXPECT_TRUE(controller->canAttack);
}

// The revive's rebind left whatever attack was on switched on.
TEST_P(GroundAttack, ReviveSwitchesItsHitBoxAndFlameOff) {
    const AttackCase& c = GetParam();
    c.press(*controller);
    hit(200);
    // Called with no frame in between, so the clean-up must come from revive() itself and not from
    // an attack state ending.
    controller->revive();
    EXPECT_FALSE(anyBoxOn());
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(controller->restrictY);
}

INSTANTIATE_TEST_SUITE_P(Attacks, GroundAttack, ::testing::ValuesIn(kAttacks),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ground, TheCoolDownRunsFromThePressNotTheAnimation) {
    controller->Bite();
    w.runSeconds(2.1);
    EXPECT_TRUE(boxes[0]->enabled());  // no attack state has ended yet
    controller->TailWhip();
    EXPECT_TRUE(boxes[0]->enabled());
    // A new attack does not switch off the box of the one before; both stay on until an attack
    // state ends.
    EXPECT_TRUE(boxes[1]->enabled());
}

TEST_F(Ground, TheEndOfAnyAttackStateSwitchesEverythingOff) {
    controller->fireBreath();
    w.runSeconds(2.1);
    controller->TailWhip();
    // A static flag that stands for the end of an attack state. The controller takes it in its
    // next frame, switches everything off and sets it back to false. Before this line the fire
    // breath and the tail whip have together left two boxes, the flame and the height pin on, so
    // one flag has to clear them all.
    DragonController::disableHitBox = true;
    w.step();
    EXPECT_FALSE(DragonController::disableHitBox);
    EXPECT_FALSE(anyBoxOn());
    EXPECT_FALSE(flame->activeSelf());
    EXPECT_FALSE(controller->restrictY);
}

TEST_F(Ground, AnAttackStateEndingWithTheBehaviourEndsTheAttack) {
    auto c = dragonController();
    ew::AnimatorState& idle = c->state(0);
    ew::AnimatorState& bite = c->addState("Bite", 0.5f, false);
    // Here the behaviour raises the flag when the state ends, where other tests set it by hand.
    bite.addBehaviour<DragonAttackBehavior>();
    // Both conditions must hold, so the shared Attack trigger leads into this state only for id 1.
    c->addTransition(idle, bite)
        .when(ew::Condition::trigger("Attack"))
        .when(ew::Condition::equals("AttackID", 1));
    // Exit time counts in lengths of the state: 1.0 is its full 0.5 s. The checks at 0.3 s and 0.7
    // s therefore fall on either side of its end.
    c->addTransition(bite, idle).withExitTime(1.0f);
    build(c);
    controller->Bite();
    w.runSeconds(0.3);
    EXPECT_TRUE(boxes[0]->enabled());
    w.runSeconds(0.4);
    EXPECT_FALSE(boxes[0]->enabled());
}

TEST_F(Ground, ManyHitsInOneSecondUpdateTheBarEachTimeButReactOnce) {
    int reactions = 0;
    for (int i = 0; i < 5; ++i) {
        hit(10);
        if (anim->getBool("React"))
            ++reactions;
        // Cleared after each hit, so a trigger seen in the next round would be a new reaction.
        anim->resetTrigger("React");
        // Falls from 0.9 at the first hit to 0.5 at the fifth.
        EXPECT_FLOAT_EQ(barX(), (90.0f - 10.0f * i) / 100.0f);
        w.runSeconds(0.15);
    }
    EXPECT_EQ(reactions, 1);
    EXPECT_EQ(w.t.log().count("current: 50    Max: 100"), 1);
    // The five rounds took 0.75 s, so the next hit comes about 1.05 s after the first reaction and
    // may react again.
    w.runSeconds(0.3);  // a second after the first reaction
    hit(10);
    EXPECT_TRUE(anim->getBool("React"));
    EXPECT_EQ(anim->getInteger("reactionID"), 0);
}

struct StickCase {
    const char* name;
    float dt;
};
void PrintTo(const StickCase& c, std::ostream* os) {
    *os << c.name;
}
class GroundStick : public Ground, public ::testing::WithParamInterface<StickCase> {};

TEST_P(GroundStick, ForwardIsSmoothedAndSidewaysIsNot) {
    const float dt = GetParam().dt;
    w.input.setAxisOverride(ew::Axis::Vertical, 1);
    w.input.setAxisOverride(ew::Axis::Horizontal, -0.5f);
    w.step(1, dt);
    // The share of the remaining distance covered in one frame, capped at 1. It is about 0.083 at
    // 1/60 s and 0.5 at 0.1 s; at 0.5 s the product is 2.5, and without the cap the axis would
    // overshoot the stick.
    const float k = std::min(1.0f, dt * 5);
    EXPECT_NEAR(controller->verticalAxis, k, 1e-5f);
    EXPECT_NEAR(anim->getFloat("locomotion"), k, 1e-5f);
    EXPECT_EQ(anim->getFloat("sideway"), -0.5f);
    w.step(20, dt);
    w.input.setAxisOverride(ew::Axis::Vertical, 0);
    w.input.setAxisOverride(ew::Axis::Horizontal, 0);
    const float before = controller->verticalAxis;
    w.step(1, dt);
    // Letting go uses the same smoothing toward 0: with k at 0.5 half of the value is left after
    // one frame, and with k at 1 nothing.
    EXPECT_NEAR(controller->verticalAxis, before * (1 - k), 1e-5f);
    EXPECT_EQ(anim->getFloat("sideway"), 0.0f);  // at once
}

TEST_P(GroundStick, TurnsTurnSpeedDegreesPerFrame) {
    w.input.setAxisOverride(ew::Axis::Horizontal, 1);
    w.step(10, GetParam().dt);
    // Ten frames at 2 degrees each, whatever the frame time; a turn scaled by time would differ
    // between the cases.
    EXPECT_NEAR(yaw(), 20.0f, 1e-3f);
}

// Stall lies beyond 0.2 s, the frame time from which the smoothing factor is capped.
INSTANTIATE_TEST_SUITE_P(FrameTimes, GroundStick,
                         ::testing::Values(StickCase{"Fast", 1.0f / 60}, StickCase{"Slow", 0.1f},
                                           StickCase{"Stall", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Ground, StaysUprightWhateverTiltsIt) {
    dragon->transform().setLocalEulerAngles({20, 30, 10});
    w.step();
    const ew::Vec3 e = dragon->transform().localEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    // The tilt goes to zero while the heading is kept.
    EXPECT_NEAR(e.y, 30, 0.5f);
}

TEST_F(Ground, TheTailWhipPinsTheHeightUntilTheAttackStateEnds) {
    controller->TailWhip();
    // The height is taken at the moment of the press, in local space.
    EXPECT_EQ(controller->currentY, 1.0f);
    for (int i = 0; i < 5; ++i) {
        // Lifted again in each round, so the pin must act every frame; x changes too, to show that
        // only the height is held.
        dragon->transform().setLocalPosition({float(i), 3, 0});
        w.step();
        EXPECT_EQ(dragon->transform().localPosition().y, 1.0f);
        EXPECT_EQ(dragon->transform().localPosition().x, float(i));
    }
    DragonController::disableHitBox = true;
    // Gives the controller a frame to take the flag and release the pin; only then is the height
    // raised again to see that it stays.
    w.step();
    dragon->transform().setLocalPosition({0, 3, 0});
    w.step();
    EXPECT_EQ(dragon->transform().localPosition().y, 3.0f);
}

TEST_F(Ground, WithoutAGameHandlerTheStickIsNotReadButButtonsWork) {
    w.engine().destroy(handler->object());
    // Lets the destruction take effect before the new dragon starts, so its controller finds no
    // handler.
    w.step();
    build(dragonController());
    w.input.setAxisOverride(ew::Axis::Vertical, 1);
    w.input.setAxisOverride(ew::Axis::Horizontal, 1);
    w.step(10);
    EXPECT_EQ(controller->verticalAxis, 0.0f);
    EXPECT_EQ(yaw(), 0.0f);
    // Attacks are plain calls on the controller and do not pass through the stick handling that
    // needs the handler.
    controller->Bite();
    EXPECT_TRUE(boxes[0]->enabled());
}

// The stick may be off; the end of an attack still switches its hit box off, whatever
// stops the stick.
TEST_P(GroundAttack, EndsAlsoWithoutAGameHandlerOrBehindTheResultScreen) {
    enum class Scene { Playing, NoGameHandler, ResultShown };
    // NoGameHandler comes last because the handler is destroyed for it and not made again.
    for (Scene scene : {Scene::Playing, Scene::ResultShown, Scene::NoGameHandler}) {
        SCOPED_TRACE(static_cast<int>(scene));
        if (scene == Scene::NoGameHandler) {
            w.engine().destroy(handler->object());
            w.step();
        }
        build(dragonController());
        // Set after build(), so the dragon has already started when the result screen appears.
        resultPanel->setActive(scene == Scene::ResultShown);
        GetParam().press(*controller);
        ASSERT_TRUE(boxes[static_cast<std::size_t>(GetParam().box)]->enabled());
        DragonController::disableHitBox = true;
        w.step();
        EXPECT_FALSE(DragonController::disableHitBox);
        EXPECT_FALSE(anyBoxOn());
        EXPECT_FALSE(flame->activeSelf());
        EXPECT_FALSE(controller->restrictY);
        w.runSeconds(2.1);  // the cool-down before the next scene's attack
    }
}

TEST_F(Ground, TheShownResultScreenStopsTheStick) {
    resultPanel->setActive(true);
    w.input.setAxisOverride(ew::Axis::Horizontal, 1);
    w.step(10);
    EXPECT_EQ(yaw(), 0.0f);
    resultPanel->setActive(false);
    w.step(1);
    // A single frame's turn: the stick held during the ten stopped frames has not been saved up.
    EXPECT_NEAR(yaw(), 2.0f, 1e-3f);
}

TEST_F(Ground, DeathPlaysTheGroundDeathAndTheStickStillTurns) {
    // Exactly the full health, so reaching 0 already counts as death.
    hit(100);
    EXPECT_TRUE(w.t.log().contains("Dragon is dead"));
    EXPECT_EQ(anim->getInteger("death"), 1);
    EXPECT_TRUE(anim->getBool("deathTrigger"));
    w.input.setAxisOverride(ew::Axis::Horizontal, 1);
    w.step(1);
    EXPECT_NEAR(yaw(), 2.0f, 1e-3f);
}

TEST_F(Ground, ReviveRestoresTheFullHealthBarAndTheAnimationDefaults) {
    hit(100);
    controller->revive();
    // Health returns to 100 within the call, and the death values go back to the defaults of the
    // animation.
    EXPECT_EQ(stats->CurrentHealth, 100);
    EXPECT_EQ(barX(), 1.0f);
    EXPECT_EQ(anim->getInteger("death"), 0);
    EXPECT_FALSE(anim->getBool("deathTrigger"));
    EXPECT_TRUE(w.t.log().contains("current: 100    Max: 100"));
    // An attack works at once after the revive, so neither the death nor a cool-down blocks it.
    controller->Bite();
    EXPECT_TRUE(boxes[0]->enabled());
}

TEST_F(Ground, TheBarUsesTheTopDownFullHealth) {
    GameConstants::PlayerMaxHealth = 200;
    stats->CurrentHealth = 150;
    hit(50);
    // 150 minus 50 leaves 100 of 200, so half a bar. Measured against the dragon's own MaxHealth
    // of 100 it would be full.
    EXPECT_FLOAT_EQ(barX(), 0.5f);
    stats->CurrentHealth = 300;  // more than the full health: the bar stays in its frame
    // 300 of 200 would be a scale of 1.5; it is capped at 1.
    controller->UpdateHealthBar();
    EXPECT_EQ(barX(), 1.0f);
}

}  // namespace
}  // namespace game::test
