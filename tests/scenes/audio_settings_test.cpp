/*
 * Saves a music and an effects volume, then applies them to the mixer, checking the stored numbers
 * and the mixer's volumes at each stage.
 */
#include <gtest/gtest.h>

#include "platform/audio/AudioMixer.h"
#include "scenes/AudioSettings.h"
#include "scenes/SceneRegistry.h"
#include "support/TestEngine.h"

namespace game {
namespace {

TEST(AudioSettings, SavedVolumesReachTheMixerAndStayInRange) {
    ew::test::TestEngine t;
    addGameSystems(t.engine(), false);
    auto* mixer = t->system<ew::AudioMixer>();
    ASSERT_NE(mixer, nullptr);
    EXPECT_FLOAT_EQ(mixer->musicVolume(), 1.0f) << "full volume before anything was saved";
    // The effects volume of 2.0 is limited on saving: the store itself holds 1.0.
    audio_settings::save(*mixer, 0.25f, 2.0f);
    EXPECT_FLOAT_EQ(t.settings().getFloat(audio_settings::kMusicKey), 0.25f);
    EXPECT_FLOAT_EQ(t.settings().getFloat(audio_settings::kEffectsKey), 1.0f);
    // Moves the music volume off 0.25, so the check below passes only if apply reads the store.
    mixer->setMusicVolume(1);
    audio_settings::apply(*mixer);
    EXPECT_FLOAT_EQ(mixer->musicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(mixer->effectsVolume(), 1.0f);
}

}  // namespace
}  // namespace game
