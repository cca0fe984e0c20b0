#pragma once
// The player's music and effects volumes, kept in the saved settings under keys of our own.
namespace ew {
class AudioMixer;
}

namespace game::audio_settings {

inline constexpr const char* kMusicKey = "musicVolume";
inline constexpr const char* kEffectsKey = "effectsVolume";

// Sets the mixer from the saved volumes (full volume when never saved).
void apply(ew::AudioMixer& mixer);
// Saves and applies new volumes, each kept within 0..1.
void save(ew::AudioMixer& mixer, float music, float effects);

}  // namespace game::audio_settings
