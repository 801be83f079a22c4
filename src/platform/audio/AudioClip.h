// AudioClip: immutable PCM samples (float or int16, interleaved), owned through
// shared_ptr so a clip outlives every voice still playing it. A streamed clip keeps no
// samples: its AudioStream makes them on demand, a window at a time, for each voice playing
// it (long music, which would take tens of megabytes whole).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

// The source of a streamed clip's samples: interleaved int16 frames, the clip's channels.
class AudioStream {
  public:
    // One voice's way through the stream; it may keep state from one window to the next.
    class Reader {
      public:
        virtual ~Reader() = default;
        // Writes frames [first, first + frames) of the clip (inside its length) into out.
        virtual void Read(int64_t first, int frames, int16_t* out) = 0;
    };

    virtual ~AudioStream() = default;
    // False while the stream still gets ready (a voice waits, silent, meanwhile). Any thread.
    virtual bool Ready() const { return true; }
    // A reader for one voice. Readers of one stream may run at once on different threads.
    virtual std::unique_ptr<Reader> Open() const = 0;
};

class AudioClip {
  public:
    enum class Format { Float32, Int16 };

    ~AudioClip();

    // Samples are interleaved frames; the count must be a multiple of channels.
    // Returns null (and logs) for an invalid layout: 1 or 2 channels, rate 8000..192000.
    static std::shared_ptr<AudioClip> Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples);
    static std::shared_ptr<AudioClip> CreateInt16(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> samples);
    // A clip of `frames` frames whose samples `stream` makes as they are played (format Int16).
    static std::shared_ptr<AudioClip> CreateStreamed(std::string name, int frequency, int channels,
                                                     int64_t frames,
                                                     std::shared_ptr<const AudioStream> stream);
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

    // Raw storage: exactly one of these is non-empty, per format(); both are empty for a
    // streamed clip.
    const std::vector<float>& floatData() const { return f32_; }
    const std::vector<int16_t>& int16Data() const { return i16_; }
    bool streamed() const { return stream_ != nullptr; }
    const std::shared_ptr<const AudioStream>& stream() const { return stream_; }
    // One sample as float in [-1, 1]. A streamed clip renders the second around it and keeps
    // that, so reading in order costs one render of the clip (tests and tools).
    float Sample(int64_t frame, int channel) const;
    // Largest absolute sample and root mean square over all samples (a streamed clip is
    // rendered window by window).
    float Peak() const;
    float Rms() const;

  private:
    AudioClip();
    // Calls fn(const Sample* samples, size_t count) over all samples in order: the storage at
    // once, a streamed clip a window at a time.
    template <typename Fn>
    void ForEachBlock(Fn&& fn) const;
    // The shared part of the factories: a clip with its layout set, samples still empty.
    static std::shared_ptr<AudioClip> Make(std::string name, int frequency, int channels, size_t sampleCount,
                                           Format format);
    std::string name_;
    int frequency_ = 48000;
    int channels_ = 1;
    int64_t frames_ = 0;
    Format format_ = Format::Float32;
    std::vector<float> f32_;
    std::vector<int16_t> i16_;
    std::shared_ptr<const AudioStream> stream_;
    struct SampleWindow;
    std::unique_ptr<SampleWindow> sampled_;  // a streamed clip's window for Sample()
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace tl
