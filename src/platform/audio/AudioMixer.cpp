/*
 * Turns the voices of the registered sources into interleaved stereo, in two halves that meet at
 * mutex_. On the main loop lateFrame gathers the sounding voices into building_ and swaps it with
 * pending_; on the other side render swaps pending_ into incoming_, brings playing_ in line with
 * it and mixes from there. Only the swaps and the fresh_ flag sit under the lock, so neither side
 * waits while the other gathers or mixes. Without a device nothing here calls render, and each
 * snapshot simply replaces the last.
 */
#include "platform/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/audio/AudioSource.h"
#include "platform/services/Log.h"

namespace ew {

namespace {
// Room reserved up front so that the voice lists need no allocation on the device's thread up to
// this size; it is not a limit on voices.
constexpr std::size_t kVoiceCapacity = 64;
float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
}  // namespace

AudioMixer::AudioMixer(Mode mode) {
    sources_.reserve(16);
    building_.reserve(kVoiceCapacity);
    pending_.reserve(kVoiceCapacity);
    incoming_.reserve(kVoiceCapacity);
    playing_.reserve(kVoiceCapacity);
    if (mode == Mode::Device)
        openDevice();
}

AudioMixer::~AudioMixer() {
    // device_ is set only when opening succeeded; when the open fails, openDevice releases the
    // subsystem itself. The device closes before the members go, because its callback uses them.
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void AudioMixer::openDevice() {
    const char* env = std::getenv("EW_AUDIO");
    if (env != nullptr && std::string_view(env) == "none") {
        Log::info("Audio: EW_AUDIO=none, playing silently");
        return;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::info(std::string("Audio: no audio system (") + SDL_GetError() + "), playing silently");
        return;
    }
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &AudioMixer::deviceCallback;
    want.userdata = this;
    SDL_AudioSpec have;
    // No allowed changes: SDL converts to whatever the device takes.
    const SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (dev == 0) {
        Log::info(std::string("Audio: no output device (") + SDL_GetError() +
                  "), playing silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    device_ = dev;
    Log::info(std::string("Audio: playing on ") + SDL_GetCurrentAudioDriver());
    // SDL opens a device paused, so the callback does not run until this call.
    SDL_PauseAudioDevice(device_, 0);
}

void AudioMixer::deviceCallback(void* self, std::uint8_t* stream, int bytes) {
    auto* mixer = static_cast<AudioMixer*>(self);
    // A frame is two floats, 8 bytes in all: 8192 bytes make 1024 frames.
    mixer->render(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void AudioMixer::setMasterVolume(float v) {
    master_ = clamp01(v);
}
void AudioMixer::setMusicVolume(float v) {
    music_ = clamp01(v);
}
void AudioMixer::setEffectsVolume(float v) {
    effects_ = clamp01(v);
}

void AudioMixer::panGains(float pan, float& left, float& right) {
    if (pan == 0 || !std::isfinite(pan)) {  // exactly as the mono mix played it
        left = right = 1;
        return;
    }
    // Maps -1..1 to 0..pi/2. Pan 0.5 gives 3/8 pi, so left is about 0.54 and right about 1.31, and
    // their squares add up to 2.
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * std::numbers::pi_v<float>;
    left = std::numbers::sqrt2_v<float> * std::cos(angle);
    right = std::numbers::sqrt2_v<float> * std::sin(angle);
}

void AudioMixer::add(AudioSource& source) {
    // A source listed twice would put its voices in the snapshot twice.
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

void AudioMixer::remove(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioMixer::lateFrame(Engine& /*engine*/) {
    building_.clear();  // also lets go of the clips of an old snapshot here, on the main loop
    for (const AudioSource* s : sources_) {
        const float group = (s->music ? music_ : effects_) * master_;
        s->forEachVoice([&](const AudioSource::VoiceState& v) {
            // A clip made on first use is made here, not on the device's thread.
            if (device_ != 0)
                (*v.clip)->samples();
            building_.push_back(
                {v.id, *v.clip, v.position, v.gain * group, v.loop, v.pitch, v.pan});
        });
    }
    lastSnapshotSize_ = building_.size();
    // If render has not fetched the previous snapshot yet, this one takes its place: the newest
    // wins.
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.swap(building_);
    fresh_ = true;
}

void AudioMixer::render(float* out, int frameCount) {
    if (frameCount <= 0)
        return;
    std::memset(out, 0, 2 * sizeof(float) * static_cast<std::size_t>(frameCount));
    bool snapshot = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (fresh_) {
            incoming_.swap(pending_);
            fresh_ = false;
            snapshot = true;
        }
    }
    // Without a new snapshot the voices carry on as they are.
    if (snapshot) {
        // Mark and sweep by voice id: voices named in the snapshot are marked seen, and those it
        // leaves out are erased below.
        for (Playing& p : playing_)
            p.seen = false;
        for (const Snap& s : incoming_) {
            auto it = std::find_if(playing_.begin(), playing_.end(),
                                   [&](const Playing& p) { return p.id == s.id; });
            float left = 1, right = 1;
            panGains(s.pan, left, right);
            if (it != playing_.end()) {
                // A known voice takes the new settings but keeps its own cursor; jumping to the
                // snapshot's position, which follows the frame clock, could be heard as a click.
                it->loop = s.loop;
                it->pitch = s.pitch;
                it->left = s.gain * left;
                it->right = s.gain * right;
                it->seen = true;
            } else {
                // Starts on a whole sample: 0.5 s becomes 22050.
                const double cursor = std::floor(s.position * AudioClip::kSampleRate);
                playing_.push_back(
                    {s.id, s.clip, cursor, s.loop, s.pitch, s.gain * left, s.gain * right, true});
            }
        }
        std::erase_if(playing_, [](const Playing& p) { return !p.seen; });
    }
    for (Playing& p : playing_) {
        const std::vector<float>& samples = p.clip->samples();
        const std::size_t n = samples.size();
        if (n == 0 || (p.left <= 0 && p.right <= 0))
            continue;
        if (p.pitch == 1.0f) {
            // At normal pitch the samples are read without interpolation; a fraction left by an
            // earlier pitch is cut off.
            auto cursor = static_cast<std::size_t>(p.cursor);
            for (int i = 0; i < frameCount; ++i) {
                if (cursor >= n) {
                    // A finished voice stays listed until the main loop drops it, so that a
                    // late snapshot cannot start its tail again.
                    if (!p.loop)
                        break;
                    cursor = 0;
                }
                const float v = samples[cursor++];
                out[2 * i] += v * p.left;
                out[2 * i + 1] += v * p.right;
            }
            p.cursor = static_cast<double>(cursor);
            continue;
        }
        // Another pitch reads between samples, linearly.
        const double len = static_cast<double>(n);
        for (int i = 0; i < frameCount; ++i) {
            if (p.cursor >= len) {
                if (!p.loop)
                    break;
                // Keeps the overshoot so that the loop stays in time: with 100 samples, 101.5
                // wraps to 1.5.
                p.cursor = std::fmod(p.cursor, len);
            }
            const auto k = static_cast<std::size_t>(p.cursor);
            const float frac = static_cast<float>(p.cursor - static_cast<double>(k));
            // The last sample blends towards the first one in a loop, otherwise towards silence.
            const float next = k + 1 < n ? samples[k + 1] : (p.loop ? samples[0] : 0.0f);
            const float v = samples[k] + (next - samples[k]) * frac;
            out[2 * i] += v * p.left;
            out[2 * i + 1] += v * p.right;
            p.cursor += p.pitch;
        }
    }
    // Voices simply add up, so two samples of 0.8 and 0.7 reach 1.5; the sum is cut to the output
    // range.
    for (int i = 0; i < 2 * frameCount; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace ew
