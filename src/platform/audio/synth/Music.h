// Music written as note data, rendered by the synthesiser into one loopable clip.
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

// Reads resources/<path>, parses and renders it; null and a logged error on failure.
AudioClipPtr LoadMusic(std::string_view resourcePath, int sampleRate = 48000);

}  // namespace tl::synth
