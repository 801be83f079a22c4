/*
 * Builds sound clips from samples, WAV files or an on-demand stream, and reads them back as single
 * values, levels or a WAV file. Every factory goes through Make, which checks the layout, so a
 * finished clip has one or two channels and a rate in range. Samples then sit in the float vector,
 * in the int16 vector or behind the stream; ForEachBlock hides which from SaveWAV, Peak and Rms,
 * while Sample looks up values itself and, for a stream, keeps one locked window.
 */
#include "platform/audio/AudioClip.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/core/Log.h"

namespace tl {

namespace {

// The channel test comes first because the last test divides by channels. A count of 0 passes,
// which allows an empty clip and lets CreateStreamed use the same check.
bool ValidLayout(const std::string& name, int frequency, int channels, size_t count) {
    if (channels < 1 || channels > 2) {
        Debug::LogError("AudioClip '{0}': {1} channels, only mono and stereo are supported", name, channels);
        return false;
    }
    if (frequency < 8000 || frequency > 192000) {
        Debug::LogError("AudioClip '{0}': sample rate {1} out of range", name, frequency);
        return false;
    }
    if (count % static_cast<size_t>(channels) != 0) {
        Debug::LogError("AudioClip '{0}': {1} samples do not fill whole frames", name, count);
        return false;
    }
    return true;
}

inline float ToFloat(float s) {
    return s;
}
inline float ToFloat(int16_t s) {
    return s * (1.0f / 32768.0f);
}

// Emits the lowest byte first, as WAV requires, whatever the machine's own byte order: 48000
// (0xBB80) in 4 bytes becomes 80 BB 00 00.
void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

// Sample() on a streamed clip: the last window read, behind a lock (any thread may ask).
struct AudioClip::SampleWindow {
    std::mutex mutex;
    std::unique_ptr<AudioStream::Reader> reader;
    std::vector<int16_t> samples;
    // With first at -1 and frames at 0 the window covers nothing, so the first lookup, even of
    // frame 0, fails the range test and fills it.
    int64_t first = -1;
    int64_t frames = 0;
};

AudioClip::AudioClip() = default;
AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::Make(std::string name, int frequency, int channels, size_t sampleCount,
                                           Format format) {
    if (!ValidLayout(name, frequency, channels, sampleCount)) return nullptr;
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->frequency_ = frequency;
    clip->channels_ = channels;
    clip->frames_ = static_cast<int64_t>(sampleCount) / channels;
    clip->format_ = format;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, int frequency, int channels,
                                             std::vector<float> samples) {
    auto clip = Make(std::move(name), frequency, channels, samples.size(), Format::Float32);
    if (clip) clip->f32_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateInt16(std::string name, int frequency, int channels,
                                                  std::vector<int16_t> samples) {
    auto clip = Make(std::move(name), frequency, channels, samples.size(), Format::Int16);
    if (clip) clip->i16_ = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::CreateStreamed(std::string name, int frequency, int channels,
                                                     int64_t frames,
                                                     std::shared_ptr<const AudioStream> stream) {
    if (!stream || frames < 0) {
        Debug::LogError("AudioClip '{0}': a streamed clip needs a stream and a length", name);
        return nullptr;
    }
    // Passes 0 samples since none are stored; the real length is set below, in frames.
    auto clip = Make(std::move(name), frequency, channels, 0, Format::Int16);
    if (!clip) return nullptr;
    clip->frames_ = frames;
    clip->stream_ = std::move(stream);
    clip->sampled_ = std::make_unique<SampleWindow>();
    return clip;
}

// fn gets float or int16 pointers depending on the clip, so it must compile for both; callers pass
// generic lambdas and use ToFloat. A stored clip gives one call, even with a count of 0, while a
// streamed clip of no frames gives none.
template <typename Fn>
void AudioClip::ForEachBlock(Fn&& fn) const {
    if (!stream_) {
        if (format_ == Format::Float32)
            fn(f32_.data(), f32_.size());
        else
            fn(i16_.data(), i16_.size());
        return;
    }
    constexpr int kWindow = 48000;
    std::vector<int16_t> window(static_cast<size_t>(kWindow) * channels_);
    // A reader of its own leaves Sample's window and lock alone. For 100000 frames the loop reads
    // 48000, 48000 and 4000, never past the clip's end.
    auto reader = stream_->Open();
    for (int64_t at = 0; at < frames_; at += kWindow) {
        const int n = static_cast<int>(std::min<int64_t>(kWindow, frames_ - at));
        reader->Read(at, n, window.data());
        fn(static_cast<const int16_t*>(window.data()), static_cast<size_t>(n) * channels_);
    }
}

std::shared_ptr<AudioClip> AudioClip::LoadWAV(const std::string& path) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &buffer, &length)) {
        Debug::LogError("AudioClip: cannot load '{0}': {1}", path, SDL_GetError());
        return nullptr;
    }
    const int outChannels = spec.channels >= 2 ? 2 : 1;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_F32SYS, outChannels, spec.freq) <
        0) {
        Debug::LogError("AudioClip: cannot convert '{0}': {1}", path, SDL_GetError());
        SDL_FreeWAV(buffer);
        return nullptr;
    }
    // SDL converts in place, so the buffer needs room for the largest stage: 1000 bytes with a
    // len_mult of 4 take 4000.
    std::vector<uint8_t> work(static_cast<size_t>(length) * std::max(1, cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
        Debug::LogError("AudioClip: cannot convert '{0}': {1}", path, SDL_GetError());
        return nullptr;
    }
    // SDL_ConvertAudio fills in len_cvt, so when no conversion ran the loaded length is used
    // instead.
    const size_t bytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : length;
    std::vector<float> samples(bytes / sizeof(float));
    std::memcpy(samples.data(), work.data(), samples.size() * sizeof(float));
    // Drops a trailing partial frame, which Make would otherwise reject: 5 stereo samples become
    // 4.
    samples.resize(samples.size() - samples.size() % outChannels);
    std::string name = path;
    if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
    return Create(std::move(name), spec.freq, outChannels, std::move(samples));
}

