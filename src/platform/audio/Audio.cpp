#include "platform/audio/Audio.h"

#include <algorithm>
#include <vector>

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
    if (!options.headless) backend_ = CreateSdlAudioBackend(mixer_, options);
    if (!backend_) backend_ = CreateNullAudioBackend(options);
    mixer_.SetLock(backend_.get());
    Live().push_back(this);
}

Audio::~Audio() {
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
    backend_->Sync(mixer_);
    return mixer_;
}

}  // namespace tl
