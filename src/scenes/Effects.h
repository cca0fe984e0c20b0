#pragma once
// Particle effects of the level scene as prefabs. Copies remove themselves after their time.
#include "platform/core/Prefab.h"

namespace game::effects {

const ew::Prefab& explosion();      // a building or a machine blowing apart (stays in place)
const ew::Prefab& fireballBurst();  // where a fireball bursts
const ew::Prefab& muzzleFlash();
const ew::Prefab& shellBlast();  // an ammo shell or a mine going off
const ew::Prefab& gemPickup();   // sparkle when the goal gem is taken
const ew::Prefab& smokePuff();
const ew::Prefab& hitFlash();  // a short bright flash where a bite or a tail whip lands

// The flame of a breathing dragon: a looping cone along +Z, off until switched on.
void addFlame(ew::Object& object, float length);
// Bursting, looping flames and smoke that an enemy shows once it is destroyed.
void addWreckFire(ew::Object& object);

}  // namespace game::effects
