#include "scenes/GameClips.h"

#include "platform/audio/ClipSynth.h"

namespace game {

const GameClips& GameClips::get() {
    using ew::ClipSynth;
    static const GameClips clips{
        ClipSynth::levelMusic(),          ClipSynth::levelComplete(),   ClipSynth::levelFail(),
        ClipSynth::dragonHurt(),          ClipSynth::dragonDeath(),     ClipSynth::cannonShot(),
        ClipSynth::buildingDestruction(), ClipSynth::rampDestruction(), ClipSynth::archerDeath(),
        ClipSynth::coinPickup(),          ClipSynth::fireBreathLoop(),  ClipSynth::dragonFire(),
        ClipSynth::dragonSteps(),         ClipSynth::arrowWhoosh(),     ClipSynth::explosion()};
    return clips;
}

}  // namespace game
