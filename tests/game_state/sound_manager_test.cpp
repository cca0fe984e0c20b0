/*
 * Checks that the sound manager can silence and restore its sources, swap the music, layer short
 * effects and cope with missing references. Music runs on the BG source, where a new track
 * replaces the old one, while effects share Misc and overlap. The tests compare the assigned clip
 * with the sounds actually playing, since the two differ once a clip has ended.
 */
#include <gtest/gtest.h>

#include "game_state/GameConstants.h"
#include "game_state/LevelFixture.h"

namespace game {
namespace {

using test::LevelScene;

TEST(SoundManager, MuteAndUnmuteEverySource) {
    GameConstants::reset();
    LevelScene s;
    s.build();
    // Muting deactivates the objects that hold the sources, so the active flag is what the test
    // reads.
    s.sounds->TurnOffSOunds();
    for (ew::AudioSource* source : s.sources)
        EXPECT_FALSE(source->object().activeSelf());
    s.sounds->TurnOnSOunds();
    for (ew::AudioSource* source : s.sources)
        EXPECT_TRUE(source->object().activeSelf());
}

TEST(SoundManager, MusicSwitches) {
    GameConstants::reset();
    LevelScene s;
    s.build();
    // Pairs a music method with the clip it should start. The level music comes twice, the second
    // time to show that it can replace the failure music.
    struct Row {
        void (SoundManager::*music)();
        const char* clip;
    } rows[] = {
        {&SoundManager::playBGMusic, "BackGroundMusic"},
        {&SoundManager::playLCMusic, "LevelComp"},
        {&SoundManager::playGOMusic, "LevelFail"},
        {&SoundManager::playBGMusic, "BackGroundMusic"},
    };
    for (const Row& row : rows) {
        (s.sounds->*row.music)();
        // Stops here on an empty clip, which the next line would otherwise dereference.
        ASSERT_TRUE(s.BG().clip);
        EXPECT_EQ(s.BG().clip->name(), row.clip);
        EXPECT_EQ(LevelScene::sounding(s.BG()), (std::vector<std::string>{row.clip}))
            << "replaces the music at once";
    }
    s.sounds->playLCMusic();
    s.t.runSeconds(3.5);  // the clip ends; the level music does not come back by itself
    EXPECT_EQ(s.BG().clip->name(), "LevelComp");
    EXPECT_TRUE(LevelScene::sounding(s.BG()).empty());
}

TEST(SoundManager, OneShotsPlayOverEachOther) {
    GameConstants::reset();
    LevelScene s;
    s.build();
    SoundManager::PlayOnce(s.sounds->Misc, s.sounds->CoinSound);
    SoundManager::PlayOnce(s.sounds->Misc, s.sounds->DragonHurt);
    SoundManager::PlayOnce(s.sounds->Misc, nullptr);                          // no clip: nothing
    SoundManager::PlayOnce(ew::Ref<ew::AudioSource>(), s.sounds->CoinSound);  // no source
    // Four calls but two entries: the calls without a clip or a source add nothing.
    EXPECT_EQ(LevelScene::sounding(s.Misc()),
              (std::vector<std::string>{"CoinSound", "DragonHurt"}));
}

// A bare engine without a level scene, so no source is assigned. Passing means that none of the
// calls needs one.
TEST(SoundManager, MissingSourcesAreSkipped) {
    ew::test::TestEngine t;
    auto& sounds = t.make("SoundManager").addComponent<SoundManager>();
    sounds.playBGMusic();
    sounds.TurnOffSOunds();
    sounds.TurnOnSOunds();
    EXPECT_EQ(SoundManager::instance(), &sounds);
}

}  // namespace
}  // namespace game
