// Music written as note data, rendered by the synthesiser into one loopable clip, or streamed
// (made a window at a time as it plays).
//
// The text format, one statement a line ('#' at a line's start or after a space
// starts a comment; a '#' inside a note name is a sharp):
//   title Evening Lanterns
//   tempo 84                 beats per minute
//   beats 64                 loop length in beats (default: the longest part)
//   instrument pad wave=saw attack=0.3 decay=0.5 sustain=0.6 release=1 gain=0.2
//              pan=-0.3 cutoff=1800 cutoffEnd=900 q=0.8 detune=8 vibrato=5,6 duty=0.5
//              legato=0.95 sweep=0.5,0.05 seed=3       (keys optional, any order)
//   pad: C4+E4+G4:4 A3+C4+E4:4 | r:2 G4:1@0.7 E4:1 *2
// A part line appends notes to that instrument: NOTE:BEATS, chords joined by '+',
// 'r' for a rest, '@v' for a velocity 0..1, '|' bar lines are ignored, and a
// trailing '*N' repeats the line's notes N times.
// A bad line is logged with its number and text and skipped; the rest still plays.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/synth/Synth.h"

namespace tl::synth {

struct MusicNote {
    float beat = 0;   // start
    float beats = 1;  // written length
    float frequency = 0;
    float velocity = 1;
};

struct MusicPart {
    std::string name;
    Tone tone;             // the instrument; frequency, start and hold come from each note
    float legato = 0.9f;   // share of the written length held before the release
    float sweepRatio = 0;  // each note's pitch glides to frequency * ratio ...
    float sweepBeats = 0;  // ... over this many beats (0: no glide)
    float cursor = 0;      // beats written so far
    std::vector<MusicNote> notes;
};

struct MusicScore {
    std::string title;
    float tempo = 100;
    float beats = 0;  // loop length
    std::vector<MusicPart> parts;
    int badLines = 0;
    float seconds() const { return beats * 60.0f / tempo; }
};

// Null only when nothing playable is left (no notes at all).
std::optional<MusicScore> ParseMusic(std::string_view text, std::string_view sourceName);

// A stereo 16-bit clip of exactly score.seconds(); release tails that run past the
// end come back at the start, so the clip loops without a seam. A mix hotter than
// 0.95 is scaled down to it. Logs only for an empty score (check seconds() > 0 first
// to call it from a worker thread: it touches nothing shared).
AudioClipPtr RenderMusic(const MusicScore& score, int sampleRate = 48000);

// The same samples as RenderMusic, made a window at a time for a streamed clip: each window
// is mixed from the tones that sound in it, in the whole render's order, so it equals that
// part of RenderMusic's clip exactly. A tone is computed from its own start; one still
// sounding at a window's end is carried into the next window read, so reading in order
// (the loop's start after its end) computes every sample once. The scale of a too-hot mix
// needs the loop's peak: MeasurePeak renders the whole loop once, in small pieces (as long
// as RenderMusic takes, in a few tens of kilobytes); the stream is Ready once it has.
class MusicStream final : public AudioStream {
  public:
    MusicStream(const MusicScore& score, int sampleRate = 48000);

    int sampleRate() const { return rate_; }
    int64_t frames() const { return frames_; }
    // Any thread; once (a second caller waits for the first). A reader that needs the scale
    // before it is known measures it itself.
    void MeasurePeak() const;
    // For a score known to mix under the limit (the shipped tracks are held there by a test):
    // Ready at once with no measuring pass; a hotter mix would be clipped instead of scaled.
    void AssumeUnderLimit() const;
    float peak() const { return peak_; }  // after MeasurePeak

    bool Ready() const override { return measured_.load(std::memory_order_acquire); }
    std::unique_ptr<Reader> Open() const override;

    // The tones one window leaves sounding, for the window after it.
    struct Carry;
    // Adds the unscaled mix of frames [first, first + count) into `mix` (interleaved stereo).
    // With a carry, goes on with its tones when this window starts where its last one ended,
    // and leaves it this window's.
    void MixWindow(int64_t first, int64_t count, float* mix, Carry* carry = nullptr) const;

  private:
    struct Voice {
        Tone tone;
        int64_t first, end;  // frames before any wrap
    };
    int rate_;
    int64_t frames_ = 0;
    std::vector<Voice> voices_;  // in the whole render's order
    mutable std::once_flag measure_;
    mutable std::atomic<bool> measured_{false};
    mutable float peak_ = 0;
};

// A streamed clip of `stream` (null for an empty score). The clip plays once the stream is
// Ready: call stream->MeasurePeak() on a worker thread.
AudioClipPtr StreamedMusicClip(std::shared_ptr<const MusicStream> stream, std::string name);

// Reads resources/<path>, parses and renders it; null and a logged error on failure.
AudioClipPtr LoadMusic(std::string_view resourcePath, int sampleRate = 48000);

}  // namespace tl::synth
