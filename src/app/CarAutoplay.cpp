/*
 * Plays one driving level through the game's own pedals and steering buttons and reports how it
 * ended. Once the scene has a started game and a car, the bot samples the waypoints into a dense
 * line. From then on each frame first looks for an outcome, then picks a steering and a throttle
 * state from the car's place on that line, and hands both to the feeder. The chosen throttle
 * carries over to the next frame, where the stuck check reads it, so the steps of a frame must
 * keep their order.
 */
#include "app/CarAutoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ControlFeeder.h"
#include "app/RunBot.h"
#include "car/CarController.h"
#include "car/GameConstantLocal.h"
#include "car/GamePlay.h"
#include "car/Waypoint.h"
#include "game_state/SceneNames.h"
#include "platform/core/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/services/Log.h"

namespace app {

namespace {

using ew::Vec3;

constexpr float kSpacing = 2;         // m between points of the bot's line
constexpr float kLateralGrip = 4.5f;  // m/s^2 the bot allows itself in a bend
constexpr float kMaxSpeed = 30;       // m/s
constexpr float kWheelbase = 2.65f;   // m
constexpr double kStuckSeconds = 2.5;
constexpr double kBackUpSeconds = 1.2;
// Steering pulses act on the tyres less than a steady angle would: the bot over-asks.
constexpr float kSteerGain = 3.0f;

// Drops the height, so distances and angles are measured on the ground plane and slopes don't
// affect the steering.
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

// Point on the Catmull-Rom curve between p1 and p2: t = 0 gives p1 and t = 1 gives p2, while p0
// and p3 only shape the tangents. The line therefore passes through each waypoint itself.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    const float t2 = t * t, t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

}  // namespace

// The outcome goes in unescaped, which suits the fixed words set in watch(); a new outcome must
// contain no quotes or backslashes. Text beyond 255 characters would be cut off by snprintf.
std::string CarAutoplaySummary::toJson() const {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{\"scene\": \"%s\", \"level\": %d, \"outcome\": \"%s\", \"frames\": %ld, "
                  "\"seconds\": %.3f, \"fuel\": %.3f, \"topSpeed\": %.2f}",
                  game::scene_names::kDriving, level, outcome.c_str(), frames, seconds, fuel,
                  topSpeed);
    return buf;
}

struct CarAutoplay::State {
    int level = 0;
    CarAutoplaySettings settings;
    CarAutoplaySummary summary;
    bool ready = false;
    // The engine's scene load count at init; a different count later means that the scene was
    // loaded again.
    std::uint64_t loads = 0;
    ew::Ref<game::GamePlay> gamePlay;
    ew::Ref<game::CarController> car;
    std::vector<Vec3> line;
    // Index into `line` of the point nearest the car; the search in drive() starts from it each
    // frame.
    std::size_t progress = 0;
    double startTime = 0;
    // Game time when the outcome was first seen, negative while there is none.
    double outcomeAt = -1;
    std::unique_ptr<ControlFeeder> feeder;
    int throttle = 0;  // held: 1 the go pedal, -1 the reverse pedal, 0 none
    int steer = 0;     // held: -1 left, 1 right, 0 none
    // Steering asked for but not yet pressed, or pressed in advance when of the opposite sign;
    // after each normal steering step it lies within -0.5 to 0.5.
    float steerCarry = 0;
    double slowSince = -1;
    double backUpUntil = -1;

