#include "app/AutoplayPlanner.h"

#include <algorithm>
#include <cmath>

#include "app/AutoplayNote.h"
#include "app/LevelView.h"
#include "combat/EnemyStats.h"
#include "dragon/DiveAttackScript.h"
#include "dragon/DragToBreatheFireScript.h"
#include "dragon/DragonController.h"
#include "dragon/TapToShootScript.h"
#include "platform/core/Object.h"
#include "platform/math/Mathf.h"
#include "platform/motion/PathFollower.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"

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

}  // namespace

AutoplayPlanner::AutoplayPlanner(const LevelView& view, const ControlFeeder& feeder)
    : view_(view), feeder_(feeder), plans_(view.enemies.size()) {}

DragonControl AutoplayPlanner::plan(int part, double now) {
    return part == 0 ? planFlight(now) : planGround(now);
}

DragonControl AutoplayPlanner::planFlight(double now) {
    DragonControl c;
    const ew::Object* f = view_.flyer.get();
    const ew::Camera* cam = ew::Camera::main();
    if (f == nullptr || cam == nullptr || !f->activeInHierarchy())
        return c;
    const Vec3 pos = f->transform().position();
    const Vec3 forward = flat(f->transform().forward()).normalized();
    const Vec3 right = ew::cross(Vec3::up(), forward);
    const float speed = view_.follower ? view_.follower->speed : 8.0f;
    const game::DiveAttackScript* d = view_.dive.get();
    const float rigY = d != nullptr ? d->transform().position().y : pos.y;
    Vec3 mouth = pos;
    if (const game::TapToShootScript* t = view_.shooter.get(); t != nullptr && t->ShootingPoint)
        mouth = t->ShootingPoint->transform().position();

    // The dive: armed when an enemy sits where the drop ends right above it.
    if (d != nullptr && d->cruising() && !d->canDiveAttack && now - lastDiveClick_ > 0.5) {
        for (const SeenEnemy& en : view_.enemies) {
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
                lastDiveClick_ = now;
                autoplayNote("t=%.1f dive at %s ahead %.1f side %.1f", now,
                             game::enemyKindName(en.kind), ahead, side);
                break;
            }
        }
    }

    // Fireballs at the nearest enemy ahead that shows on the open screen.
    const game::TapToShootScript* t = view_.shooter.get();
    const bool shotReady = t != nullptr && t->canShoot && !t->canRaycast;
    int best = -1;
    float bestAhead = 1e9f;
    Vec2 bestScreen;
    for (std::size_t i = 0; shotReady && i < view_.enemies.size(); ++i) {
        const SeenEnemy& en = view_.enemies[i];
        if (en.part != game::LevelPart::Flight || !en.fightable() || !en.alive())
            continue;
        const float ahead = ew::dot(en.position() - pos, forward);
        if (ahead < -6 || ahead > kShotReach || ahead >= bestAhead)
            continue;
        bool inFront = false;
        const Vec2 s = toScreen(*cam, en.centre(), inFront);
        if (!inFront || !feeder_.onGroundArea(s))
            continue;
        best = static_cast<int>(i);
        bestAhead = ahead;
        bestScreen = s;
    }
    if (best >= 0) {
        c.tap = bestScreen;
        breathing_ = false;
        autoplayNote("t=%.1f fireball at enemy %d (%s) ahead %.1f", now, best,
                     game::enemyKindName(view_.enemies[static_cast<std::size_t>(best)].kind),
                     bestAhead);
        return c;
    }

    // Between shots: the fire breath on whatever is in the flame's reach.
    game::DragToBreatheFireScript* b = view_.breath.get();
    if (b == nullptr)
        return c;
    if (!b->breathFireEnabled) {
        if (now - lastFireClick_ > 0.5) {
            c.fireButton = true;
            lastFireClick_ = now;
        }
        return c;
    }
    const float fill = view_.meter ? view_.meter->fillAmount() : 1.0f;
    if (!b->canShoot) {
        breathing_ = false;
        return c;
    }
    int near = -1;
    float nearest = kFlameReach;
    Vec2 nearScreen;
    for (std::size_t i = 0; i < view_.enemies.size(); ++i) {
        const SeenEnemy& en = view_.enemies[i];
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
        breathing_ = false;
        return c;
    }
    // Start only with a meter worth spending; once going, breathe until the meter runs dry.
    if (!breathing_ && (fill < 0.6f || !feeder_.onGroundArea(nearScreen)))
        return c;
    if (!breathing_)
        autoplayNote("t=%.1f breath at enemy %d, %.1f m", now, near, nearest);
    breathing_ = true;
    c.hold = nearScreen;
    return c;
}

