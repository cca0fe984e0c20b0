#pragma once
// A sound: mono samples at 44.1 kHz, shared by every source that plays it. A clip made from a
// render function knows its length at once and makes its samples when they are first asked
// for (on any thread, once), so that a run that never mixes sound never pays for them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ew {

class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), count_(samples.size()), samples_(std::move(samples)) {}
    // render must return sampleCount samples; the clip is cut or padded with silence to that.
    AudioClip(std::string name, std::size_t sampleCount, std::function<std::vector<float>()> render)
        : name_(std::move(name)), count_(sampleCount), render_(std::move(render)) {}
    static std::shared_ptr<const AudioClip> fromInt16(std::string name,
                                                      const std::vector<std::int16_t>& samples);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const;  // -1..1
    std::size_t sampleCount() const { return count_; }
    int sampleRate() const { return kSampleRate; }
    double length() const { return static_cast<double>(count_) / kSampleRate; }  // s

    float peak() const;  // largest absolute sample
    float rms() const;   // root mean square over the whole clip

  private:
    std::string name_;
    std::size_t count_;
    std::function<std::vector<float>()> render_;  // empty for a clip made from samples
    mutable std::once_flag made_;
    mutable std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace ew
