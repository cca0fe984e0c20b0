#pragma once
// Procedural motion of model parts: the dragon's wing beat, tail and legs, an archer's bow
// arm, rolling wheels, guns that swing to where they last aimed, spinning and bobbing pickups
// and blinking mine lights.
//
// The builders register channels once (each remembers its part's pose at that moment as the
// rest pose); game code only flips the setters below. Every frame walks the fixed channel
// list in game time: no allocation, no lookups, and the same frame times give the same poses.
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/render/Material.h"

namespace ew {
class Animator;
class MeshRenderer;
}  // namespace ew

namespace game::models {

class ModelAnimator : public ew::Component {
  public:
    // ---- wing beat ----
    float glideBeatRate = 0.8f;  // beats per second while gliding, 0.1..3
    float glideAmplitude = 16;   // degrees either side of the rest pose, 0..45
    float flapBeatRate = 2.6f;   // beats per second while flapping, 0.5..6
    float flapAmplitude = 42;    // degrees, 0..70
    float blendRate = 4;         // per second: how fast flap, fold, walk and aim poses change
    // ---- walking ----
    float strideLength = 0.7f;  // m covered per leg cycle at scale 1, 0.1..3
    float legSwing = 28;        // degrees of a leg's swing while walking, 0..60
    float legTuck = 55;         // degrees the legs swing back in flight, 0..90
    // ---- pickups and lights ----
    float spinSpeed = 120;          // degrees per second
    float bobHeight = 0.12f;        // m
    float bobRate = 0.7f;           // bobs per second
    float blinkRate = 1.4f;         // blinks per second
    float blinkOnFraction = 0.35f;  // share of each blink with the light on, 0..1
    // ---- guns ----
    float gunTurnRate = 6;  // per second: share of the remaining aim taken each second

    // ---- what game code sets ----
    // A fast, deep beat (taking off, climbing out of a dive) instead of the slow glide.
    void setFlapping(bool flapping) { flapping_ = flapping; }
    // Wings folded along the back, legs down: the dragon on the ground.
    void setFolded(bool folded) { folded_ = folded; }
    // Walking speed in m/s (0 stands still); the legs step to it and the tail sways more.
    void setWalking(float speed) { walkSpeed_ = speed < 0 ? -speed : speed; }
    // 0 closed .. 1 wide open (fire breath, bite).
    void setMouthOpen(float open) { mouthTarget_ = open < 0 ? 0 : (open > 1 ? 1 : open); }
    // Bow raised (alert) or lowered.
    void setAiming(bool aiming) { aiming_ = aiming; }
    // Reads "Alert" (bow) and "locomotion" (walking, times walkSpeedAtFullStick) from an
    // animation controller every frame, when the controller has them. Null stops following.
    void follow(const ew::Animator* animator);
    float walkSpeedAtFullStick = 3;  // m/s

    bool flapping() const { return flapping_; }
    bool folded() const { return folded_; }
    bool aiming() const { return aiming_; }
    float walkingSpeed() const { return walkSpeed_; }
    float foldAmount() const { return fold_; }    // 0 spread .. 1 folded
    float flapAmount() const { return flap_; }    // 0 gliding .. 1 flapping
    float aimAmount() const { return aim_; }      // 0 lowered .. 1 raised
    float mouthAmount() const { return mouth_; }  // 0 closed .. 1 open
    float wingAngle() const;                      // current beat, degrees up from rest
    bool blinkLit() const;

    // ---- what builders register ----
    // side +1 for the right wing (extending along +X), -1 for the left.
    void addWing(ew::Object& pivot, float side);
    void addTail(ew::Object& segment, int indexFromRoot);
    // phase in radians into the step cycle; diagonal legs share a phase.
    void addLeg(ew::Object& hip, float phase);
    void addNeck(ew::Object& neck);
    void addJaw(ew::Object& jaw);
    void addBowArm(ew::Object& arm);
    // rateScale multiplies spinSpeed.
    void addSpin(ew::Object& part, float rateScale = 1);
    void addBob(ew::Object& part);
    // Scale breathing by amount (0.1 = 10 %) at rate per second.
    void addPulse(ew::Object& part, float amount, float rate);
    // Swaps the renderer between two shared materials; nothing else should set its material.
    void addBlink(ew::MeshRenderer& light, ew::MaterialPtr on, ew::MaterialPtr off);
    // Rolls about the wheel's own X axis with the distance this object moves forward.
    void addWheel(ew::Object& wheel, float radius);
    // The gun turns a little each frame toward where game code last pointed muzzle (a child of
    // gun), handing the turn over so the muzzle's world rotation stays what the code set.
    void addGunFollow(ew::Object& gun, ew::Object& muzzle);

    // Jumps every pose straight to what the setters ask for (a model built folded starts
    // folded instead of folding on screen) and poses the parts now.
    void settle();

    std::size_t channelCount() const { return channels_.size(); }

    void start() override;
    void update() override;

  private:
    enum class Motion : std::uint8_t {
        Wing,
        Tail,
        Leg,
        Neck,
        Jaw,
        BowArm,
        Spin,
        Bob,
        Pulse,
        Blink,
        Wheel,
        GunFollow,
    };
    struct Channel {
        Motion motion = Motion::Spin;
        ew::Ref<ew::Object> target;
        ew::Ref<ew::Object> aux;  // GunFollow: the muzzle
        ew::Ref<ew::MeshRenderer> renderer;
        ew::MaterialPtr on, off;
        ew::Vec3 basePosition;
        ew::Quat baseRotation;
        ew::Vec3 baseScale{1, 1, 1};
        float a = 0;      // wing side, tail index, leg phase, spin scale, wheel radius, pulse
        float b = 0;      // pulse rate
        float angle = 0;  // wheel roll, degrees
    };
    Channel& add(Motion motion, ew::Object& target);
    void advance(float dt);
    void apply(Channel& c, float dt, float forwardMoved);

    std::vector<Channel> channels_;
    ew::Ref<const ew::Animator> followed_;
    bool followAlert_ = false;
    bool followLocomotion_ = false;

    bool flapping_ = false;
    bool folded_ = false;
    bool aiming_ = false;
    float walkSpeed_ = 0;
    float mouthTarget_ = 0;

    float flap_ = 0;
    float fold_ = 0;
    float walk_ = 0;
    float aim_ = 0;
    float mouth_ = 0;
    float beatPhase_ = 0;  // radians
    float stepPhase_ = 0;  // radians
    float clock_ = 0;      // s of game time since start
    float wingAngle_ = 0;
    bool lit_ = false;
    // Which motions have channels: the others' shared values are worked out only when asked.
    bool hasWings_ = false;
    bool hasBlinks_ = false;
    bool hasWheels_ = false;
    ew::Vec3 lastPosition_;
};

}  // namespace game::models
