/*
 * Converts, renders on demand and measures a clip's samples; peak and rms read through samples(),
 * so either can set off the render.
 */
#include "platform/audio/AudioClip.h"

#include <cmath>

namespace ew {

std::shared_ptr<const AudioClip> AudioClip::fromInt16(std::string name,
                                                      const std::vector<std::int16_t>& samples) {
    std::vector<float> f(samples.size());
    // Dividing by 32768 maps -32768 to exactly -1 and 32767 to just under 1.
    for (std::size_t i = 0; i < samples.size(); ++i)
        f[i] = static_cast<float>(samples[i]) / 32768.0f;
    return std::make_shared<const AudioClip>(std::move(name), std::move(f));
}

const std::vector<float>& AudioClip::samples() const {
    if (render_) {
        std::call_once(made_, [this] {
            samples_ = render_();
            // Keeps the vector in step with count_, which sampleCount() and length() report before
            // any render.
            samples_.resize(count_, 0.0f);
        });
    }
    return samples_;
}

float AudioClip::peak() const {
    float p = 0;
    for (float s : samples())
        p = std::fmax(p, std::fabs(s));
    return p;
}

float AudioClip::rms() const {
    const std::vector<float>& all = samples();
    if (all.empty())
        return 0;
    // Summed in double, since small squares would get lost in a large float total over a long
    // clip.
    double sum = 0;
    for (float s : all)
        sum += static_cast<double>(s) * s;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(all.size())));
}

}  // namespace ew
