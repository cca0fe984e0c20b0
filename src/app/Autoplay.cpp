#include "app/Autoplay.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "combat/EnemyStats.h"
#include "combat/PlayerStats.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonController.h"
#include "dragon/TapToShootScript.h"
#include "game_state/GameConstants.h"
#include "game_state/GameHandler.h"
#include "game_state/LevelManager.h"
#include "game_state/SceneNames.h"
#include "game_state/XPManagerScript.h"
#include "platform/core/Engine.h"
#include "platform/input/InputSystem.h"
#include "platform/math/Mathf.h"
#include "platform/motion/PathFollower.h"
#include "platform/render/Camera.h"
#include "platform/services/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/UIRect.h"
#include "scenes/EnemyKinds.h"
#include "scenes/LevelData.h"
#include "scenes/LevelPick.h"
#include "scenes/LevelScene.h"

namespace app {

namespace {

using ew::Vec2;
using ew::Vec3;

// The flight's tuning as the level scene builds it; the bot plans with the same numbers.
constexpr float kDiveSpeed = 10;      // m/s down
constexpr float kDiveLead = 2.5f;     // m ahead of the rig where the strike box is deepest
constexpr float kDiveLateral = 2.0f;  // m off the track still inside the strike box
constexpr float kSensorNear = 4;      // m ahead: the dive sensor's near face
constexpr float kSensorFar = 18;      // m ahead: its far face
constexpr float kFlameReach = 17;     // m from the mouth that the breath's hit box reaches
constexpr float kShotReach = 38;      // m ahead worth a fireball

// Ground part.
constexpr float kEngageRange = 11;   // m: an enemy this close is fought
constexpr float kBlockedReach = 6;   // m: what a blocked dragon looks for to clear its way
constexpr float kBreathNear = 1.2f;  // m: the breath box starts this far in front
constexpr float kBreathFar = 9.5f;   // m: and reaches this far
constexpr float kBreathReach = 6;    // m: where the bot stands to breathe
constexpr float kBreathHalfWidth = 1.5f;
constexpr float kBreathAimMin = 6;  // degrees
constexpr float kCloseIn = 2.4f;    // m: where it stands when the breath keeps missing
constexpr float kBiteReach = 3.2f;  // m
constexpr int kMissesBeforeClosing = 2;
constexpr int kMissesBeforePassing = 6;
constexpr float kWaypointReached = 3;
constexpr float kMineClearance = 4.5f;   // m kept from a live mine
constexpr float kCoinDetour = 9;         // m: a dropped coin this close is fetched
constexpr double kGiveUpOnTarget = 25;   // s fighting one enemy before passing it by
constexpr double kProgressWindow = 1.5;  // s over which a pushing dragon must get somewhere
constexpr float kProgressMin = 0.4f;     // m
constexpr double kEscapeSeconds = 1.2;

// The bot's decisions, for play-testing with --log-level debug; built only when wanted.
template <class... Args>
void note(const char* format, Args... args) {
    if (ew::Log::minLevel() > ew::LogLevel::Debug)
        return;
    char buf[200];
    std::snprintf(buf, sizeof buf, format, args...);
    ew::Log::debug(std::string("autoplay: ") + buf);
}

Vec3 flat(Vec3 v) {
    v.y = 0;
    return v;
}

// Signed degrees from the heading `forward` to the direction `to`, right positive.
float bearing(Vec3 forward, Vec3 to) {
    const Vec3 f = flat(forward);
    const Vec3 t = flat(to);
    if (f.lengthSquared() < 1e-8f || t.lengthSquared() < 1e-8f)
        return 0;
    const Vec3 right = ew::cross(Vec3::up(), f);
    return std::atan2(ew::dot(t, right), ew::dot(t, f)) * ew::mathf::kRad2Deg;
}

Vec2 toScreen(const ew::Camera& cam, Vec3 world, bool& inFront) {
    const Vec3 s = cam.worldToScreenPoint(world);
    inFront = s.z > 0.5f;
    return {s.x, s.y};
}

void click(ew::InputSystem& input, int finger, const ew::ui::UIRect* rect) {
    if (rect == nullptr || !rect->object().activeInHierarchy())
        return;
    const Vec2 at = rect->screenCenter();
    input.pointerDown(finger, at);
    input.pointerUp(finger, at);
}

}  // namespace

const char* outcomeName(Outcome outcome) {
    switch (outcome) {
        case Outcome::Complete:
            return "complete";
        case Outcome::Failed:
            return "failed";
        case Outcome::None:
            break;
    }
    return "none";
}

std::string AutoplaySummary::toJson() const {
    char buf[320];
    std::snprintf(buf, sizeof buf,
                  "{\"scene\": \"%s\", \"level\": %d, \"outcome\": \"%s\", \"frames\": %ld, "
                  "\"seconds\": %.3f, \"coins\": %d, \"xp\": %d, \"health\": %d}",
                  scene.c_str(), level, outcomeName(outcome), frames, seconds, coins, xp, health);
    return buf;
}

// ---- feeder ----

struct ControlFeeder::Elements {
    ew::InputSystem* input = nullptr;
    ew::ui::EventSystem* ui = nullptr;
    ew::Ref<ew::Object> groundArea;
    ew::Ref<ew::ui::UIRect> fire, dive, bite, tail, breath, joystick;
    ew::Ref<ew::ui::Joystick> stick;
    bool holding = false;
    Vec2 holdAt;
    bool stickHeld = false;
    Vec2 stickAt;
    ControlFingers fingers;
};

ControlFeeder::ControlFeeder(ew::Engine& engine, ControlFingers fingers)
    : e_(std::make_unique<Elements>()) {
    e_->fingers = fingers;
    e_->input = ew::InputSystem::of(engine);
    e_->ui = ew::ui::EventSystem::of(engine);
    if (e_->ui == nullptr)
        return;
    auto find = [this](const char* name) {
        return ew::Ref<ew::ui::UIRect>(e_->ui->findElement(name));
    };
    if (ew::ui::UIRect* ground = e_->ui->findElement("GroundArea"))
        e_->groundArea = ground->object();
    e_->fire = find("FireButton");
    e_->dive = find("DiveButton");
    e_->bite = find("BiteButton");
    e_->tail = find("TailButton");
    e_->breath = find("BreathButton");
    e_->joystick = find("Joystick");
    if (ew::ui::UIRect* j = e_->joystick.get())
        e_->stick = j->object().getComponent<ew::ui::Joystick>();
}

ControlFeeder::~ControlFeeder() = default;

bool ControlFeeder::onGroundArea(Vec2 screenPx) const {
    if (e_->ui == nullptr || !e_->groundArea)
        return false;
    const Vec2 screen = e_->input != nullptr ? e_->input->screenSize() : Vec2{1280, 720};
    if (screenPx.x < 0 || screenPx.y < 0 || screenPx.x >= screen.x || screenPx.y >= screen.y)
        return false;
    return e_->ui->elementAt(screenPx) == e_->groundArea.get();
}

void ControlFeeder::releaseAll() {
    ew::InputSystem* input = e_->input;
    if (input == nullptr)
        return;
    if (e_->holding)
        input->pointerUp(e_->fingers.ground, e_->holdAt);
    if (e_->stickHeld)
        input->pointerUp(e_->fingers.stick, e_->stickAt);
    e_->holding = false;
    e_->stickHeld = false;
}

void ControlFeeder::feed(const DragonControl& c) {
    ew::InputSystem* input = e_->input;
    if (input == nullptr)
        return;
    Elements& e = *e_;

    // Finger 0 on the ground area: a tap lifts a held finger first, so the relay sees the drag
    // end and then a fresh press and release.
    if (c.tap) {
        if (e.holding)
            input->pointerUp(e.fingers.ground, e.holdAt);
        e.holding = false;
        input->pointerDown(e.fingers.ground, *c.tap);
        input->pointerUp(e.fingers.ground, *c.tap);
    } else if (c.hold) {
        if (!e.holding) {
            // Press a little below the aim and move onto it: the move passes the drag threshold,
            // so the breath has its drag record in the same frame.
            const float threshold = e.ui != nullptr ? e.ui->dragThreshold : 10.0f;
            Vec2 press = *c.hold + Vec2{0, threshold * 4};
            if (!onGroundArea(press))
                press = *c.hold - Vec2{0, threshold * 4};
            input->pointerDown(e.fingers.ground, press);
            input->pointerMove(e.fingers.ground, *c.hold);
            e.holding = true;
        } else if (ew::distance(*c.hold, e.holdAt) > 0.5f) {
            input->pointerMove(e.fingers.ground, *c.hold);
        }
        e.holdAt = *c.hold;
    } else if (e.holding) {
        input->pointerUp(e.fingers.ground, e.holdAt);
        e.holding = false;
    }

    if (c.fireButton)
        click(*input, e.fingers.click, e.fire.get());
    if (c.diveButton)
        click(*input, e.fingers.click, e.dive.get());
    if (c.bite)
        click(*input, e.fingers.click, e.bite.get());
    if (c.tail)
        click(*input, e.fingers.click, e.tail.get());
    if (c.breath)
        click(*input, e.fingers.click, e.breath.get());

    // Finger 1 on the stick: down at its centre, then out to the deflection.
    const ew::ui::UIRect* stick = e.joystick.get();
    const bool stickShown = stick != nullptr && stick->object().activeInHierarchy();
    const bool deflected = c.stick.lengthSquared() > 1e-4f;
    if (stickShown && deflected) {
        const ew::ui::Layout layout = ew::ui::layoutOf(stick->object());
        const Vec2 centre = layout.screenRect().center();
        const ew::ui::Joystick* j = e.stick.get();
        const float radius = j != nullptr ? j->radius : 100.0f;
        Vec2 v = c.stick;
        if (v.lengthSquared() > 1)
            v = v.normalized();
        const float reach = radius * layout.toScreen.scale.x;
        const Vec2 at = centre + Vec2{v.x, -v.y} * reach;
        const bool fresh = !e.stickHeld;
        if (fresh) {
            input->pointerDown(e.fingers.stick, centre);
            e.stickHeld = true;
        }
        if (fresh || ew::distance(at, e.stickAt) > 0.25f)
            input->pointerMove(e.fingers.stick, at);
        e.stickAt = at;
    } else if (e.stickHeld) {
        input->pointerUp(e.fingers.stick, e.stickAt);
        e.stickHeld = false;
    }
}

// ---- the bot ----

namespace {

struct EnemyInfo {
    ew::Ref<ew::Object> object;
    ew::Ref<game::EnemyStats> stats;
    game::EnemyKind kind = game::EnemyKind::Archer;
    game::LevelPart part = game::LevelPart::Flight;
    float height = 1.5f;  // m, top of the model above its foot
    bool hadCoin = false;
    double engagedSince = -1;
    bool passedBy = false;
    float halfWidth = 0.5f;   // m, across its front: walls are wide
    int misses = 0;           // attacks in a row that took nothing off
    int healthAtAttack = -1;  // at the last attack
    bool seenDead = false;
    int lastHealth = -1;

