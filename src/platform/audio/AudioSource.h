#pragma once
// Plays clips on its object. Playback runs in real (unscaled) time: a paused game does not hold
// its sounds; deactivating the source's object does. A source stops everything when its object
// is deactivated or it is disabled; with playOnEnable it starts its clip again on activation.
//
// The source keeps its own bookkeeping (which voices play and since when), so positions and
// isPlaying() advance with time whether or not an audio device is open. The AudioMixer of the
// engine, when there is one, turns the voices into sound.
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace ew {

class AudioMixer;

class AudioSource : public Component {
  public:
    ClipPtr clip;
    float volume = 1.0f;        // 0..1
    bool loop = false;          // read when play() starts the clip
    bool playOnAwake = false;   // play() the first time the source becomes active
    bool playOnEnable = false;  // play() every time the source becomes active
    bool music = false;         // mixed at the music volume instead of the effects volume

    // Playback speed of every voice of this source, 0..10: 2 plays an octave up and twice as
    // fast. Positions and ends follow the changes from the moment they are made.
    float pitch() const { return pitch_; }
    void setPitch(float pitch);

    // Starts clip from the beginning, replacing the clip already playing (one-shots go on).
    // Does nothing without a clip or while the source is inactive.
    void play();
    // Stops the clip and every one-shot.
    void stop();
    // Plays a clip once over whatever else plays here; one-shots overlap freely. pan places it
    // from -1 (left) to 1 (right); 0 is centred (AudioMixer::panGains).
    void playOneShot(ClipPtr oneShot, float volumeScale = 1.0f, float pan = 0.0f);

    bool isPlaying() const;  // the clip or any one-shot still sounds
    // s into the clip started by play(); 0 when it is not playing. (Hides Component::time();
    // the frame clock stays reachable as Component::time().)
    double time() const;
    std::size_t voiceCount() const;  // sounding voices, the clip and the one-shots

    // What the mixer reads: every voice that still sounds, with its place in its clip.
    struct VoiceState {
        std::uint64_t id = 0;
        const ClipPtr* clip = nullptr;
        double position = 0;  // s
        float gain = 0;       // volume x one-shot scale
        bool loop = false;
        float pitch = 1;
        float pan = 0;
    };
    template <class F>
    void forEachVoice(F&& f) const {
        const double now = clockNow();
        for (const Voice& v : voices_) {
            if (!sounding(v, now))
                continue;
            f(VoiceState{v.id, &v.clip, position(v, now), volume * v.scale, v.loop, pitch_, v.pan});
        }
    }

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    struct Voice {
        std::uint64_t id = 0;
        ClipPtr clip;
        double phase = 0;    // s into the clip (not wrapped) at phaseAt
        double phaseAt = 0;  // unscaled engine time
        float scale = 1.0f;
        bool loop = false;
        bool main = false;  // started by play()
        float pan = 0;
    };

    double clockNow() const;
    double played(const Voice& v, double now) const;  // s of the clip, not wrapped
    bool sounding(const Voice& v, double now) const;
    double position(const Voice& v, double now) const;
    void dropFinished();

    std::vector<Voice> voices_;
    AudioMixer* mixer_ = nullptr;
    bool awakePlayDone_ = false;
    float pitch_ = 1;
};

}  // namespace ew
