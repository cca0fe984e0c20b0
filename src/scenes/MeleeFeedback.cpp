/*
 * Turns melee hits into visible feedback: a swing trail, a flash, a rising damage number and a
 * short shove of the enemy's model. A swing begins when update() sees the hit box's collider
 * become enabled; what a hit shows begins separately, when receive() gets a damage message.
 * receive() places the flash, hands the number to DamageNumbers and records a knock, which
 * update() then plays out frame by frame. Numbers and knocks live in fixed sets of slots that are
 * reused, so a new one can push out one still running. The build functions at the ends of the two
 * halves create the objects and wire them together.
 */
#include "scenes/MeleeFeedback.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"
#include "platform/math/Ray.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UiTree.h"
#include "scenes/Effects.h"
#include "scenes/UiKit.h"

namespace game {

namespace {

constexpr float kFadeFrom = 0.6f;       // s into a number, when it starts to fade
constexpr float kModelRadius = 0.6f;    // m kept between a knocked model and a wall
// The way out takes the first fifth of the knock and the way back the other four, so it reads as a
// sharp hit and a slow recovery.
constexpr float kKnockOut = 0.2f;       // part of the knock spent going out
constexpr float kFlashTowardUs = 0.5f;  // m from the enemy toward the dragon
// Multiplied by the slot index modulo 3, less 1: slots 0, 1 and 2 sit at -34, 0 and +34.
constexpr float kSideStep = 34;         // reference px between numbers that follow each other

ew::Vec3 flat(ew::Vec3 v) {
    return {v.x, 0, v.z};
}

// Where a number rises from: the top of the enemy's drawn model (its dive mark, the first
// child of every enemy), or 2 m above its origin.
ew::Vec3 topOf(const ew::Object& target) {
    if (const ew::Object* mark = target.findChild("DiveMark"))
        return mark->transform().position();
    return target.transform().position() + ew::Vec3{0, 2, 0};
}

void setShown(const DamageNumbers::Label& label, bool on) {
    for (const ew::Ref<ew::ui::Text>* t : {&label.shadow, &label.text}) {
        if (ew::ui::Text* text = t->get())
            text->object().setActive(on);
    }
}

}  // namespace

// ---- the numbers ----

void DamageNumbers::show(ew::Vec3 at, int damage) {
    // Slots and labels are parallel arrays used as a ring. When all slots are busy, the oldest
    // number is overwritten and its label reused.
    Slot& slot = slots_[static_cast<std::size_t>(next_)];
    const Label& label = labels[static_cast<std::size_t>(next_)];
    next_ = (next_ + 1) % kSlots;
    // Keeps the world point of the hit, not the enemy, so the number rises from there even if the
    // enemy moves or is gone.
    slot = {at, time().gameTime, true};
    const std::string text = std::to_string(damage);
    for (const ew::Ref<ew::ui::Text>* t : {&label.shadow, &label.text}) {
        if (ew::ui::Text* lbl = t->get())
            lbl->text = text;
    }
    ++shown_;
    lateUpdate();  // placed before it is first drawn
}

const ew::ui::Text* DamageNumbers::latest() const {
    if (shown_ == 0)
        return nullptr;
    // The slot before next_; adding kSlots first keeps the index from going negative when next_ is
    // 0.
    return labels[static_cast<std::size_t>((next_ + kSlots - 1) % kSlots)].text.get();
}

// Ages come from the stored start time and are not added up per call, so the extra call from
// show() moves no other number ahead.
void DamageNumbers::lateUpdate() {
    const ew::Camera* cam = ew::Camera::main();
    const ew::ui::Canvas* c = canvas.get();
    const double now = time().gameTime;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        Slot& slot = slots_[i];
        if (!slot.on)
            continue;
        const auto age = static_cast<float>(now - slot.since);
        // Stays zero when the number has run out or there is no camera or canvas, so the depth
        // test below hides the label in those cases too.
        ew::Vec3 s{};
        if (age < kShowSeconds && cam != nullptr && c != nullptr) {
            s = cam->worldToScreenPoint(slot.at + ew::Vec3{0, kRise * age / kShowSeconds, 0});
        }
        if (s.z <= 0.1f) {  // run out, or behind the camera
            // A number that is only behind the camera keeps its slot, and shows again if the
            // camera turns back in time; one that has run out frees it.
            slot.on = age < kShowSeconds;
            setShown(labels[i], false);
            continue;
        }
        const ew::Vec2 screen = c->screenSize();
        // Hits come about every 0.2 s: each number a little to the side of the one before.
        const float side = kSideStep * static_cast<float>(static_cast<int>(i % 3) - 1);
        // Measured from the middle of the screen, because the labels are anchored at its centre
        // (0.5, 0.5).
        const ew::Vec2 at = c->screenToReference({s.x - screen.x * 0.5f, s.y - screen.y * 0.5f}) +
                            ew::Vec2{side, 0};
        const float alpha =
            age < kFadeFrom
                ? 1.0f
                : ew::mathf::clamp01(1 - (age - kFadeFrom) / (kShowSeconds - kFadeFrom));
        ew::Vec2 offset{};
        // The order of the pair matters: offset is still zero for the shadow and is set to (-2,
        // -3) for the number after it.
        for (const ew::Ref<ew::ui::Text>* t : {&labels[i].shadow, &labels[i].text}) {
            ew::ui::Text* text = t->get();
            if (text == nullptr)
                continue;
            if (auto* rect = text->object().getComponent<ew::ui::UIRect>())
                rect->anchoredPosition = at + offset;
            text->color.a = alpha;
            text->object().setActive(true);
            offset = {-2, -3};  // the shadow is drawn first, down and right of the number
        }
    }
}