    bool alive() const {
        const ew::Object* o = object.get();
        if (o == nullptr || !o->activeInHierarchy())
            return false;
        const game::EnemyStats* s = stats.get();
        return s == nullptr || s->CurrentHealth > 0;
    }
    game::BotApproach approach() const { return game::enemyKindInfo(kind).bot; }
    bool fightable() const { return approach() != game::BotApproach::KeepClear; }
    Vec3 position() const { return object->transform().position(); }
    Vec3 centre() const { return position() + Vec3{0, std::fmin(height * 0.5f, 2.0f), 0}; }
};

}  // namespace

struct Autoplay::State {
    int level = 1;
    AutoplaySettings settings;
    bool ready = false;
    std::unique_ptr<ControlFeeder> feeder;

    ew::Ref<game::LevelManager> lm;
    ew::Ref<game::GameHandler> handler;
    ew::Ref<ew::Object> flyer;   // the top-down dragon
    ew::Ref<ew::Object> walker;  // the ground dragon
    ew::Ref<game::DiveAttackScript> dive;
    ew::Ref<game::TapToShootScript> shooter;
    ew::Ref<game::DragToBreatheFireScript> breath;
    ew::Ref<game::DragonController> controller;
    ew::Ref<ew::PathFollower> follower;
    ew::Ref<ew::ui::Image> meter;
    std::vector<EnemyInfo> enemies;
    std::vector<Vec3> route;  // ground route, ending at the gem (x and z matter)

