#pragma once
// A small synthesiser for clips built in code, so that nothing is downloaded or shipped: tones
// and noise bursts mixed into a sample buffer, then normalised into a clip. The same samples on
// every call and every machine (table sine, seeded noise, no clocks). The game's own sounds
// are recipes on top of these (scenes/GameClips).
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace ew::synth {

enum class Wave { Sine, Triangle, Square, Saw };

struct Tone {
    float start = 0;     // s
    float duration = 0;  // s, before the release
    float hz = 440;
    float endHz = 0;  // sweeps exponentially to this; 0 keeps hz
    float amp = 0.5f;
    Wave wave = Wave::Sine;
    float attack = 0.005f;  // s
    float decay = 0;        // s, time constant of an exponential fall; 0 holds
    float release = 0.02f;  // s, linear fade after the duration
    float vibratoHz = 0;
    float vibratoDepth = 0;  // fraction of the frequency
    float cutoff = 0;        // Hz of a one-pole low-pass; 0 for none
};

struct NoiseBurst {
    float start = 0;
    float duration = 0;
    float amp = 0.5f;
    float attack = 0.002f;
    float decay = 0;      // s, exponential time constant; 0 holds until the end
    float cutoff = 8000;  // Hz at the start
    float endCutoff = 0;  // Hz at the end; 0 keeps cutoff
    float highpass = 0;   // Hz; with it the burst is band-passed
    std::uint32_t seed = 1;
};

// Sine by table: fast and the same on every machine.
class SineTable {
  public:
    static constexpr int kSize = 4096;
    SineTable();
    float at(float phase) const {  // phase in cycles, [0, 1)
        const float x = phase * kSize;
        const int i = static_cast<int>(x);
        const float f = x - static_cast<float>(i);
        const float a = table_[static_cast<std::size_t>(i)];
        return a + (table_[static_cast<std::size_t>(i) + 1] - a) * f;
    }

  private:
    std::array<float, kSize + 1> table_{};
};
const SineTable& sine();

// xorshift32, values in [-1, 1).
class Noise {
  public:
    explicit Noise(std::uint32_t seed) : s_(seed != 0 ? seed : 1u) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<float>(s_ >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
    float unit() { return 0.5f * (next() + 1.0f); }  // [0, 1)

  private:
    std::uint32_t s_;
};

float midiHz(int note);
std::size_t samplesFor(float seconds);
std::vector<float> silence(float seconds);
void addTone(std::vector<float>& buf, const Tone& t);
void addNoise(std::vector<float>& buf, const NoiseBurst& n);
// Scales the clip so that its loudest sample is at peak.
void normalize(std::vector<float>& buf, float peak);
ClipPtr finish(const char* name, std::vector<float> buf, float peak = 0.8f);
// The same clip as finish() of `seconds` of silence that `fill` mixed into, made when its samples
// are first asked for.
ClipPtr lazyClip(const char* name, float seconds, void (*fill)(std::vector<float>& buf),
                 float peak = 0.8f);

}  // namespace ew::synth