DamageNumbers& buildDamageNumbers(ew::Engine& engine) {
    // Under the level display, so its buttons and panels stay on top.
    ew::ui::Canvas& canvas = ew::ui::makeCanvas(engine, "DamageNumbers", -1);
    auto& numbers = canvas.object().addComponent<DamageNumbers>();
    numbers.canvas = canvas;
    for (int i = 0; i < DamageNumbers::kSlots; ++i) {
        auto& label = numbers.labels[static_cast<std::size_t>(i)];
        const std::string name = "Damage" + std::to_string(i);
        const auto place = ui_kit::at({0.5f, 0.5f}, {0, 0}, {160, 60});
        ew::ui::Text& shadow = ui_kit::label(canvas.object(), name + "Shadow", "", place, 40);
        shadow.color = {0.12f, 0.04f, 0.02f, 1};
        ew::ui::Text& text = ui_kit::label(canvas.object(), name, "", place, 40);
        text.color = {1, 0.86f, 0.25f, 1};
        label.shadow = shadow;
        label.text = text;
        // lateUpdate() skips slots that are off and would not hide an unused label, so each one
        // has to start hidden.
        setShown(label, false);
    }
    return numbers;
}

// ---- the swing, the flash and the knock ----

void MeleeFeedback::start() {
    if (swingPivot)
        swingPivot->transform().setLocalRotation(ew::Quat::euler(0, swingFrom, 0));
}

const ew::Object* MeleeFeedback::knocking() const {
    for (const Knock& k : knocks_) {
        if (k.model)
            return k.model.get();
    }
    return nullptr;
}

void MeleeFeedback::update() {
    const ew::Collider* b = box.get();
    const bool on = b != nullptr && b->enabled();
    // Only the change from off to on counts, so a box that stays enabled for many frames is one
    // swing. Enabling it again during a swing starts the arc over.
    if (on && !wasOn_) {
        ++swings_;
        swingAge_ = 0;
        if (ew::ParticleSystem* ps = trail.get())
            ps->play();
    }
    wasOn_ = on;
    const float dt = time().deltaTime();
    // A negative age means no swing is running; the pivot then rests where the last one ended.
    if (swingAge_ >= 0) {
        const float u = ew::mathf::clamp01(swingAge_ / kSwingSeconds);
        // Halfway through the time (u = 0.5) the arc is already three quarters done: 1 - 0.5 * 0.5
        // = 0.75.
        const float eased = 1 - (1 - u) * (1 - u);  // fast out of the wind-up
        if (swingPivot) {
            swingPivot->transform().setLocalRotation(
                ew::Quat::euler(0, swingFrom + (swingTo - swingFrom) * eased, 0));
        }
        if (u >= 1) {
            swingAge_ = -1;
            if (ew::ParticleSystem* ps = trail.get())
                ps->stop();
        } else {
            // Advanced after the pose is set, so the first frame of a swing is drawn exactly at
            // swingFrom.
            swingAge_ += dt;
        }
    }
    stepKnocks(dt);
}