    // Bookkeeping.
    double firstCall = -1;  // unscaled time of the first beforeFrame
    std::uint64_t startFrame = 0;
    double startGameTime = 0;
    int xpAtStart = 0;
    double resultShownAt = -1;
    AutoplaySummary summary;

    // Planner state.
    int lastPart = 0;
    std::size_t waypoint = 0;
    double lastFireClick = -10;
    double lastDiveClick = -10;
    bool breathing = false;
    int target = -1;  // ground enemy being fought
    int coinTarget = -1;
    Vec3 progressPos;
    double progressAt = 0;
    bool pushing = false;  // the last plan walked forward
    int pushedFrames = 0;  // of the frames in the progress window
    int windowFrames = 0;
    bool blocked = false;
    double escapeUntil = -1;
    float escapeSide = 1;

    bool init(ew::Engine& e);
    void observe(ew::Engine& e);
    DragonControl plan(double now);
    DragonControl planFlight(double now);
    DragonControl planGround(double now);
    int pickGroundTarget(Vec3 pos, float reach, double now);
    DragonControl fight(EnemyInfo& en, Vec3 pos, Vec3 forward, double now);
    DragonControl walkRoute(Vec3 pos, Vec3 forward, double now);
    Vec3 roundFallen(Vec3 pos, Vec3 goal) const;
};

bool Autoplay::State::init(ew::Engine& e) {
    game::LevelManager* manager = game::LevelManager::instance();
    if (manager == nullptr || manager->levels.empty())
        return false;  // the level controller starts with the first frame
    const int index = manager->levelIndex;
    const auto& catalog = game::levelCatalog();
    if (index < 0 || static_cast<std::size_t>(index) >= catalog.size() ||
        static_cast<std::size_t>(index) >= manager->levels.size()) {
        return false;
    }
    const game::LevelData& data = catalog[static_cast<std::size_t>(index)];
    lm = manager;
    handler = game::GameHandler::instance();
    flyer = manager->TDPlayer;
    walker = manager->TPSPlayer;
    if (ew::Object* f = flyer.get()) {
        shooter = f->getComponent<game::TapToShootScript>();
        breath = f->getComponent<game::DragToBreatheFireScript>();
        follower = f->getComponent<ew::PathFollower>();
        dive = f->getComponentInChildren<game::DiveAttackScript>(true);
    }
    if (ew::Object* w = walker.get())
        controller = w->getComponent<game::DragonController>();
    if (game::DragToBreatheFireScript* b = breath.get())
        meter = b->FireMeter;

    enemies.clear();
    ew::Object* levelObject = manager->levels[static_cast<std::size_t>(index)].get();
    ew::Object* list = levelObject != nullptr ? levelObject->findChild("Enemies") : nullptr;
    if (list != nullptr) {
        for (std::size_t i = 0; i < list->childCount(); ++i) {
            ew::Object& o = list->child(i);
            EnemyInfo info;
            info.object = o;
            info.stats = o.getComponent<game::EnemyStats>();
            if (i < data.enemies.size()) {
                info.kind = data.enemies[i].kind;
                info.part = data.enemies[i].part;
                info.hadCoin = data.enemies[i].coin;
                if (game::enemyKindInfo(info.kind).bot == game::BotApproach::Break) {
                    const auto& st = data.enemies[i].settings;
                    info.halfWidth = 0.5f * (st.contains("columns") && st["columns"].is_number()
                                                 ? st["columns"].get<float>()
                                                 : 6.0f);
                }
            }
            if (ew::Object* mark = o.childOrNull(0); mark != nullptr && mark->name() == "DiveMark")
                info.height = mark->transform().localPosition().y;
            enemies.push_back(info);
        }
    }
    route.clear();
    for (const Vec3& p : data.groundRoute)
        route.push_back(p);
    if (route.empty())
        route.push_back(data.groundStart);
    route.push_back(data.gem);

    feeder = std::make_unique<ControlFeeder>(e);
    startFrame = e.time().frameCount;
    startGameTime = e.time().gameTime;
    if (const game::XPManagerScript* keeper = game::XPManagerScript::instance())
        xpAtStart = keeper->currentXP;
    summary.scene = e.scenes().activeSceneName();
    summary.level = level;
    return true;
}

void Autoplay::State::observe(ew::Engine& e) {
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        EnemyInfo& en = enemies[i];
        if (const game::EnemyStats* st = en.stats.get();
            st != nullptr && st->CurrentHealth != en.lastHealth) {
            if (en.lastHealth >= 0)
                note("t=%.1f enemy %zu (%s) health %d -> %d", e.time().gameTime - startGameTime, i,
                     game::enemyKindName(en.kind), en.lastHealth, st->CurrentHealth);
            en.lastHealth = st->CurrentHealth;
        }
        if (!en.seenDead && !en.alive()) {
            en.seenDead = true;
            note("t=%.1f enemy %zu (%s) down", e.time().gameTime - startGameTime, i,
                 game::enemyKindName(en.kind));
        }
    }
    summary.frames = static_cast<long>(e.time().frameCount - startFrame);
    summary.seconds = e.time().gameTime - startGameTime;
    if (const game::LevelManager* manager = lm.get()) {
        summary.coins = manager->CurrentCoinsCollected;
        if (const game::PlayerHealth* health = manager->currentPartHealth())
            summary.health = health->health();
    }
    if (const game::XPManagerScript* keeper = game::XPManagerScript::instance())
        summary.xp = keeper->currentXP - xpAtStart;
    if (const game::GameHandler* h = handler.get()) {
        switch (h->outcome()) {
            case game::GameHandler::Outcome::Completed:
                summary.outcome = Outcome::Complete;
                break;
            case game::GameHandler::Outcome::Failed:
                summary.outcome = Outcome::Failed;
                break;
            case game::GameHandler::Outcome::None:
                summary.outcome = Outcome::None;
                break;
        }
        const ew::Object* panel = h->ResultPanel.get();
        if (panel != nullptr && panel->activeInHierarchy()) {
            if (resultShownAt < 0)
                resultShownAt = e.time().unscaledTime;
        } else {
            resultShownAt = -1;
        }
    }
}

