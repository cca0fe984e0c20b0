/*
 * Moves the two volumes between the saved settings and the mixer, clamping on reading as well as
 * on writing, so a stored 1.4 plays as 1.
 */
#include "scenes/AudioSettings.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/store/SettingsStore.h"

namespace game::audio_settings {

namespace {
float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

void apply(ew::AudioMixer& mixer) {
    const ew::SettingsStore& store = ew::settings();
    mixer.setMusicVolume(clamp01(store.getFloat(kMusicKey, 1.0f)));
    mixer.setEffectsVolume(clamp01(store.getFloat(kEffectsKey, 1.0f)));
}

void save(ew::AudioMixer& mixer, float music, float effects) {
    ew::SettingsStore& store = ew::settings();
    ew::SettingsStore::Batch batch(store);
    store.setFloat(kMusicKey, clamp01(music));
    store.setFloat(kEffectsKey, clamp01(effects));
    // Reads the volumes back from the store, so both writes must come first.
    apply(mixer);
}

}  // namespace game::audio_settings