DragonControl AutoplayPlanner::planGround(double now) {
    const ew::Object* w = view_.walker.get();
    if (w == nullptr || !w->activeInHierarchy())
        return {};
    const Vec3 pos = w->transform().position();
    const Vec3 forward = flat(w->transform().forward()).normalized();

    // Walls and enemies stop the walk: a dragon pushing forward that gets nowhere is blocked.
    if (pushing_)
        ++pushedFrames_;
    ++windowFrames_;
    pushing_ = false;
    if (now - progressAt_ >= kProgressWindow) {
        blocked_ = pushedFrames_ * 10 >= windowFrames_ * 9 &&
                   ew::distance(flat(pos), flat(progressPos_)) < kProgressMin;
        progressPos_ = pos;
        progressAt_ = now;
        pushedFrames_ = 0;
        windowFrames_ = 0;
    }

    if (target_ >= 0) {
        const auto i = static_cast<std::size_t>(target_);
        const bool passedBy = plans_[i].passedBy;
        if (!view_.enemies[i].alive() || passedBy) {
            if (!passedBy && view_.enemies[i].hadCoin)
                coinTarget_ = target_;  // fetch what it dropped on the way
            target_ = -1;
        }
    }
    if (target_ < 0)
        target_ = pickGroundTarget(pos, blocked_ ? kBlockedReach : kEngageRange, now);
    if (target_ >= 0)
        return fight(static_cast<std::size_t>(target_), pos, forward, now);

    DragonControl c;
    if (blocked_ && now >= escapeUntil_) {
        // Something that cannot be fought (a fallen wall still standing in the way): go round.
        escapeUntil_ = now + kEscapeSeconds;
        escapeSide_ = -escapeSide_;
        blocked_ = false;
        autoplayNote("t=%.1f blocked at %.1f %.1f, going round", now, pos.x, pos.z);
    }
    if (now < escapeUntil_) {
        c.stick = {escapeSide_ * 0.8f, 0.6f};
        pushing_ = true;
        return c;
    }
    return walkRoute(pos, forward, now);
}

int AutoplayPlanner::pickGroundTarget(Vec3 pos, float reach, double now) {
    int best = -1;
    float nearest = reach;
    for (std::size_t i = 0; i < view_.enemies.size(); ++i) {
        const SeenEnemy& en = view_.enemies[i];
        if (en.part != game::LevelPart::Ground || !en.fightable() || plans_[i].passedBy ||
            !en.alive())
            continue;
        const float dist = ew::distance(flat(en.position()), flat(pos));
        if (dist < nearest) {
            nearest = dist;
            best = static_cast<int>(i);
        }
    }
    if (best >= 0) {
        EnemyPlan& p = plans_[static_cast<std::size_t>(best)];
        p.engagedSince = now;
        p.misses = 0;
        p.healthAtAttack = -1;
        autoplayNote("t=%.1f fighting enemy %d (%s), %.1f m", now, best,
                     game::enemyKindName(view_.enemies[static_cast<std::size_t>(best)].kind),
                     nearest);
    }
    return best;
}