DragonControl Autoplay::State::plan(double now) {
    const int part = game::GameConstants::levelPart;
    if (part != lastPart) {
        // The other part's controls are gone: lift every finger before using the new ones.
        feeder->releaseAll();
        lastPart = part;
    }
    if (summary.outcome != Outcome::None)
        return {};
    return part == 0 ? planFlight(now) : planGround(now);
}

DragonControl Autoplay::State::planFlight(double now) {
    DragonControl c;
    const ew::Object* f = flyer.get();
    const ew::Camera* cam = ew::Camera::main();
    if (f == nullptr || cam == nullptr || !f->activeInHierarchy())
        return c;
    const Vec3 pos = f->transform().position();
    const Vec3 forward = flat(f->transform().forward()).normalized();
    const Vec3 right = ew::cross(Vec3::up(), forward);
    const float speed = follower ? follower->speed : 8.0f;
    const game::DiveAttackScript* d = dive.get();
    const float rigY = d != nullptr ? d->transform().position().y : pos.y;
    Vec3 mouth = pos;
    if (const game::TapToShootScript* t = shooter.get(); t != nullptr && t->ShootingPoint)
        mouth = t->ShootingPoint->transform().position();

    // The dive: armed when an enemy sits where the drop ends right above it.
    if (d != nullptr && d->cruising() && !d->canDiveAttack && now - lastDiveClick > 0.5) {
        for (const EnemyInfo& en : enemies) {
            if (en.part != game::LevelPart::Flight || !en.fightable() || !en.alive())
                continue;
            const Vec3 to = en.position() - pos;
            const float ahead = ew::dot(to, forward);
            const float side = std::fabs(ew::dot(to, right));
            const float drop = std::fmax(0.0f, rigY - (en.position().y + en.height));
            const float want = speed * drop / kDiveSpeed + kDiveLead;
            if (side < kDiveLateral && std::fabs(ahead - want) < 1.0f && ahead > kSensorNear &&
                ahead < kSensorFar) {
                c.diveButton = true;
                lastDiveClick = now;
                note("t=%.1f dive at %s ahead %.1f side %.1f", now, game::enemyKindName(en.kind),
                     ahead, side);
                break;
            }
        }
    }

    // Fireballs at the nearest enemy ahead that shows on the open screen.
    const game::TapToShootScript* t = shooter.get();
    const bool shotReady = t != nullptr && t->canShoot && !t->canRaycast;
    int best = -1;
    float bestAhead = 1e9f;
    Vec2 bestScreen;
    for (std::size_t i = 0; shotReady && i < enemies.size(); ++i) {
        const EnemyInfo& en = enemies[i];
        if (en.part != game::LevelPart::Flight || !en.fightable() || !en.alive())
            continue;
        const float ahead = ew::dot(en.position() - pos, forward);
        if (ahead < -6 || ahead > kShotReach || ahead >= bestAhead)
            continue;
        bool inFront = false;
        const Vec2 s = toScreen(*cam, en.centre(), inFront);
        if (!inFront || !feeder->onGroundArea(s))
            continue;
        best = static_cast<int>(i);
        bestAhead = ahead;
        bestScreen = s;
    }
    if (best >= 0) {
        c.tap = bestScreen;
        breathing = false;
        note("t=%.1f fireball at enemy %d (%s) ahead %.1f", now, best,
             game::enemyKindName(enemies[static_cast<std::size_t>(best)].kind), bestAhead);
        return c;
    }

    // Between shots: the fire breath on whatever is in the flame's reach.
    game::DragToBreatheFireScript* b = breath.get();
    if (b == nullptr)
        return c;
    if (!b->breathFireEnabled) {
        if (now - lastFireClick > 0.5) {
            c.fireButton = true;
            lastFireClick = now;
        }
        return c;
    }
    const float fill = meter ? meter->fillAmount() : 1.0f;
    if (!b->canShoot) {
        breathing = false;
        return c;
    }
    int near = -1;
    float nearest = kFlameReach;
    Vec2 nearScreen;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const EnemyInfo& en = enemies[i];
        if (en.part != game::LevelPart::Flight || !en.fightable() || !en.alive())
            continue;
        const float dist = ew::distance(en.centre(), mouth);
        if (dist >= nearest)
            continue;
        bool inFront = false;
        const Vec2 s = toScreen(*cam, en.centre(), inFront);
        if (!inFront)
            continue;
        near = static_cast<int>(i);
        nearest = dist;
        nearScreen = s;
    }
    if (near < 0) {
        breathing = false;
        return c;
    }
    // Start only with a meter worth spending; once going, breathe until the meter runs dry.
    if (!breathing && (fill < 0.6f || !feeder->onGroundArea(nearScreen)))
        return c;
    if (!breathing)
        note("t=%.1f breath at enemy %d, %.1f m", now, near, nearest);
    breathing = true;
    c.hold = nearScreen;
    return c;
}

