#include "scenes/CarClips.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace game {

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr int kRate = ew::AudioClip::kSampleRate;

// Seeded noise, smoothed: the same samples on every run.
struct Noise {
    std::uint32_t state;
    float low = 0;
    float next(float smoothing) {
        state = state * 1664525u + 1013904223u;
        const float white = static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
        low += (white - low) * smoothing;
        return low;
    }
};

// Blends the clip's last `fade` samples into its first ones so that the loop has no click.
void closeLoop(std::vector<float>& s, std::size_t fade) {
    const std::size_t n = s.size() - fade;
    for (std::size_t i = 0; i < fade; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(fade);
        s[i] = s[i] * t + s[n + i] * (1 - t);
    }
    s.resize(n);
}

// A four-cylinder engine at idle: 25 firing pulses a second with their harmonics, a slow
// uneven throb and a little intake noise. Every partial repeats within the second.
ew::ClipPtr engineLoop() {
    const std::size_t fade = kRate / 20;
    std::vector<float> s(static_cast<std::size_t>(kRate) + fade);
    Noise noise{0x1234567u};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kRate);
        const float throb = 1.0f + 0.18f * std::sin(kTwoPi * 5 * t);
        float v = 0.5f * std::sin(kTwoPi * 50 * t) + 0.3f * std::sin(kTwoPi * 100 * t + 0.4f) +
                  0.18f * std::sin(kTwoPi * 150 * t + 1.1f) +
                  0.12f * std::sin(kTwoPi * 25 * t + 2.0f);
        // Each firing pulse adds a short bark.
        const float phase = std::fmod(t * 50, 1.0f);
        v += 0.35f * std::exp(-phase * 9) * std::sin(kTwoPi * 220 * t);
        v = v * throb + 0.12f * noise.next(0.2f);
        s[i] = std::tanh(v * 0.9f) * 0.45f;
    }
    closeLoop(s, fade);
    return std::make_shared<const ew::AudioClip>("CarEngine", std::move(s));
}

// A turbocharger's whine: a high tone with a faint rushing of air.
ew::ClipPtr turboLoop() {
    const std::size_t fade = kRate / 20;
    std::vector<float> s(static_cast<std::size_t>(kRate) + fade);
    Noise noise{0x7654321u};
    for (std::size_t i = 0; i < s.size(); ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(kRate);
        s[i] = 0.35f * std::sin(kTwoPi * 2400 * t) + 0.12f * std::sin(kTwoPi * 4800 * t) +
               0.25f * noise.next(0.6f);
    }
    closeLoop(s, fade);
    return std::make_shared<const ew::AudioClip>("CarTurbo", std::move(s));
}

}  // namespace

const CarClips& CarClips::get() {
    static const CarClips clips{engineLoop(), turboLoop()};
    return clips;
}

}  // namespace game