DragonControl AutoplayPlanner::fight(std::size_t enemy, Vec3 pos, Vec3 forward, double now) {
    DragonControl c;
    const SeenEnemy& en = view_.enemies[enemy];
    EnemyPlan& p = plans_[enemy];
    const Vec3 to = en.position() - pos;
    const float dist = std::sqrt(to.x * to.x + to.z * to.z);
    // A wall stands in the way and must go; anything else is passed by when it holds us up.
    const bool mustBreak = en.approach() == game::BotApproach::Break;
    if (!mustBreak && (dist > kEngageRange * 1.5f || now - p.engagedSince > kGiveUpOnTarget ||
                       p.misses >= kMissesBeforePassing)) {
        p.passedBy = true;
        autoplayNote("t=%.1f passing enemy %d by", now, target_);
        target_ = -1;
        return c;
    }
    const float angle = bearing(forward, to);
    c.stick.x = ew::mathf::clamp(angle / 20.0f, -1, 1);
    // Fight from the breath's reach; closer when the breath does not get there (up a slope).
    const float want = p.misses >= kMissesBeforeClosing ? kCloseIn : kBreathReach;
    if (dist > want + 0.8f && std::fabs(angle) < 45) {
        c.stick.y = 0.7f;
        pushing_ = true;
    } else if (dist < kBreathNear + 0.3f) {
        c.stick.y = -0.5f;  // too close for the breath box: back off
    }
    const game::DragonController* dc = view_.controller.get();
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
        if (p.healthAtAttack >= 0 && health >= p.healthAtAttack)
            ++p.misses;
        else if (p.healthAtAttack >= 0)
            p.misses = 0;
        p.healthAtAttack = health;
        const char* attack = c.bite ? "bite" : "tail";
        if (c.breath)
            attack = "breath";
        autoplayNote("t=%.1f %s at %.1f m (misses %d)", now, attack, dist, p.misses);
    }
    return c;
}

Vec3 AutoplayPlanner::roundFallen(Vec3 pos, Vec3 goal) const {
    // A fallen enemy stands in the way until its dissolve ends: walk round it, not into it.
    // Walls are long, across their front; anything else is about a body wide.
    for (const SeenEnemy& en : view_.enemies) {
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

DragonControl AutoplayPlanner::walkRoute(Vec3 pos, Vec3 forward, double now) {
    DragonControl c;
    Vec3 goal;
    bool haveGoal = false;
    if (coinTarget_ >= 0) {
        const SeenEnemy& en = view_.enemies[static_cast<std::size_t>(coinTarget_)];
        // The coin stays where its enemy fell.
        const Vec3 at = en.object ? en.position() : pos;
        const float away = ew::distance(flat(at), flat(pos));
        if (away < kCoinDetour && away > 1.0f) {
            goal = at;
            haveGoal = true;
        } else {
            coinTarget_ = -1;
        }
    }
    // A waypoint is passed when reached or when the walk has gone beyond it along its leg.
    while (waypoint_ + 1 < view_.route.size()) {
        const Vec3 b = view_.route[waypoint_];
        const Vec3 a = waypoint_ > 0 ? view_.route[waypoint_ - 1] : b;
        const Vec3 leg = flat(b - a);
        const bool beyond =
            leg.lengthSquared() > 1e-4f && ew::dot(flat(pos - a), leg) >= leg.lengthSquared();
        if (ew::distance(flat(b), flat(pos)) >= kWaypointReached && !beyond)
            break;
        ++waypoint_;
        autoplayNote("t=%.1f waypoint %zu", now, waypoint_);
    }
    if (!haveGoal)
        goal = view_.route[std::min(waypoint_, view_.route.size() - 1)];
    goal = roundFallen(pos, goal);
    Vec3 heading = flat(goal - pos);
    const float toGoal = heading.length();
    if (toGoal > 1e-3f)
        heading = heading / toGoal;
    // Wide of live mines.
    for (const SeenEnemy& en : view_.enemies) {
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
    pushing_ = c.stick.y > 0.5f;
    return c;
}

}  // namespace app