DragonControl Autoplay::State::planGround(double now) {
    const ew::Object* w = walker.get();
    if (w == nullptr || !w->activeInHierarchy())
        return {};
    const Vec3 pos = w->transform().position();
    const Vec3 forward = flat(w->transform().forward()).normalized();

    // Walls and enemies stop the walk: a dragon pushing forward that gets nowhere is blocked.
    if (pushing)
        ++pushedFrames;
    ++windowFrames;
    pushing = false;
    if (now - progressAt >= kProgressWindow) {
        blocked = pushedFrames * 10 >= windowFrames * 9 &&
                  ew::distance(flat(pos), flat(progressPos)) < kProgressMin;
        progressPos = pos;
        progressAt = now;
        pushedFrames = 0;
        windowFrames = 0;
    }

    if (target >= 0) {
        EnemyInfo& en = enemies[static_cast<std::size_t>(target)];
        if (!en.alive() || en.passedBy) {
            if (!en.passedBy && en.hadCoin)
                coinTarget = target;  // fetch what it dropped on the way
            target = -1;
        }
    }
    if (target < 0)
        target = pickGroundTarget(pos, blocked ? kBlockedReach : kEngageRange, now);
    if (target >= 0)
        return fight(enemies[static_cast<std::size_t>(target)], pos, forward, now);

    DragonControl c;
    if (blocked && now >= escapeUntil) {
        // Something that cannot be fought (a fallen wall still standing in the way): go round.
        escapeUntil = now + kEscapeSeconds;
        escapeSide = -escapeSide;
        blocked = false;
        note("t=%.1f blocked at %.1f %.1f, going round", now, pos.x, pos.z);
    }
    if (now < escapeUntil) {
        c.stick = {escapeSide * 0.8f, 0.6f};
        pushing = true;
        return c;
    }
    return walkRoute(pos, forward, now);
}

