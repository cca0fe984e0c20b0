#pragma once
#include "platform/audio/AudioClip.h"

namespace game {

// The game's sounds, synthesised once per run on first use.
struct GameClips {
    ew::ClipPtr music, levelComplete, levelFail, dragonHurt, dragonDeath, cannon, building, ramp,
        archerDeath, coin, fireLoop, dragonFire, steps, arrow, explosion;
    static const GameClips& get();
};

}  // namespace game
