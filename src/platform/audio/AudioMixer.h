#pragma once
// Mixes every playing AudioSource into a stereo output. With a device (SDL, opened when the mixer
// is made in Mode::Device and EW_AUDIO is not "none") the device's thread pulls the mix; without
// one the mixer is silent and keeps the same bookkeeping, so the game behaves the same.
//
// Threads: sources live on the main loop. After the components' late work (lateFrame) the mixer
// copies what it needs of each playing voice (clip, place, gain, pan) into a snapshot under a small
// lock; the device thread only ever reads snapshots, never scene objects. It follows each voice
// with its own cursor from the place the snapshot gave when the voice first appeared.
//
// Sources find the engine's mixer when they become active; add it before building scenes.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/EngineSystem.h"

namespace ew {

class AudioSource;

class AudioMixer : public EngineSystem {
  public:
    enum class Mode {
        Silent,  // never opens a device: tests, headless runs
        Device,  // opens the default output device when there is one
    };

    explicit AudioMixer(Mode mode = Mode::Silent);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    bool deviceOpen() const { return device_ != 0; }

    // 0..1 each; a voice sounds at source volume x (music or effects volume) x master volume.
    void setMasterVolume(float v);
    void setMusicVolume(float v);
    void setEffectsVolume(float v);
    float masterVolume() const { return master_; }
    float musicVolume() const { return music_; }
    float effectsVolume() const { return effects_; }

    void lateFrame(Engine& engine) override;

    // Mixes the latest snapshot into out (stereo, left and right interleaved, so 2 x frameCount
    // floats, 44.1 kHz, -1..1) and moves the voices on by frameCount samples. The device thread
    // calls this; tests and offline rendering may too.
    void render(float* out, int frameCount);

    // Equal-power pan law, -1 (left) .. 1 (right): left² + right² is 2 at every pan, and a
    // centred voice plays at full gain on both sides, as the mono mix played it.
    static void panGains(float pan, float& left, float& right);

    std::size_t sourceCount() const { return sources_.size(); }
    std::size_t snapshotVoiceCount() const { return lastSnapshotSize_; }  // of the last lateFrame

    // Called by sources as they become active or inactive.
    void add(AudioSource& source);
    void remove(AudioSource& source);

  private:
    struct Snap {
        std::uint64_t id = 0;
        ClipPtr clip;
        double position = 0;  // s
        float gain = 0;
        bool loop = false;
        float pitch = 1;
        float pan = 0;
    };
    struct Playing {
        std::uint64_t id = 0;
        ClipPtr clip;
        double cursor = 0;  // sample, fractional when the pitch is not 1
        bool loop = false;
        float pitch = 1;
        float left = 1, right = 1;  // gain x pan law
        bool seen = false;
    };
    static void deviceCallback(void* self, std::uint8_t* stream, int bytes);
    void openDevice();

    std::vector<AudioSource*> sources_;
    float master_ = 1.0f;
    float music_ = 1.0f;
    float effects_ = 1.0f;

    std::vector<Snap> building_;  // main loop
    std::size_t lastSnapshotSize_ = 0;
    std::mutex mutex_;
    std::vector<Snap> pending_;     // under mutex_
    bool fresh_ = false;            // under mutex_
    std::vector<Snap> incoming_;    // render side
    std::vector<Playing> playing_;  // render side

    std::uint32_t device_ = 0;
};

}  // namespace ew