int Autoplay::State::pickGroundTarget(Vec3 pos, float reach, double now) {
    int best = -1;
    float nearest = reach;
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        const EnemyInfo& en = enemies[i];
        if (en.part != game::LevelPart::Ground || !en.fightable() || en.passedBy || !en.alive())
            continue;
        const float dist = ew::distance(flat(en.position()), flat(pos));
        if (dist < nearest) {
            nearest = dist;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) {
        EnemyInfo& en = enemies[static_cast<std::size_t>(best)];
        en.engagedSince = now;
        en.misses = 0;
        en.healthAtAttack = -1;
        note("t=%.1f fighting enemy %d (%s), %.1f m", now, best, game::enemyKindName(en.kind),
             nearest);
    }
    return best;
}

DragonControl Autoplay::State::fight(EnemyInfo& en, Vec3 pos, Vec3 forward, double now) {
    DragonControl c;
    const Vec3 to = en.position() - pos;
    const float dist = std::sqrt(to.x * to.x + to.z * to.z);
    // A wall stands in the way and must go; anything else is passed by when it holds us up.
    const bool mustBreak = en.approach() == game::BotApproach::Break;
    if (!mustBreak && (dist > kEngageRange * 1.5f || now - en.engagedSince > kGiveUpOnTarget ||
                       en.misses >= kMissesBeforePassing)) {
        en.passedBy = true;
        note("t=%.1f passing enemy %d by", now, target);
        target = -1;
        return c;
    }
    const float angle = bearing(forward, to);
    c.stick.x = ew::mathf::clamp(angle / 20.0f, -1, 1);
    // Fight from the breath's reach; closer when the breath does not get there (up a slope).
    const float want = en.misses >= kMissesBeforeClosing ? kCloseIn : kBreathReach;
    if (dist > want + 0.8f && std::fabs(angle) < 45) {
        c.stick.y = 0.7f;
        pushing = true;
    } else if (dist < kBreathNear + 0.3f) {
        c.stick.y = -0.5f;  // too close for the breath box: back off
    }
    const game::DragonController* dc = controller.get();
    const bool canAttack = dc != nullptr && dc->canAttack;
    const float aim = std::fmax(
        kBreathAimMin, std::atan2(kBreathHalfWidth, std::fmax(dist, 0.1f)) * ew::mathf::kRad2Deg);
    if (canAttack && std::fabs(angle) < aim) {
        if (dist < kBiteReach)
            c.bite = true;
        else if (dist < kBreathFar)
            c.breath = true;
    } else if (canAttack && dist < 2.5f && std::fabs(angle) > 150) {
        c.tail = true;  // right behind: the tail reaches it
    }
    if (c.bite || c.breath || c.tail) {
        // An attack that took nothing off since the last one counts as a miss.
        const int health = en.stats ? en.stats->CurrentHealth : 0;
        if (en.healthAtAttack >= 0 && health >= en.healthAtAttack)
            ++en.misses;
        else if (en.healthAtAttack >= 0)
            en.misses = 0;
        en.healthAtAttack = health;
        const char* attack = c.bite ? "bite" : "tail";
        if (c.breath)
            attack = "breath";
        note("t=%.1f %s at %.1f m (misses %d)", now, attack, dist, en.misses);
    }
    return c;
}