void MeleeFeedback::receive(const msg::DealtDamage& m) {
    ew::Object* target = m.target.get();
    if (target == nullptr || m.damage <= 0)
        return;  // nothing lost: a loose part, or an enemy already down
    ++hits_;
    const ew::Vec3 from = swingPivot ? swingPivot->transform().position() : transform().position();
    const ew::Vec3 base = target->transform().position();
    const ew::Vec3 top = topOf(*target);
    ew::Vec3 toUs = flat(from - base);
    const float len = toUs.length();
    // Directly above or below the enemy there is no flat direction; the zero vector leaves the
    // flash on the enemy's axis instead of dividing by almost nothing.
    toUs = len > 1e-3f ? toUs * (1.0f / len) : ew::Vec3{};
    if (flash != nullptr) {
        // A little over half way up the model: with the 2 m fallback height that is 1.1 m above
        // the origin, then moved toward the dragon.
        const ew::Vec3 at = base + (top - base) * 0.55f + toUs * kFlashTowardUs;
        engine().instantiate(*flash, at, ew::Quat::identity());
    }
    if (numbers)
        numbers->show(top + ew::Vec3{0, 0.3f, 0}, m.damage);
    knock(*target);
}

// Moves only the "Model" child, never the enemy object itself, so its position in the game is
// unaffected by the shove.
void MeleeFeedback::knock(ew::Object& target) {
    ew::Object* model = target.findChild("Model");
    // A model with colliders below it (loose parts) would move them: machines and buildings
    // stand firm.
    if (model == nullptr || model->getComponentInChildren<ew::Collider>(true) != nullptr)
        return;
    const ew::Vec3 from = swingPivot ? swingPivot->transform().position() : transform().position();
    ew::Vec3 away = flat(target.transform().position() - from);
    const float len = away.length();
    if (len < 1e-3f)
        return;
    away = away * (1.0f / len);
    float reach = knockBack;
    if (ew::PhysicsWorld* world = ew::PhysicsWorld::of(engine())) {
        const ew::Ray ray{target.transform().position() + ew::Vec3{0, 1, 0}, away};
        // The ray is longer than the knock by the model's radius, so a wall that would touch the
        // model's edge is found. A wall 1 m away leaves at most 0.4 m of travel, one nearer than
        // 0.6 m leaves none.
        if (auto hit = world->raycast(ray, knockBack + kModelRadius,
                                      ew::layers::kDefaultRaycastMask, false, &target)) {
            reach = std::clamp(hit->distance - kModelRadius, 0.0f, knockBack);
        }
    }
    Knock* slot = nullptr;
    for (Knock& k : knocks_) {
        if (k.model.get() == model) {
            slot = &k;  // knocked again while on its way: from its home as before
            break;
        }
    }
    // A model not yet moving takes a free slot if there is one, otherwise the slot whose knock has
    // run longest.
    if (slot == nullptr) {
        slot =
            &*std::min_element(knocks_.begin(), knocks_.end(), [](const Knock& a, const Knock& b) {
                return static_cast<bool>(a.model) < static_cast<bool>(b.model) ||
                       (static_cast<bool>(a.model) == static_cast<bool>(b.model) && a.age > b.age);
            });
        // The model losing its slot gets no further steps, so it must be put back now or it would
        // stay displaced.
        if (ew::Object* old = slot->model.get()) {
            old->transform().setLocalPosition(slot->home);
            old->transform().setLocalRotation(slot->homeTurn);
        }
        slot->model = model;
        // Home is read only when a slot is newly taken. Reading it during a knock would store the
        // displaced pose, and repeated hits would make the model drift away.
        slot->home = model->transform().localPosition();
        slot->homeTurn = model->transform().localRotation();
    }
    // Stored in the enemy's own space, as the model's local position is what gets moved; the shove
    // then turns along with the enemy.
    slot->offset = target.transform().inverseTransformDirection(away * reach);
    // Leaning back, about the horizontal axis across the push; less where there is less room.
    slot->tiltAxis = target.transform().inverseTransformDirection(ew::cross(ew::Vec3::up(), away));
    // Half the room gives half the lean. The test avoids dividing by zero when knockBack is 0.
    slot->tilt = knockBack > 0 ? knockTilt * reach / knockBack : 0;
    slot->age = 0;
}

