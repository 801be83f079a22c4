// The synthesiser: tones built from an oscillator, an ADSR envelope, a pitch sweep
// and a state-variable filter, summed and rendered once into an AudioClip.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace tl::synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };

// Times in seconds; sustain is a level 0..1 held until the release.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.1f;
    float sustain = 0.0f;
    float release = 0.05f;
};

enum class FilterType { None, LowPass, HighPass, BandPass };

struct Filter {
    FilterType type = FilterType::None;
    float cutoff = 8000;       // Hz
    float cutoffEnd = 0;       // Hz at the tone's end, exponential sweep; 0 keeps cutoff
    float resonance = 0.707f;  // Q
};

struct Tone {
    Wave wave = Wave::Sine;
    float frequency = 440;   // Hz
    float frequencyEnd = 0;  // pitch sweep target, Hz; 0 keeps the pitch
    float sweepTime = 0;     // seconds the sweep takes; 0: until the release ends
    float duty = 0.5f;       // square waves
    float detuneCents = 0;   // a second oscillator this far above, for width
    float vibratoRate = 0;   // Hz
    float vibratoCents = 0;
    float start = 0;    // seconds after the sound begins
    float hold = 0.1f;  // seconds from start to the release
    Envelope envelope;
    float gain = 0.5f;
    float pan = 0;  // -1 .. 1, stereo sounds only
    Filter filter;
    uint32_t seed = 1;  // noise
};

// Seconds from the sound's start to the end of this tone's release.
float ToneEnd(const Tone& tone);

struct Sound {
    std::string name;
    std::vector<Tone> tones;
    // When > 0, the result is scaled so its largest sample is exactly this.
    float peak = 0;
    bool stereo = false;
};

// Seconds: the latest tone end.
float Length(const Sound& sound);

// Adds one tone into interleaved `buffer` (frames x channels). With wrap, samples past
// the end continue at the start, which keeps a loop seamless.
void RenderTone(const Tone& tone, float* buffer, int64_t frames, int channels, int sampleRate,
                bool wrap = false);

// The frames a tone writes, counted from the buffer's start before any wrap: [first, first + count).
struct ToneSpan {
    int64_t first = 0;
    int64_t count = 0;
};
ToneSpan Span(const Tone& tone, int sampleRate);

// A tone part way through its render: what a window left, the next one goes on from, so
// windows rendered one after another compute every sample once and give exactly what one
// render of the whole buffer gives.
class ToneCursor {
  public:
    ToneCursor(const Tone& tone, int sampleRate, int channels);
    ~ToneCursor();
    ToneCursor(ToneCursor&&) noexcept;
    ToneCursor& operator=(ToneCursor&&) noexcept;

    // Adds what lands on frames [windowFirst, windowFirst + windowFrames) of the `frames`-long
    // buffer into `window`, computing the tone on to the last such sample. The samples already
    // computed are not written again: a window that does not go on from the last one's end
    // needs a new cursor.
    void Render(float* window, int64_t windowFirst, int64_t windowFrames, int64_t frames, bool wrap);
    int64_t first() const;  // as Span
    int64_t count() const;
    int64_t done() const;  // samples computed so far

    struct State;

  private:
    std::unique_ptr<State> state_;
};

// RenderTone into a window of the same buffer: adds only what lands on frames
// [windowFirst, windowFirst + windowFrames) of the `frames`-long buffer, into `window` (that many
// frames). The tone is still computed from its start, so the window gets exactly the values the
// whole buffer would.
void RenderToneWindow(const Tone& tone, float* window, int64_t windowFirst, int64_t windowFrames,
                      int64_t frames, int channels, int sampleRate, bool wrap);

// Renders into a float clip of exactly Length(sound) seconds.
AudioClipPtr Render(const Sound& sound, int sampleRate = 48000);

// Scientific pitch ("A4" = 440 Hz, "C#5", "Bb3"); 0 for an unreadable name.
float NoteFrequency(std::string_view name);

}  // namespace tl::synth