Vec3 Autoplay::State::roundFallen(Vec3 pos, Vec3 goal) const {
    // A fallen enemy stands in the way until its dissolve ends: walk round it, not into it.
    // Walls are long, across their front; anything else is about a body wide.
    for (const EnemyInfo& en : enemies) {
        if (!en.fightable() || en.alive() || !en.object || !en.object->activeInHierarchy()) {
            continue;
        }
        const Vec3 c = en.position();
        if (en.approach() == game::BotApproach::Break) {
            const ew::Transform& t = en.object->transform();
            const Vec3 normal = flat(t.forward()).normalized();
            const Vec3 across = flat(t.right()).normalized();
            const float here = ew::dot(flat(pos - c), normal);
            const float there = ew::dot(flat(goal - c), normal);
            if (here * there > 0 || std::fabs(here) > 8)
                continue;  // not between us and the goal, or still far
            const float t0 = here / (here - there);
            const float crossing = ew::dot(flat(pos + (goal - pos) * t0 - c), across);
            const float clear = en.halfWidth + 1.5f;
            if (std::fabs(crossing) >= clear)
                continue;
            const float side = crossing >= 0 ? 1.0f : -1.0f;
            return c + across * (side * (clear + 1.0f)) + normal * (here >= 0 ? 1.5f : -1.5f);
        }
        const Vec3 line = flat(goal - pos);
        const float length = line.length();
        if (length < 1e-3f)
            continue;
        const Vec3 dir = line / length;
        const Vec3 right = ew::cross(Vec3::up(), dir);
        const Vec3 to = flat(c - pos);
        const float along = ew::dot(to, dir);
        const float side = ew::dot(to, right);
        constexpr float kBody = 2.6f;  // m from its centre that the walk must keep
        if (along <= 0 || along > std::fmin(length, 8.0f) || std::fabs(side) >= kBody)
            continue;
        return c - right * ((side >= 0 ? 1.0f : -1.0f) * (kBody + 0.8f));
    }
    return goal;
}