void MeleeFeedback::stepKnocks(float dt) {
    for (Knock& k : knocks_) {
        ew::Object* model = k.model.get();
        if (model == nullptr) {
            k.model = nullptr;
            continue;
        }
        k.age += dt;
        const float u = k.age / kKnockSeconds;
        if (u >= 1) {
            // Sets the stored pose itself rather than a computed one, so no rounding error is left
            // behind after a knock.
            model->transform().setLocalPosition(k.home);
            model->transform().setLocalRotation(k.homeTurn);
            k.model = nullptr;
            continue;
        }
        // Share of the full offset and lean, from 0 to 1. Both branches give 1 at u = 0.2, so
        // there is no jump; on the way out u = 0.1 gives 0.75, on the way back u = 0.6 gives 0.5.
        float out = 0;
        if (u < kKnockOut) {
            const float a = u / kKnockOut;
            out = 1 - (1 - a) * (1 - a);
        } else {
            const float a = (u - kKnockOut) / (1 - kKnockOut);
            out = 1 - a * a * (3 - 2 * a);
        }
        model->transform().setLocalPosition(k.home + k.offset * out);
        // The lean is multiplied on the left, so it acts after the home rotation, about an axis in
        // the parent's space and not the model's own.
        model->transform().setLocalRotation(ew::Quat::angleAxis(k.tilt * out, k.tiltAxis) *
                                            k.homeTurn);
    }
}

MeleeFeedback& addMeleeFeedback(ew::Object& dragon, ew::Collider& box, DamageNumbers* numbers,
                                float reach, float height, float from, float to) {
    ew::Engine& e = dragon.engine();
    ew::Object& pivot = e.createObject(box.object().name() + "Swing", &dragon);
    ew::Object& tip = e.createObject("Trail", &pivot);
    // Set off from the pivot by the reach, so turning the pivot about the vertical sweeps the
    // emitter along an arc of that radius.
    tip.transform().setLocalPosition({0, height, reach});
    auto& ps = tip.addComponent<ew::ParticleSystem>();
    // update() starts the trail with each swing and stops it at the end.
    ps.playOnAwake = false;
    ps.looping = false;
    ps.duration = MeleeFeedback::kSwingSeconds;
    // Big, short-lived puffs close enough to run together into one arc at 60 frames a second.
    ps.emissionRate = 600;
    // Enough for the rate: 600 a second living at most 0.3 s is about 180 alive at once.
    ps.maxParticles = 200;
    ps.startLifetime = {0.2f, 0.3f};
    ps.startSpeed = {0, 0.4f};
    ps.startSize = {0.9f, 1.3f};
    ps.endSizeScale = 0.3f;
    ps.startColor = {{1, 1, 1, 0.95f}, {1, 0.88f, 0.65f, 0.85f}};
    ps.shape = ew::EmitterShape::Sphere;
    ps.shapeRadius = 0.3f;
    // Puffs stay where they were emitted while the tip moves on, which is what draws the arc; in
    // local space they would turn with the pivot.
    ps.simulationSpace = ew::SimulationSpace::World;
    ps.blend = ew::BlendMode::Alpha;

    auto& fb = box.object().addComponent<MeleeFeedback>();
    fb.box = box;
    fb.swingPivot = pivot;
    fb.trail = ps;
    // May be null: receive() then skips the number and still shows the flash and the knock.
    fb.numbers = numbers;
    fb.flash = &effects::hitFlash();
    fb.swingFrom = from;
    fb.swingTo = to;
    return fb;
}

}  // namespace game
