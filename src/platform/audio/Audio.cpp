#include "platform/audio/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/core/Log.h"

namespace tl {

namespace {
// Live instances, newest last; destruction may come in any order.
std::vector<Audio*>& Live() {
    static std::vector<Audio*> live;
    return live;
}
uint32_t gNextSerial = 1;
}  // namespace

Audio::Audio(const AudioOptions& options) : mixer_(options.sampleRate), serial_(gNextSerial++) {
    if (!options.headless && options.openInBackground) {
        if (options.openLater)
            later_ = options;
        else
            OpenInBackground(options);
    } else if (!options.headless) {
        backend_ = CreateSdlAudioBackend(mixer_, options);
    }
    if (!backend_) backend_ = CreateNullAudioBackend(options);
    mixer_.SetLock(backend_.get());
    Live().push_back(this);
}

void Audio::OpenInBackground(const AudioOptions& options) {
    // The worker only reads the mixer's rate; the device it opens stays paused until
    // Poll has put its lock on the mixer.
    opening_ = std::async(std::launch::async, [this, options] {
        Probe probe;
        probe.backend = OpenSdlAudioBackend(mixer_, options, probe.line);
        SDL_TLSCleanup();  // SDL keeps per-thread data (its error text) it frees only on its own threads
        return probe;
    });
}

void Audio::OpenLater() {
    if (!later_) return;
    OpenInBackground(*later_);
    later_.reset();
}

Audio::~Audio() {
    // A probe still running ends first; a device it opened closes unused.
    if (opening_.valid()) opening_.get();
    // The device thread stops before the mixer it reads goes away.
    backend_.reset();
    mixer_.SetLock(nullptr);
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Audio& Audio::Current() {
    if (!Live().empty()) return *Live().back();
    static Audio fallback(AudioOptions{.headless = true});
    return fallback;
}

Mixer& Audio::mixer() {
    Poll();
    backend_->Sync(mixer_);
    return mixer_;
}

void Audio::Poll(bool wait) {
    if (!opening_.valid()) return;
    if (!wait && opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    Probe probe = opening_.get();
    Debug::Log("{0}", probe.line);
    if (!probe.backend) return;  // the silent backend stays
    // Voices catch up with the clock silently, then the device plays on from there.
    backend_->Sync(mixer_);
    mixer_.SetLock(probe.backend.get());
    backend_ = std::move(probe.backend);
    backend_->SetPaused(paused_);
}

void Audio::SetPaused(bool paused) {
    paused_ = paused;
    backend_->SetPaused(paused);
}

}  // namespace tl
