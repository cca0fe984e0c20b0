#pragma once
#include "platform/audio/AudioClip.h"

namespace game {

// The game's sounds, synthesised in code: each clip is the same on every call and machine. Its
// length is known at once; its samples are made the first time they are mixed, so a run
// without sound (headless, tests, the bot) never spends the tens of milliseconds they take.
struct GameClips {
    ew::ClipPtr music,  // "LevelMusic": four bars in A minor that loop
        levelComplete,  // "LevelComplete": a rising major jingle
        levelFail,      // "LevelFail": a falling minor jingle
        dragonHurt,     // "DragonHurt": a short growl
        dragonDeath,    // "DragonDeath": a long falling roar
        cannon,         // "CannonShot": a boom with a crack
        building,       // "BuildingDestruction": rumble and falling debris
        ramp,           // "RampDestruction": metal clangs and scrape
        archerDeath,    // "ArcherDeath": a short falling cry
        coin,           // "CoinPickup": a bright two-note chime
        fireLoop,       // "FireBreathLoop": roaring flame, loops seamlessly
        dragonFire,     // "DragonFire": a burst of flame
        steps,          // "DragonSteps": one heavy footstep
        arrow,          // "ArrowWhoosh": an arrow flying past
        explosion;      // "Explosion": a blast with a long tail

    static GameClips make();        // synthesises every clip afresh
    static const GameClips& get();  // made once per run, on first use
};

}  // namespace game
