// The SDL device backend: a callback pulls mixed float stereo from the Mixer.
#include <SDL.h>
#include <dlfcn.h>

#include <string>

#include "platform/audio/Audio.h"
#include "platform/core/Log.h"

namespace tl {

namespace {

void MixCallback(void* user, Uint8* stream, int bytes) {
    // SDL holds the device lock around this call.
    static_cast<Mixer*>(user)->Mix(reinterpret_cast<float*>(stream),
                                   bytes / static_cast<int>(sizeof(float) * Mixer::kChannels));
}

// ALSA prints its own errors straight to the terminal, a dozen lines at every start on a
// machine without a sound card, while SDL looks for a device; the one line logged below
// says what matters. The library is loaded here only to turn that printing off, before SDL
// loads the same copy, and is never unloaded, so the handler outlives every ALSA call.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    static const bool done = [] {
        void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return true;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
            set(&IgnoreAlsaError);
        return true;
    }();
    (void)done;
}

class SdlAudioBackend final : public AudioBackend {
  public:
    explicit SdlAudioBackend(SDL_AudioDeviceID device) : device_(device) {}
    ~SdlAudioBackend() override {
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    const char* name() const override { return "sdl"; }
    bool silent() const override { return false; }
    void Lock() override { SDL_LockAudioDevice(device_); }
    void Unlock() override { SDL_UnlockAudioDevice(device_); }
    void SetPaused(bool paused) override { SDL_PauseAudioDevice(device_, paused ? 1 : 0); }

  private:
    SDL_AudioDeviceID device_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudioBackend(Mixer& mixer, const AudioOptions& options,
                                                  std::string& line) {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        line = kNoDeviceLine;
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = mixer.sampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = static_cast<Uint16>(options.bufferFrames > 0 ? options.bufferFrames : 512);
    want.callback = &MixCallback;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // No allowed changes: SDL converts from our format to whatever the hardware wants.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        line = kNoDeviceLine;
        // Slow with some drivers (ALSA waits for its device-watching thread), which is one
        // more reason to probe off the main thread.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    line = std::string("Audio: ") + SDL_GetCurrentAudioDriver() + ", " + std::to_string(have.freq) + " Hz";
    return std::make_unique<SdlAudioBackend>(device);
}

std::unique_ptr<AudioBackend> CreateSdlAudioBackend(Mixer& mixer, const AudioOptions& options) {
    std::string line;
    std::unique_ptr<AudioBackend> backend = OpenSdlAudioBackend(mixer, options, line);
    Debug::Log("{0}", line);
    if (backend) backend->SetPaused(false);
    return backend;
}

}  // namespace tl
