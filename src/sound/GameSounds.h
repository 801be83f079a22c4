// GameSounds: the game's sound effects, designed here and synthesised once on worker
// threads from the start, and its music tracks (note data under resources/music/,
// streamed: rendered as they play).
//
// Everything is tuned to C major / A minor pentatonic, so effects and music never
// clash; the three clear sounds get brighter with every extra line.
//
// Effects by name: pick, place, drop_fail, start, fail, clear1, clear2, clear3, click,
// best, tick, praise1 .. praise5, punch, rotate, park.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/synth/Synth.h"

class GameSounds {
  public:
    // The clip of an effect, waiting for its render if it is still running (and starting
    // them all if none is); null and a logged error for an unknown name. Main thread.
    static tl::AudioClipPtr Get(std::string_view name);
    // clear1 .. clear3 for 1, 2, 3 or more lines.
    static tl::AudioClipPtr Clear(int lines);
    // praise1 .. praise5, clamped.
    static tl::AudioClipPtr Praise(int level);
    // Starts rendering every effect on worker threads, so the first Get() seldom waits
    // and the caller goes on at once. Main thread; idempotent.
    static void PrepareInBackground();
    // Renders every effect now, waiting for the workers (idempotent). Returns the
    // milliseconds from the start of the render until all were done.
    static double Prepare();

    // The designs themselves, in registry order (tests and tools render them).
    static const std::vector<tl::synth::Sound>& Designs();

    // Music tracks, by index: resources/music/<name>.txt.
    static const std::vector<std::string>& MusicNames();
    // The name the music chooser shows: the track's `title` line (its file name without
    // one); empty for a bad index. Reads the note data once, without rendering it.
    static const std::string& MusicTitle(int index);
    // The volume music plays at, under the effects (which play at 1): the tracks are mixed
    // to one loudness, and at this volume they sit well below the effects' loudness
    // (tools/music_report.sh shows both).
    static constexpr float kMusicVolume = 0.7f;
    // Reads every track and starts measuring its loudness on worker threads (about 4 ms of a
    // core per second of music), so a first Play seldom waits. Main thread; idempotent.
    static void PrepareMusic();
    // The track as a streamed clip (the same one on every call): its samples are rendered
    // a second at a time, ahead of each voice playing it, so it costs memory only while it
    // plays. Returns at once; a voice started before its loudness is known waits, silent, for
    // it. Null (logged) for a bad index or resource.
    static tl::AudioClipPtr Music(int index);
};
