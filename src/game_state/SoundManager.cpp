/*
 * Wraps the shared audio sources so that an unset one turns a call into a no-op. The music methods
 * differ only in the clip they pass to playMusic(), and muting for the pause menu goes through
 * setSourcesActive() to each source's scene object.
 */
#include "game_state/SoundManager.h"

#include "platform/audio/AudioSource.h"

namespace game {

void SoundManager::PlayOnce(const ew::Ref<ew::AudioSource>& source, const ew::ClipPtr& clip,
                            float pan) {
    ew::AudioSource* s = source.get();
    if (s == nullptr || !clip)
        return;
    s->playOneShot(clip, 1.0f, pan);
}

void SoundManager::Stop(const ew::Ref<ew::AudioSource>& source) {
    if (ew::AudioSource* s = source.get())
        s->stop();
}

void SoundManager::SetActive(const ew::Ref<ew::AudioSource>& source, bool active) {
    if (ew::AudioSource* s = source.get())
        s->object().setActive(active);
}

void SoundManager::playMusic(const ew::ClipPtr& clip) {
    ew::AudioSource* bg = BG.get();
    if (bg == nullptr)
        return;
    // Unlike PlayOnce(), this does not check the clip: an unset one still replaces the former
    // music.
    bg->clip = clip;
    bg->play();
}

void SoundManager::playBGMusic() {
    playMusic(BackGroundMusic);
}

void SoundManager::playLCMusic() {
    playMusic(LevelComp);
}

void SoundManager::playGOMusic() {
    playMusic(LevelFail);
}

void SoundManager::setSourcesActive(bool active) {
    // The list holds pointers, so the references themselves are not copied.
    for (const ew::Ref<ew::AudioSource>* source :
         {&BG, &Misc, &MiscLoop, &FireBreathSource, &CannonSource}) {
        SetActive(*source, active);
    }
}

void SoundManager::TurnOffSOunds() {
    setSourcesActive(false);
}

void SoundManager::TurnOnSOunds() {
    setSourcesActive(true);
}

}  // namespace game
