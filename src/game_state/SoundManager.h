#pragma once
// Music and shared effect sources of a gameplay scene. Effects are played once on these sources
// by the components that cause them; the manager itself only switches the music and mutes or
// unmutes every source for the pause menu.
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/SceneInstance.h"

namespace ew {
class AudioSource;
}

namespace game {

class SoundManager : public ew::Component {
  public:
    static SoundManager* instance() { return ew::SceneInstance<SoundManager>::get(); }

    ew::Ref<ew::AudioSource> BG;
    ew::Ref<ew::AudioSource> Misc;
    ew::Ref<ew::AudioSource> MiscLoop;
    ew::Ref<ew::AudioSource> FireBreathSource;
    ew::Ref<ew::AudioSource> CannonSource;

    ew::ClipPtr BackGroundMusic;
    ew::ClipPtr LevelComp;
    ew::ClipPtr LevelFail;
    ew::ClipPtr DragonHurt;
    ew::ClipPtr cannonShooting;
    ew::ClipPtr DragonFire;
    ew::ClipPtr DragonWalking;
    ew::ClipPtr RampDestroy;
    ew::ClipPtr BuildingDestruction;
    ew::ClipPtr DragonDeath;
    ew::ClipPtr EnemyDeathSound;
    ew::ClipPtr CoinSound;

    void playBGMusic();
    void playLCMusic();
    void playGOMusic();
    void TurnOffSOunds();
    void TurnOnSOunds();

    // Plays a clip once on a source, over whatever plays there; nothing when either is missing.
    // pan places it from -1 (left) to 1 (right).
    static void PlayOnce(const ew::Ref<ew::AudioSource>& source, const ew::ClipPtr& clip,
                         float pan = 0);
    static void Stop(const ew::Ref<ew::AudioSource>& source);
    // Activates or deactivates the scene object of a source.
    static void SetActive(const ew::Ref<ew::AudioSource>& source, bool active);

  private:
    void playMusic(const ew::ClipPtr& clip);
    void setSourcesActive(bool active);
};

}  // namespace game