    bool init(ew::Engine& e);
    void watch(ew::Engine& e, double now);
    void drive(double now);
    float targetSpeed(float speed) const;
};

// Returns false, with nothing changed, until the game has started and has its car; beforeFrame()
// then tries again on the next frame.
bool CarAutoplay::State::init(ew::Engine& e) {
    game::GamePlay* g = e.findFirst<game::GamePlay>();
    if (g == nullptr || !g->started() || !g->Controller)
        return false;
    gamePlay = g;
    car = g->Controller;
    loads = e.scenes().loadCount();
    feeder = std::make_unique<ControlFeeder>(e);
    startTime = e.time().gameTime;
    // The active layout's waypoints, in order, smoothed into a line every 2 m.
    std::vector<ew::Object*> points;
    if (ew::Object* layouts = g->LevelManager.get()) {
        for (std::size_t i = 0; i < layouts->childCount(); ++i) {
            ew::Object& layout = layouts->child(i);
            if (!layout.activeInHierarchy())
                continue;
            if (ew::Object* way = layout.findChild("Waypoints")) {
                for (std::size_t k = 0; k < way->childCount(); ++k) {
                    if (way->child(k).getComponent<game::Waypoint>() != nullptr)
                        points.push_back(&way->child(k));
                }
            }
        }
    }
    // The car's own position is the first control point, so the line begins under the car and not
    // at the first waypoint.
    std::vector<Vec3> ctrl{flat(car->transform().position())};
    for (ew::Object* p : points)
        ctrl.push_back(flat(p->transform().position()));
    line.clear();
    const std::size_t n = ctrl.size();
    // Clamps the index, so the end points stand in for the neighbours that the first and last
    // segments lack.
    auto at = [&](std::ptrdiff_t i) {
        return ctrl[static_cast<std::size_t>(
            std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const auto k = static_cast<std::ptrdiff_t>(i);
        // Rounds down, so the points lie at least about 2 m apart: 9 m gives 4 steps of 2.25 m.
        // Waypoints closer than that still get one step, which avoids a division by zero.
        const int steps = std::max(1, static_cast<int>((at(k + 1) - at(k)).length() / kSpacing));
        for (int s = 0; s < steps; ++s) {
            line.push_back(catmullRom(at(k - 1), at(k), at(k + 1), at(k + 2),
                                      static_cast<float>(s) / static_cast<float>(steps)));
        }
    }
    // Each segment adds its start but not its end, so the very last point is added here.
    line.push_back(ctrl.back());
    // Past the last waypoint, straight on through the goal.
    const Vec3 dir = (line.back() - line[line.size() - 2]).normalized();
    // 40 m more in the direction of the last step, so there is still a point to aim at, at most 9
    // points ahead, when the car reaches the last waypoint.
    for (int i = 1; i <= 20; ++i)
        line.push_back(ctrl.back() + dir * (kSpacing * static_cast<float>(i)));
    return true;
}

// Keeps the summary up to date and records the first outcome; once one is set, later calls change
// nothing. The reload test comes first because the screens read below belong to the scene that was
// running at init.
void CarAutoplay::State::watch(ew::Engine& e, double now) {
    if (outcomeAt >= 0)
        return;
    game::GamePlay* g = gamePlay.get();
    if (e.scenes().loadCount() != loads || g == nullptr) {
        // The scene started again: the tank ran dry.
        summary.outcome = "out of fuel";
        summary.fuel = 0;
        outcomeAt = now;
        return;
    }
    if (ew::ui::Image* gauge = g->FuelImage.get())
        summary.fuel = gauge->fillAmount();
    if (game::CarController* c = car.get())
        summary.topSpeed = std::max(summary.topSpeed, c->speed);
    // Tested before the fade, so a frame that shows both counts as complete.
    if (ew::Object* screen = g->LevelCompleteScreen.get();
        screen != nullptr && screen->activeSelf()) {
        summary.outcome = "complete";
        outcomeAt = now;
    } else if (ew::Object* fade = g->fade.get(); fade != nullptr && fade->activeSelf()) {
        summary.outcome = "crashed";
        outcomeAt = now;
    }
}

// The fastest speed from which the car can still take the sharpest bend within its braking
// distance ahead.
float CarAutoplay::State::targetSpeed(float speed) const {
    // How far to look: at 20 m/s this is 40 + 12 = 52 m, or 29 points.
    const float reach = speed * speed / (2 * 5.0f) + 12;
    const auto ahead = static_cast<std::size_t>(reach / kSpacing) + 3;
    float target = kMaxSpeed;
    // Starting two points on and stopping three before the end keeps line[i - 2] and line[i + 2]
    // inside the line.
    for (std::size_t i = progress + 2; i + 3 < line.size() && i < progress + ahead; ++i) {
        const Vec3 a = (line[i] - line[i - 2]).normalized();
        const Vec3 b = (line[i + 2] - line[i]).normalized();
        // Rounding can push the dot product just past 1, where acos gives NaN, hence the clamp.
        const float turn = std::acos(std::clamp(ew::dot(a, b), -1.0f, 1.0f));
        const float curvature = turn / (2 * kSpacing);
        if (curvature > 1e-4f) {
            const float along = static_cast<float>(i - progress) * kSpacing;
            // From v * v * curvature = grip. A turn of 0.2 rad over 4 m is a curvature of 0.05, so
            // v is about 9.5 m/s; with that bend 28 m away, the speed allowed now is sqrt(90 + 8 *
            // 20), about 15.8 m/s.
            const float v = std::sqrt(kLateralGrip / curvature);
            // Allowed now: what still brakes down to v over the way left to the bend.
            target = std::min(target, std::sqrt(v * v + 2 * 4.0f * std::max(0.0f, along - 8)));
        }
    }
    // The floor keeps the car moving through the tightest bends.
    return std::max(target, 6.0f);
}

void CarAutoplay::State::drive(double now) {
    game::CarController* c = car.get();
    if (c == nullptr || line.size() < 2)
        return;
    const Vec3 pos = flat(c->transform().position());
    const Vec3 fwd = flat(c->transform().forward()).normalized();
    // Progress: the nearest line point a little behind to well ahead of the last.
    std::size_t best = progress;
    float bestD = 1e30f;
    // The index is unsigned, so subtracting 5 near the start would wrap round. The limited window
    // also keeps the bot from jumping to a distant stretch of the line that passes close by.
    const std::size_t from = progress > 5 ? progress - 5 : 0;
    for (std::size_t i = from; i < std::min(line.size(), progress + 40); ++i) {
        const float d = (line[i] - pos).lengthSquared();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    progress = best;
    const float speed = c->speed;
    // Aims further ahead the faster the car goes: 3 points at a standstill, 7 at 20 m/s. A near
    // aim at speed would make the car weave.
    const float lookahead = std::clamp(speed * 0.6f, 5.0f, 16.0f);
    const std::size_t aim =
        std::min(line.size() - 1, progress + static_cast<std::size_t>(lookahead / kSpacing) + 1);
    const Vec3 to = line[aim] - pos;
    const Vec3 right = ew::cross(Vec3::up(), fwd);
    const float alpha = std::atan2(ew::dot(to, right), ew::dot(to, fwd));
    const float dist = std::max(1.0f, to.length());
    // Pure pursuit: the wheel angle, in degrees and positive to the right, whose arc leads through
    // the aim point. With alpha 0.1 rad and 12 m to go it is about 2.5 degrees.
    float wanted = std::atan(2 * kWheelbase * std::sin(alpha) / dist) * ew::mathf::kRad2Deg;

    // Stuck against something: back up a little, then go on.
    if (speed < 0.8f && throttle == 1) {
        if (slowSince < 0)
            slowSince = now;
        if (now - slowSince > kStuckSeconds) {
            backUpUntil = now + kBackUpSeconds;
            slowSince = -1;
        }
    } else {
        slowSince = -1;
    }
    if (now < backUpUntil) {
        throttle = -1;
        // Opposite lock, because a car rolling backwards swings its nose the other way; it ends up
        // pointing nearer to the line.
        steer = wanted > 0 ? -1 : 1;
        return;
    }

    const float maxSteer =
        std::max(1.0f, c->maxSteeringAngle / (speed / 100.0f * c->speedSensitiveSteering + 1));
    const float duty = std::clamp(wanted * kSteerGain / maxSteer, -1.0f, 1.0f);
    // Steering buttons are all or nothing: press them for the fraction of frames the bend
    // needs.
    steerCarry += duty;
    int s = 0;
    // A duty of 0.4 builds up as 0.4, 0.8 (press, leaves -0.2), 0.2, 0.6 (press, leaves -0.4), 0:
    // two presses in five frames.
    if (steerCarry > 0.5f) {
        s = 1;
        steerCarry -= 1;
    } else if (steerCarry < -0.5f) {
        s = -1;
        steerCarry += 1;
    }
    steer = s;

    const float target = targetSpeed(speed);
    if (ew::Log::minLevel() <= ew::LogLevel::Debug && static_cast<int>(now * 60) % 60 == 0) {
        char buf[160];
        std::snprintf(
            buf, sizeof buf,
            "car bot: t %.0f at (%.0f, %.0f) point %zu/%zu speed %.1f target %.1f gear %d", now,
            pos.x, pos.z, progress, line.size(), speed, target, c->transmission.gear);
        ew::Log::debug(buf);
    }
    // Between 0.5 below and 2.5 above the target the car coasts, so the pedals don't flutter. The
    // velocity test lets go of the brake pedal at low speed, where it would start to reverse the
    // car.
    if (speed < target - 0.5f)
        throttle = 1;
    else if (speed > target + 2.5f && c->velocity > 3)
        throttle = -1;
    else
        throttle = 0;
}

CarAutoplay::CarAutoplay(int level, CarAutoplaySettings settings) : s_(std::make_unique<State>()) {
    s_->level = level;
    s_->settings = settings;
    s_->summary.level = level;
}

CarAutoplay::~CarAutoplay() = default;

// Frames and seconds count from the frame in which init() succeeds, so loading time is left out.
// Running into the time limit leaves the outcome at "none".
void CarAutoplay::beforeFrame(ew::Engine& engine) {
    State& s = *s_;
    if (finished_)
        return;
    if (!s.ready) {
        s.ready = s.init(engine);
        if (!s.ready)
            return;
    }
    ++s.summary.frames;
    const double now = engine.time().gameTime;
    s.summary.seconds = now - s.startTime;
    s.watch(engine, now);
    if (s.outcomeAt >= 0) {
        // After a reload there is no end screen to wait for, so the bot finishes at once; the
        // other outcomes stay up for settleSeconds first.
        if (s.summary.outcome == "out of fuel" || now - s.outcomeAt >= s.settings.settleSeconds)
            finished_ = true;
        s.throttle = 0;
        s.steer = 0;
        s.feeder->feed(DrivingControl{s.throttle, s.steer});
        return;
    }
    if (s.summary.seconds >= s.settings.timeLimit) {
        finished_ = true;
        return;
    }
    if (!s.settings.act)
        return;
    s.drive(now);
    s.feeder->feed(DrivingControl{s.throttle, s.steer});
}

CarAutoplaySummary CarAutoplay::summary() const {
    return s_->summary;
}

CarAutoplaySummary driveLevel(ew::Engine& engine, int level, const CarAutoplaySettings& settings,
                              float dt) {
    // Set before the load, so the scene finds the chosen level when it starts up.
    game::GameConstantLocal::Level = level;
    engine.scenes().loadSceneNow(game::scene_names::kDriving);
    CarAutoplay bot(level, settings);
    runBot(engine, bot, dt);
    return bot.summary();
}

}  // namespace app
