/*
 * Keeps voices as start times rather than moving cursors: a voice's place is worked out from the
 * clock, its phase and the pitch whenever it is asked for, so nothing needs an update per frame.
 * Activation registers the source with the mixer, which then reads its voices through
 * forEachVoice; deactivation empties the list and unregisters it. Finished voices stay listed
 * until the next start, so queries filter with sounding().
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Engine.h"

namespace ew {

namespace {
// Shared by all sources, because the mixer tells voices apart by id alone.
std::uint64_t gNextVoiceId = 1;  // main loop only
}

double AudioSource::clockNow() const {
    return Component::time().unscaledTime;
}

double AudioSource::played(const Voice& v, double now) const {
    return v.phase + (now - v.phaseAt) * pitch_;
}

bool AudioSource::sounding(const Voice& v, double now) const {
    // A looping voice never ends by itself; only an empty clip makes it silent.
    return v.loop ? v.clip->sampleCount() > 0 : played(v, now) < v.clip->length();
}

double AudioSource::position(const Voice& v, double now) const {
    const double elapsed = played(v, now);
    const double len = v.clip->length();
    // The length check keeps fmod from a zero divisor, which would give NaN.
    return v.loop && len > 0 ? std::fmod(elapsed, len) : std::min(elapsed, len);
}

void AudioSource::dropFinished() {
    const double now = clockNow();
    std::erase_if(voices_, [&](const Voice& v) { return !sounding(v, now); });
}

void AudioSource::setPitch(float pitch) {
    const float p = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.0f, 10.0f);
    if (p == pitch_)
        return;
    const double now = clockNow();
    // Must run before pitch_ changes, since played() reads it. After 2 s at pitch 1, one more
    // second at pitch 2 gives 2 + 1 x 2 = 4 s; without the new phase it would be 3 x 2 = 6.
    for (Voice& v : voices_) {
        v.phase = played(v, now);
        v.phaseAt = now;
    }
    pitch_ = p;
}

void AudioSource::play() {
    if (!clip || !isActiveAndEnabled())
        return;
    // Leaves at most one main voice, which time() relies on. The replacement gets a new id, so the
    // mixer starts it with a fresh cursor.
    std::erase_if(voices_, [](const Voice& v) { return v.main; });
    dropFinished();
    voices_.push_back({gNextVoiceId++, clip, 0.0, clockNow(), 1.0f, loop, true});
}

void AudioSource::stop() {
    voices_.clear();
}

void AudioSource::playOneShot(ClipPtr oneShot, float volumeScale, float pan) {
    if (!oneShot || !isActiveAndEnabled())
        return;
    dropFinished();
    const float p = std::isfinite(pan) ? std::clamp(pan, -1.0f, 1.0f) : 0.0f;
    voices_.push_back(
        {gNextVoiceId++, std::move(oneShot), 0.0, clockNow(), volumeScale, false, false, p});
}

bool AudioSource::isPlaying() const {
    const double now = clockNow();
    return std::any_of(voices_.begin(), voices_.end(),
                       [&](const Voice& v) { return sounding(v, now); });
}

double AudioSource::time() const {
    const double now = clockNow();
    for (const Voice& v : voices_) {
        if (v.main)
            return sounding(v, now) ? position(v, now) : 0.0;
    }
    return 0;
}

std::size_t AudioSource::voiceCount() const {
    const double now = clockNow();
    return static_cast<std::size_t>(std::count_if(
        voices_.begin(), voices_.end(), [&](const Voice& v) { return sounding(v, now); }));
}

void AudioSource::awake() {
    voices_.reserve(8);
    mixer_ = engine().system<AudioMixer>();
}

void AudioSource::onEnable() {
    if (mixer_ == nullptr)
        mixer_ = engine().system<AudioMixer>();  // added after this woke
    if (mixer_ != nullptr)
        mixer_->add(*this);
    // The flag stays set through later activations, so playOnAwake counts only once.
    const bool first = !awakePlayDone_;
    awakePlayDone_ = true;
    if (playOnEnable || (playOnAwake && first))
        play();
}

void AudioSource::onDisable() {
    stop();
    if (mixer_ != nullptr)
        mixer_->remove(*this);
}

}  // namespace ew
