// GameSounds: the game's sound effects, designed here and synthesised once at start,
// and its music tracks (note data under resources/music/, rendered on first use).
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
    // The clip of an effect (rendering all of them on first use); null and a logged
    // error for an unknown name.
    static tl::AudioClipPtr Get(std::string_view name);
    // clear1 .. clear3 for 1, 2, 3 or more lines.
    static tl::AudioClipPtr Clear(int lines);
    // praise1 .. praise5, clamped.
    static tl::AudioClipPtr Praise(int level);
    // Renders every effect now (idempotent). Returns the milliseconds it took.
    static double Prepare();

    // The designs themselves, in registry order (tests and tools render them).
    static const std::vector<tl::synth::Sound>& Designs();

    // Music tracks, by index: resources/music/<name>.txt.
    static const std::vector<std::string>& MusicNames();
    // Starts rendering every track on worker threads (about 150 ms each), so the first
    // Music() call does not stall a frame. Main thread; idempotent.
    static void PrepareMusic();
    // The rendered track, waiting for its render if it is still running (or starting it);
    // null (logged) for a bad index or resource.
    static tl::AudioClipPtr Music(int index);
};