DragonControl Autoplay::State::walkRoute(Vec3 pos, Vec3 forward, double now) {
    DragonControl c;
    Vec3 goal;
    bool haveGoal = false;
    if (coinTarget >= 0) {
        const EnemyInfo& en = enemies[static_cast<std::size_t>(coinTarget)];
        // The coin stays where its enemy fell.
        const Vec3 at = en.object ? en.position() : pos;
        const float away = ew::distance(flat(at), flat(pos));
        if (away < kCoinDetour && away > 1.0f) {
            goal = at;
            haveGoal = true;
        } else {
            coinTarget = -1;
        }
    }
    // A waypoint is passed when reached or when the walk has gone beyond it along its leg.
    while (waypoint + 1 < route.size()) {
        const Vec3 b = route[waypoint];
        const Vec3 a = waypoint > 0 ? route[waypoint - 1] : b;
        const Vec3 leg = flat(b - a);
        const bool beyond =
            leg.lengthSquared() > 1e-4f && ew::dot(flat(pos - a), leg) >= leg.lengthSquared();
        if (ew::distance(flat(b), flat(pos)) >= kWaypointReached && !beyond)
            break;
        ++waypoint;
        note("t=%.1f waypoint %zu", now, waypoint);
    }
    if (!haveGoal)
        goal = route[std::min(waypoint, route.size() - 1)];
    goal = roundFallen(pos, goal);
    Vec3 heading = flat(goal - pos);
    const float toGoal = heading.length();
    if (toGoal > 1e-3f)
        heading = heading / toGoal;
    // Wide of live mines.
    for (const EnemyInfo& en : enemies) {
        if (en.fightable() || !en.alive())
            continue;
        const Vec3 away = flat(pos - en.position());
        const float dist = away.length();
        if (dist < kMineClearance && dist > 1e-3f)
            heading = heading + away / dist * ((kMineClearance - dist) / kMineClearance * 2.5f);
    }
    const float angle = bearing(forward, heading);
    c.stick.x = ew::mathf::clamp(angle / 25.0f, -1, 1);
    c.stick.y = std::fabs(angle) < 50 ? 1.0f : 0.25f;
    pushing = c.stick.y > 0.5f;
    return c;
}

Autoplay::Autoplay(int level, AutoplaySettings settings) : s_(std::make_unique<State>()) {
    s_->level = level;
    s_->settings = settings;
    s_->summary.level = level;
    s_->summary.scene = game::scene_names::kLevels;
}

Autoplay::~Autoplay() = default;

void Autoplay::beforeFrame(ew::Engine& engine) {
    State& s = *s_;
    if (finished_)
        return;
    if (s.firstCall < 0)
        s.firstCall = engine.time().unscaledTime;
    if (!s.ready) {
        s.ready = s.init(engine);
        if (!s.ready) {
            if (engine.time().unscaledTime - s.firstCall >= s.settings.timeLimit)
                finished_ = true;
            return;
        }
    }
    s.observe(engine);
    const double now = engine.time().unscaledTime;
    if (s.resultShownAt >= 0 && now - s.resultShownAt >= s.settings.settleSeconds) {
        finished_ = true;
        return;
    }
    if (now - s.firstCall >= s.settings.timeLimit) {
        finished_ = true;
        return;
    }
    if (!s.settings.act)
        return;
    s.feeder->feed(s.plan(engine.time().gameTime - s.startGameTime));
}

AutoplaySummary Autoplay::summary() const {
    return s_->summary;
}

AutoplaySummary playLevel(ew::Engine& engine, int level, const AutoplaySettings& settings,
                          float dt) {
    game::pickLevel(engine, level);
    engine.scenes().loadSceneNow(game::scene_names::kLevels);
    Autoplay bot(level, settings);
    while (!bot.finished() && !engine.quitRequested()) {
        bot.beforeFrame(engine);
        if (bot.finished())
            break;
        engine.frame(dt);
    }
    return bot.summary();
}

}  // namespace app