bool AudioClip::SaveWAV(const std::string& path) const {
    const uint32_t dataBytes = static_cast<uint32_t>(frames_ * channels_ * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    PutLE(out, 36 + dataBytes, 4);
    tag("WAVE");
    tag("fmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, static_cast<uint32_t>(channels_), 2);
    PutLE(out, static_cast<uint32_t>(frequency_), 4);
    PutLE(out, static_cast<uint32_t>(frequency_ * channels_ * 2), 4);
    PutLE(out, static_cast<uint32_t>(channels_ * 2), 2);
    PutLE(out, 16, 2);
    tag("data");
    PutLE(out, dataBytes, 4);
    ForEachBlock([&](const auto* samples, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            // Float clips may go beyond 1, and the clamp keeps them from wrapping in the int16
            // cast. Scaling by 32767 maps 1 to 32767 and -1 to -32767.
            const float s = std::clamp(ToFloat(samples[i]), -1.0f, 1.0f);
            PutLE(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))), 2);
        }
    });
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        Debug::LogError("AudioClip '{0}': cannot write '{1}'", name_, path);
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // fclose stands first so that the file is closed even after a failed write; it also flushes
    // buffered bytes, so its own failure counts as a short write.
    if (std::fclose(file) != 0 || !ok) {
        Debug::LogError("AudioClip '{0}': short write to '{1}'", name_, path);
        return false;
    }
    return true;
}

float AudioClip::Sample(int64_t frame, int channel) const {
    if (stream_) {
        constexpr int64_t kWindow = 48000;
        SampleWindow& w = *sampled_;
        // Held until the value is read, since a miss on another thread would refill the same
        // samples.
        std::lock_guard<std::mutex> lock(w.mutex);
        if (frame < w.first || frame >= w.first + w.frames) {
            if (!w.reader) w.reader = stream_->Open();
            // Windows start at multiples of 48000: frame 100000 loads from 96000, and the last
            // window is cut to the clip's end.
            w.first = frame / kWindow * kWindow;
            w.frames = std::min(kWindow, frames_ - w.first);
            w.samples.resize(static_cast<size_t>(w.frames * channels_));
            w.reader->Read(w.first, static_cast<int>(w.frames), w.samples.data());
        }
        return ToFloat(w.samples[static_cast<size_t>((frame - w.first) * channels_ + channel)]);
    }
    const size_t i = static_cast<size_t>(frame * channels_ + channel);
    return format_ == Format::Float32 ? f32_[i] : ToFloat(i16_[i]);
}

float AudioClip::Peak() const {
    float peak = 0;
    ForEachBlock([&](const auto* samples, size_t count) {
        for (size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::fabs(ToFloat(samples[i])));
    });
    return peak;
}

// Sums in double, as adding up millions of small squares in float would lose precision. An empty
// clip gives 0 instead of dividing by zero.
float AudioClip::Rms() const {
    double sum = 0;
    ForEachBlock([&](const auto* samples, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const double s = ToFloat(samples[i]);
            sum += s * s;
        }
    });
    const double n = static_cast<double>(frames_) * channels_;
    return n > 0 ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

}  // namespace tl
