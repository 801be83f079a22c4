// Audio: the process's sound output, a Mixer and the backend that drains it.
//
// The SDL backend opens the default device (48 kHz stereo float, callback-driven).
// When no device opens, or in headless mode, the null backend takes over: nothing is
// heard, but voices advance on the engine's real-time clock, so a clip "is playing"
// for exactly its length. Audio time is real time: Time::timeScale does not touch it.
// With openInBackground the device is looked for on a worker thread, as probing may be
// slow or fail slowly; the null backend plays meanwhile, and the device takes the voices
// over, where they are, once the main thread sees it open.
#pragma once

#include <cstdint>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "platform/audio/Mixer.h"

namespace tl {

struct AudioOptions {
    bool headless = false;          // force the silent backend
    bool openInBackground = false;  // look for the device on a worker thread
    bool openLater = false;         // ... once OpenLater is called (SDL's video still starting)
    int sampleRate = 48000;
    int bufferFrames = 512;  // device callback size (about 10 ms at 48 kHz)
};

class AudioBackend : public MixerLock {
  public:
    virtual const char* name() const = 0;
    virtual bool silent() const = 0;
    // Main thread, before voices are read or changed.
    virtual void Sync(Mixer& /*mixer*/) {}
    virtual void SetPaused(bool /*paused*/) {}
    void Lock() override {}
    void Unlock() override {}
};

// Backends, each in its own folder. The SDL one returns null when no device opens, after
// logging kNoDeviceLine, the one line a start without sound prints about it.
inline constexpr const char* kNoDeviceLine = "Audio: no output device; playing silently";
std::unique_ptr<AudioBackend> CreateSdlAudioBackend(Mixer& mixer, const AudioOptions& options);
// The same probe for any thread: logs nothing (the line to log goes to `line`), and the
// device it opens stays paused, so nothing reads the mixer until SetPaused(false).
std::unique_ptr<AudioBackend> OpenSdlAudioBackend(Mixer& mixer, const AudioOptions& options,
                                                  std::string& line);
std::unique_ptr<AudioBackend> CreateNullAudioBackend(const AudioOptions& options);

class Audio {
  public:
    explicit Audio(const AudioOptions& options = {});
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // The newest live Audio; when none was opened, a silent one made on first use,
    // so components work in tests that never open audio.
    static Audio& Current();

    // Brings the mixer up to date (the silent backend's clock) and returns it.
    Mixer& mixer();
    // Silent and "null" until a device looked for in the background is taken.
    bool silent() const { return backend_->silent(); }
    const char* backendName() const { return backend_->name(); }
    // True while a device is still looked for in the background.
    bool opening() const { return opening_.valid() || later_.has_value(); }
    // openLater: starts looking for the device now (once; no-op otherwise).
    void OpenLater();
    // Takes the device once the background probe has ended (main thread, cheap; mixer()
    // does it too). With `wait`, waits for the probe first.
    void Poll(bool wait = false);
    // Unique per Audio in this process; voice ids are only meaningful with it.
    uint32_t serial() const { return serial_; }

    float masterVolume() const { return mixer_.masterVolume(); }
    void SetMasterVolume(float v) { mixer_.SetMasterVolume(v); }
    // Application pause: the device stops pulling samples, voices hold their place.
    void SetPaused(bool paused);

  private:
    Mixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    struct Probe {
        std::unique_ptr<AudioBackend> backend;
        std::string line;
    };
    void OpenInBackground(const AudioOptions& options);
    std::future<Probe> opening_;
    std::optional<AudioOptions> later_;  // openLater, until OpenLater
    bool paused_ = false;
    uint32_t serial_;
};

}  // namespace tl
