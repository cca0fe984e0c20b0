#pragma once
#include "platform/audio/AudioClip.h"

namespace game {

// The car's sounds, synthesised once per run on first use: an engine loop at idle (the engine
// raises its pitch) and a turbocharger whistle, both looping seamlessly.
struct CarClips {
    ew::ClipPtr engine, turbo;
    static const CarClips& get();
};

}  // namespace game
