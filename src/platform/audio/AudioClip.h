#pragma once
// A sound: mono samples at 44.1 kHz, shared by every source that plays it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ew {

class AudioClip {
  public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples)
        : name_(std::move(name)), samples_(std::move(samples)) {}
    static std::shared_ptr<const AudioClip> fromInt16(std::string name,
                                                      const std::vector<std::int16_t>& samples);

    const std::string& name() const { return name_; }
    const std::vector<float>& samples() const { return samples_; }  // -1..1
    std::size_t sampleCount() const { return samples_.size(); }
    int sampleRate() const { return kSampleRate; }
    double length() const { return static_cast<double>(samples_.size()) / kSampleRate; }  // s

    float peak() const;  // largest absolute sample
    float rms() const;   // root mean square over the whole clip

  private:
    std::string name_;
    std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace ew
