// The silent backend: no device; voices advance on the engine's real-time clock.
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace tl {

namespace {

class NullAudioBackend final : public AudioBackend {
  public:
    explicit NullAudioBackend(int rate) : rate_(rate) {}
    const char* name() const override { return "null"; }
    bool silent() const override { return true; }
    void SetPaused(bool paused) override { paused_ = paused; }

    void Sync(Mixer& mixer) override {
        // The engine's clock when one runs (fixed steps in tests), else the wall clock.
        const Engine* engine = Engine::Current();
        const double now = engine ? engine->Realtime() : Time::realtimeSinceStartup();
        // Whole output frames since the clock's origin, so steps never drift.
        const int64_t frame = std::llround(now * rate_);
        if (engine != engine_ || frame < lastFrame_) {
            engine_ = engine;  // a new clock: start counting from here
        } else if (!paused_) {
            mixer.Advance(frame - lastFrame_);
        }
        lastFrame_ = frame;
    }

  private:
    int rate_;
    const Engine* engine_ = nullptr;
    int64_t lastFrame_ = 0;
    bool paused_ = false;
};

}  // namespace

std::unique_ptr<AudioBackend> CreateNullAudioBackend(const AudioOptions& options) {
    return std::make_unique<NullAudioBackend>(options.sampleRate > 0 ? options.sampleRate : 48000);
}

}  // namespace tl
