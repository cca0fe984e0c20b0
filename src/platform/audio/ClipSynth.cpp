/*
 * Renders sound by adding samples into a float buffer at kRate, so layers are built by calling
 * addTone and addNoise several times on one buffer. Neither grows the buffer: what falls past its
 * end is dropped, so it has to be sized first, as silence does. The sums may pass 1 until
 * normalize scales them. finish does that at once and wraps the result in a clip, while lazyClip
 * keeps the recipe and runs the same steps inside a callback.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>

namespace ew::synth {

namespace {

constexpr float kRate = static_cast<float>(AudioClip::kSampleRate);
constexpr float kTwoPi = 6.28318530717958647692f;

// Expects phase in cycles, from 0 up to but not including 1. The triangle starts at its lowest
// point: phase 0 gives -1, 0.25 gives 0, 0.5 gives 1 and 0.75 gives 0 again.
float waveAt(const SineTable& table, Wave w, float phase) {
    switch (w) {
        case Wave::Sine:
            return table.at(phase);
        case Wave::Triangle:
            return phase < 0.5f ? 4.0f * phase - 1.0f : 3.0f - 4.0f * phase;
        case Wave::Square:
            return phase < 0.5f ? 1.0f : -1.0f;
        case Wave::Saw:
            return 2.0f * phase - 1.0f;
    }
    return 0;
}

// One-pole low-pass coefficient for a cut-off frequency.
float lowpassCoef(float hz) {
    return 1.0f - std::exp(-kTwoPi * hz / kRate);
}

}  // namespace

SineTable::SineTable() {
    // Runs to kSize inclusive because at() interpolates towards entry i + 1, which for i = 4095 is
    // entry 4096.
    for (int i = 0; i <= kSize; ++i) {
        table_[static_cast<std::size_t>(i)] =
            static_cast<float>(std::sin(static_cast<double>(i) * 6.283185307179586 / kSize));
    }
}

const SineTable& sine() {
    static const SineTable t;
    return t;
}

// Note 69 is 440 Hz and twelve notes double it, so 81 gives 880 and 57 gives 220.
float midiHz(int note) {
    return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

std::size_t samplesFor(float seconds) {
    // Negative times count as 0, since converting a negative float to size_t is undefined; the 0.5
    // rounds to the nearest sample.
    return static_cast<std::size_t>(std::max(seconds, 0.0f) * kRate + 0.5f);
}

void addTone(std::vector<float>& buf, const Tone& t) {
    const std::size_t first = samplesFor(t.start);
    const std::size_t body = samplesFor(t.duration);
    const std::size_t tail = samplesFor(t.release);
    // The size is compared before subtracting because the difference is unsigned and would wrap
    // for a tone that starts past the end.
    const std::size_t total = std::min(body + tail, buf.size() > first ? buf.size() - first : 0);
    if (total == 0)
        return;
    const float endHz = t.endHz > 0 ? t.endHz : t.hz;
    // A per-sample factor that, multiplied body times, turns hz into endHz: one octave up over
    // 1000 samples is 2^(1/1000) each.
    const float sweep = body > 0 ? std::pow(endHz / t.hz, 1.0f / static_cast<float>(body)) : 1.0f;
    const float decayMul = t.decay > 0 ? std::exp(-1.0f / (t.decay * kRate)) : 1.0f;
    const float attackStep = t.attack > 0 ? 1.0f / (t.attack * kRate) : 1.0f;
    const float releaseStep = tail > 0 ? 1.0f / static_cast<float>(tail) : 1.0f;
    // A coefficient of 1 makes y equal x on each sample, which switches the filter off.
    const float a = t.cutoff > 0 ? lowpassCoef(t.cutoff) : 1.0f;
    const SineTable& table = sine();
    float hz = t.hz, phase = 0, vib = 0, rise = 0, fall = 1, rel = 1, y = 0;
    for (std::size_t i = 0; i < total; ++i) {
        rise = std::min(1.0f, rise + attackStep);
        fall *= decayMul;
        // With a tail of 4 samples, rel runs 0.75, 0.5, 0.25, 0.
        if (i >= body)
            rel = std::max(0.0f, rel - releaseStep);
        float f = hz;
        if (t.vibratoDepth > 0) {
            vib += t.vibratoHz / kRate;
            if (vib >= 1.0f)
                vib -= 1.0f;
            f *= 1.0f + t.vibratoDepth * table.at(vib);
        }
        const float x = waveAt(table, t.wave, phase);
        y += a * (x - y);
        buf[first + i] += y * t.amp * rise * fall * rel;
        phase += f / kRate;  // well below one cycle per sample
        if (phase >= 1.0f)
            phase -= 1.0f;
        // The pitch stops moving after the body, so the release fades at the end frequency.
        if (i < body)
            hz *= sweep;
    }
}

void addNoise(std::vector<float>& buf, const NoiseBurst& n) {
    const std::size_t first = samplesFor(n.start);
    const std::size_t count =
        std::min(samplesFor(n.duration), buf.size() > first ? buf.size() - first : 0);
    if (count == 0)
        return;
    Noise rng(n.seed);
    const float a0 = lowpassCoef(n.cutoff);
    const float a1 = lowpassCoef(n.endCutoff > 0 ? n.endCutoff : n.cutoff);
    const float hp = n.highpass > 0 ? lowpassCoef(n.highpass) : 0.0f;
    const float decayMul = n.decay > 0 ? std::exp(-1.0f / (n.decay * kRate)) : 1.0f;
    const float attackStep = n.attack > 0 ? 1.0f / (n.attack * kRate) : 1.0f;
    const std::size_t fadeOut = std::min(count, samplesFor(0.01f));
    float y = 0, low = 0, rise = 0, fall = 1;
    for (std::size_t i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const float a = a0 + (a1 - a0) * t;
        y += a * (rng.next() - y);
        // low tracks the slow part of y and is subtracted in the mix below. With hp at 0 it stays
        // 0 and nothing is removed.
        low += hp * (y - low);
        rise = std::min(1.0f, rise + attackStep);
        fall *= decayMul;
        // Fades the last fadeOut samples so the burst doesn't end in a click: for 4 samples the
        // factors are 1, 0.75, 0.5 and 0.25.
        const float edge =
            i + fadeOut >= count ? static_cast<float>(count - i) / static_cast<float>(fadeOut) : 1;
        buf[first + i] += (y - low) * n.amp * rise * fall * edge;
    }
}

void normalize(std::vector<float>& buf, float peak) {
    float p = 0;
    for (float s : buf)
        p = std::max(p, std::fabs(s));
    // An empty or silent buffer stays as it is, which avoids a division by zero.
    if (p <= 0)
        return;
    const float k = peak / p;
    for (float& s : buf)
        s *= k;
}

ClipPtr finish(const char* name, std::vector<float> buf, float peak) {
    normalize(buf, peak);
    return std::make_shared<const AudioClip>(name, std::move(buf));
}

ClipPtr lazyClip(const char* name, float seconds, void (*fill)(std::vector<float>& buf),
                 float peak) {
    // The length passed here matches what the callback returns, because silence also sizes its
    // buffer with samplesFor(seconds).
    return std::make_shared<const AudioClip>(name, samplesFor(seconds), [seconds, fill, peak] {
        std::vector<float> buf = silence(seconds);
        fill(buf);
        normalize(buf, peak);
        return buf;
    });
}

std::vector<float> silence(float seconds) {
    return std::vector<float>(samplesFor(seconds), 0.0f);
}

}  // namespace ew::synth
