#pragma once
// The game's sounds, synthesised at start-up so that nothing is downloaded or shipped. Each
// function builds its clip from scratch, the same samples on every call and every machine
// (seeded noise, no clocks); all of them together take a few milliseconds.
#include <vector>

#include "platform/audio/AudioClip.h"

namespace ew {

class ClipSynth {
  public:
    static ClipPtr levelMusic();           // "LevelMusic": four bars in A minor that loop
    static ClipPtr levelComplete();        // "LevelComplete": a rising major jingle
    static ClipPtr levelFail();            // "LevelFail": a falling minor jingle
    static ClipPtr dragonHurt();           // "DragonHurt": a short growl
    static ClipPtr dragonDeath();          // "DragonDeath": a long falling roar
    static ClipPtr cannonShot();           // "CannonShot": a boom with a crack
    static ClipPtr buildingDestruction();  // "BuildingDestruction": rumble and falling debris
    static ClipPtr rampDestruction();      // "RampDestruction": metal clangs and scrape
    static ClipPtr archerDeath();          // "ArcherDeath": a short falling cry
    static ClipPtr coinPickup();           // "CoinPickup": a bright two-note chime
    static ClipPtr fireBreathLoop();       // "FireBreathLoop": roaring flame, loops seamlessly
    static ClipPtr dragonFire();           // "DragonFire": a burst of flame
    static ClipPtr dragonSteps();          // "DragonSteps": one heavy footstep
    static ClipPtr arrowWhoosh();          // "ArrowWhoosh": an arrow flying past
    static ClipPtr explosion();            // "Explosion": a blast with a long tail

    // Every clip above, in that order.
    static std::vector<ClipPtr> all();
};

}  // namespace ew
