// AudioClip: immutable PCM samples (float or int16, interleaved), owned through
// shared_ptr so a clip outlives every voice still playing it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

class AudioClip {
  public:
    enum class Format { Float32, Int16 };

    // Samples are interleaved frames; the count must be a multiple of channels.
    // Returns null (and logs) for an invalid layout: 1 or 2 channels, rate 8000..192000.
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples);
    static std::shared_ptr<AudioClip> CreateInt16(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> samples);
    // A WAV file through SDL_LoadWAV, kept in its own rate and channel count (mono or
    // stereo; other layouts are mixed down). Null and a logged error when unreadable.
    static std::shared_ptr<AudioClip> LoadWAV(const std::string& path);
    // Writes 16-bit PCM WAV; false and a logged error on failure.
    bool SaveWAV(const std::string& path) const;

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Frames (one sample per channel each).
    int64_t samples() const { return frames_; }
    // Seconds.
    float length() const { return static_cast<float>(static_cast<double>(frames_) / frequency_); }
    Format format() const { return format_; }

    // Raw storage: exactly one of these is non-empty, per format().
    const std::vector<float>& floatData() const { return f32_; }
    const std::vector<int16_t>& int16Data() const { return i16_; }
    // One sample as float in [-1, 1].
    float Sample(int64_t frame, int channel) const;
    // Largest absolute sample and root mean square over all samples.
    float Peak() const;
    float Rms() const;

  private:
    AudioClip() = default;
    // The shared part of both factories: a clip with its layout set, samples still empty.
    static std::shared_ptr<AudioClip> Make(std::string name, int frequency, int channels, size_t sampleCount,
                                           Format format);
    std::string name_;
    int frequency_ = 48000;
    int channels_ = 1;
    int64_t frames_ = 0;
    Format format_ = Format::Float32;
    std::vector<float> f32_;
    std::vector<int16_t> i16_;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace tl
