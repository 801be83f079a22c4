#include "sound/GameSounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <optional>
#include <thread>

#include "platform/audio/synth/Music.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

using namespace tl;

namespace {

using synth::FilterType;
using synth::Sound;
using synth::Tone;
using synth::Wave;

float N(std::string_view note) {
    return synth::NoteFrequency(note);
}

// A struck tone: fast attack, decays to nothing; partials make it a bell.
Tone Strike(Wave wave, float freq, float start, float decay, float gain) {
    Tone t;
    t.wave = wave;
    t.frequency = freq;
    t.start = start;
    t.envelope = {0.003f, decay, 0.0f, 0.03f};
    t.hold = 0.003f + decay;
    t.gain = gain;
    return t;
}

void Bell(Sound& s, std::string_view note, float start, float decay, float gain) {
    const float f = N(note);
    s.tones.push_back(Strike(Wave::Sine, f, start, decay, gain));
    s.tones.push_back(Strike(Wave::Sine, f * 2.0f, start, decay * 0.5f, gain * 0.3f));
    s.tones.push_back(Strike(Wave::Sine, f * 3.0f, start, decay * 0.25f, gain * 0.12f));
}

Tone Noise(float start, float length, float gain, FilterType type, float cutoff, float cutoffEnd = 0,
           float q = 0.7f) {
    Tone t;
    t.wave = Wave::Noise;
    t.start = start;
    t.envelope = {length * 0.3f, length * 0.7f, 0.0f, 0.02f};
    t.hold = length;
    t.gain = gain;
    t.filter = {type, cutoff, cutoffEnd, q};
    return t;
}

// A low thump: a sine falling an octave, the body of a block landing.
Tone Thump(float freq, float start, float decay, float gain) {
    Tone t = Strike(Wave::Sine, freq, start, decay, gain);
    t.frequencyEnd = freq * 0.5f;
    t.sweepTime = decay;
    return t;
}

// A struck triangle that rises from one note to another: the lift of a pick or a turn.
Tone Rise(std::string_view from, std::string_view to, float decay, float gain, float sweep) {
    Tone t = Strike(Wave::Triangle, N(from), 0, decay, gain);
    t.frequencyEnd = N(to);
    t.sweepTime = sweep;
    return t;
}

// A landing: the falling thump of the body, a low-passed burst of noise where it meets the
// board, a small triangle tick on top.
struct Landing {
    std::string_view body;
    float bodyDecay, bodyGain;
    float contactLength, contactGain, contactCutoff;
    std::string_view tick;
    float tickStart, tickDecay, tickGain;
};

Sound Land(std::string name, float volume, const Landing& l) {
    Sound s{std::move(name), {}, volume};
    s.tones.push_back(Thump(N(l.body), 0, l.bodyDecay, l.bodyGain));
    s.tones.push_back(Noise(0, l.contactLength, l.contactGain, FilterType::LowPass, l.contactCutoff));
    s.tones.push_back(Strike(Wave::Triangle, N(l.tick), l.tickStart, l.tickDecay, l.tickGain));
    return s;
}

Sound Pick() {
    Sound s{"pick", {}, 0.45f};
    s.tones.push_back(Rise("E5", "G5", 0.09f, 0.6f, 0.05f));
    s.tones.push_back(Strike(Wave::Sine, N("E6"), 0.0f, 0.04f, 0.15f));
    return s;
}

Sound Place() {
    return Land("place", 0.6f, {"G3", 0.12f, 0.8f, 0.035f, 0.25f, 1800, "C5", 0.005f, 0.08f, 0.2f});
}

Sound DropFail() {
    Sound s{"drop_fail", {}, 0.42f};
    for (auto [note, start, length] : {std::tuple{"E4", 0.0f, 0.08f}, std::tuple{"C4", 0.1f, 0.16f}}) {
        Tone t;
        t.wave = Wave::Square;
        t.duty = 0.3f;
        t.frequency = N(note);
        t.start = start;
        t.hold = length;
        t.envelope = {0.005f, 0.05f, 0.6f, 0.06f};
        t.gain = 0.5f;
        t.filter = {FilterType::LowPass, 1400, 600, 0.7f};
        s.tones.push_back(t);
    }
    return s;
}

Sound Start() {
    Sound s{"start", {}, 0.6f};
    const char* notes[] = {"C5", "E5", "G5", "C6"};
    for (int i = 0; i < 4; ++i)
        Bell(s, notes[i], 0.08f * i, i == 3 ? 0.7f : 0.3f, 0.5f);
    Tone pad;
    pad.wave = Wave::Triangle;
    pad.frequency = N("C4");
    pad.detuneCents = 6;
    pad.hold = 0.4f;
    pad.envelope = {0.15f, 0.2f, 0.6f, 0.4f};
    pad.gain = 0.25f;
    s.tones.push_back(pad);
    return s;
}

Sound Fail() {
    Sound s{"fail", {}, 0.5f};
    const char* notes[] = {"G4", "E4", "D4", "C4"};
    for (int i = 0; i < 4; ++i) {
        Tone t;
        t.wave = Wave::Triangle;
        t.frequency = N(notes[i]);
        t.start = 0.18f * i;
        t.hold = i == 3 ? 0.5f : 0.14f;
        t.envelope = {0.01f, 0.1f, 0.6f, i == 3 ? 0.5f : 0.08f};
        t.gain = 0.5f;
        t.vibratoRate = i == 3 ? 5.0f : 0.0f;
        t.vibratoCents = 12;
        t.filter = {FilterType::LowPass, 1600, 700, 0.7f};
        s.tones.push_back(t);
    }
    return s;
}

// Brighter per line: a wider whoosh, a higher and fuller chord.
Sound ClearDesign(int lines) {
    static const std::vector<std::vector<const char*>> chords = {
        {"C5", "G5"}, {"E5", "G5", "C6"}, {"G5", "C6", "E6", "G6"}};
    const int i = std::clamp(lines, 1, 3) - 1;
    Sound s{"clear" + std::to_string(i + 1), {}, 0.55f + 0.05f * i};
    s.tones.push_back(Noise(0, 0.3f + 0.05f * i, 0.35f, FilterType::BandPass, 600.0f + 200.0f * i,
                            3000.0f + 2500.0f * i, 1.2f));
    const auto& chord = chords[static_cast<size_t>(i)];
    for (size_t k = 0; k < chord.size(); ++k)
        Bell(s, chord[k], 0.05f + 0.045f * k, 0.45f + 0.1f * i, 0.4f);
    if (i == 2) {
        Tone shimmer = Strike(Wave::Sine, N("C7"), 0.25f, 0.35f, 0.12f);
        shimmer.vibratoRate = 9;
        shimmer.vibratoCents = 20;
        s.tones.push_back(shimmer);
    }
    return s;
}

Sound Click() {
    Sound s{"click", {}, 0.35f};
    s.tones.push_back(Strike(Wave::Sine, N("G6"), 0, 0.03f, 0.7f));
    s.tones.push_back(Strike(Wave::Triangle, N("G5"), 0, 0.02f, 0.3f));
    return s;
}

Sound Best() {
    Sound s{"best", {}, 0.7f};
    const char* run[] = {"C5", "E5", "G5"};
    for (int i = 0; i < 3; ++i)
        Bell(s, run[i], 0.1f * i, 0.25f, 0.45f);
    for (const char* note : {"C5", "E5", "G5", "C6"}) {
        Tone t;
        t.wave = Wave::Saw;
        t.detuneCents = 8;
        t.frequency = N(note);
        t.start = 0.3f;
        t.hold = 0.6f;
        t.envelope = {0.04f, 0.3f, 0.5f, 0.6f};
        t.gain = 0.16f;
        t.filter = {FilterType::LowPass, 2500, 900, 0.7f};
        s.tones.push_back(t);
    }
    Bell(s, "E6", 0.5f, 0.5f, 0.25f);
    Bell(s, "G6", 0.62f, 0.5f, 0.2f);
    Bell(s, "C7", 0.74f, 0.6f, 0.15f);
    return s;
}

Sound Tick() {
    Sound s{"tick", {}, 0.35f};
    s.tones.push_back(Strike(Wave::Sine, N("A5"), 0, 0.04f, 0.7f));
    s.tones.push_back(Noise(0, 0.008f, 0.2f, FilterType::HighPass, 5000));
    return s;
}

// Five chimes, each starting higher in the pentatonic scale and ringing a little longer.
Sound PraiseDesign(int level) {
    static const char* scale[] = {"C5", "D5", "E5", "G5", "A5", "C6", "D6", "E6", "G6", "A6"};
    const int k = std::clamp(level, 1, 5) - 1;
    Sound s{"praise" + std::to_string(k + 1), {}, 0.5f + 0.03f * k};
    for (int n = 0; n < 3; ++n)
        Bell(s, scale[k + 2 * n], 0.07f * n, 0.4f + 0.08f * k, 0.4f);
    if (k >= 2) Bell(s, scale[k + 5], 0.24f, 0.5f, 0.2f);
    return s;
}

Sound Punch() {
    return Land("punch", 0.5f, {"A2", 0.07f, 0.9f, 0.02f, 0.3f, 2500, "A4", 0, 0.03f, 0.15f});
}

Sound Rotate() {
    Sound s{"rotate", {}, 0.4f};
    s.tones.push_back(Noise(0, 0.11f, 0.3f, FilterType::BandPass, 1500, 4500, 1.5f));
    s.tones.push_back(Rise("D5", "G5", 0.1f, 0.4f, 0.08f));
    return s;
}

Sound Park() {
    Sound s{"park", {}, 0.45f};
    s.tones.push_back(Strike(Wave::Sine, N("G5"), 0, 0.08f, 0.5f));
    s.tones.push_back(Strike(Wave::Sine, N("C5"), 0.07f, 0.14f, 0.5f));
    s.tones.push_back(Thump(N("C3"), 0.07f, 0.1f, 0.5f));
    return s;
}

// The effects, rendered by a few worker threads in registry order; each clip is a future
// of its own, so asking for one waits only for that one.
struct Registry {
    std::map<std::string, std::shared_future<AudioClipPtr>, std::less<>> clips;
    std::vector<std::future<void>> workers;  // waited for when the registry goes
    std::chrono::steady_clock::time_point begin;
    double milliseconds = -1;  // all rendered, once Prepare has seen it
};

Registry& Effects() {
    // The designs first: the workers read them until the registry has waited for them.
    GameSounds::Designs();
    static Registry registry;
    return registry;
}

void StartEffects(Registry& r) {
    if (!r.clips.empty()) return;
    r.begin = std::chrono::steady_clock::now();
    const std::vector<Sound>& designs = GameSounds::Designs();
    auto promises = std::make_shared<std::vector<std::promise<AudioClipPtr>>>(designs.size());
    for (size_t i = 0; i < designs.size(); ++i)
        r.clips[designs[i].name] = (*promises)[i].get_future().share();
    auto next = std::make_shared<std::atomic<size_t>>(0);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t count = std::min<size_t>({4, cores, designs.size()});
    for (size_t w = 0; w < count; ++w)
        r.workers.push_back(std::async(std::launch::async, [&designs, promises, next] {
            for (size_t i = (*next)++; i < designs.size(); i = (*next)++)
                (*promises)[i].set_value(synth::Render(designs[i]));
        }));
}

}  // namespace

const std::vector<synth::Sound>& GameSounds::Designs() {
    static const std::vector<Sound> designs = [] {
        std::vector<Sound> d = {Pick(),         Place(),        DropFail(), Start(), Fail(), ClearDesign(1),
                                ClearDesign(2), ClearDesign(3), Click(),    Best(),  Tick()};
        for (int level = 1; level <= 5; ++level)
            d.push_back(PraiseDesign(level));
        d.push_back(Punch());
        d.push_back(Rotate());
        d.push_back(Park());
        return d;
    }();
    return designs;
}

void GameSounds::PrepareInBackground() {
    StartEffects(Effects());
}

double GameSounds::Prepare() {
    Registry& r = Effects();
    StartEffects(r);
    if (r.milliseconds < 0) {
        for (auto& [name, clip] : r.clips)
            clip.wait();
        r.milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - r.begin).count();
    }
    return r.milliseconds;
}

AudioClipPtr GameSounds::Get(std::string_view name) {
    Registry& r = Effects();
    StartEffects(r);
    const auto it = r.clips.find(name);
    if (it == r.clips.end()) {
        Debug::LogError("GameSounds: no sound '{0}'", name);
        return nullptr;
    }
    return it->second.get();
}

AudioClipPtr GameSounds::Clear(int lines) {
    return Get("clear" + std::to_string(std::clamp(lines, 1, 3)));
}

AudioClipPtr GameSounds::Praise(int level) {
    return Get("praise" + std::to_string(std::clamp(level, 1, 5)));
}

const std::vector<std::string>& GameSounds::MusicNames() {
    // The first two keep their places: a track's index is what the chooser stores.
    static const std::vector<std::string> names = {"lanterns", "tide",   "sunlit",
                                                   "pebbles",  "clouds", "kites"};
    return names;
}

const std::string& GameSounds::MusicTitle(int index) {
    // Parsed, not scanned, so the title is the very one the render names its clip after.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> out;
        for (const std::string& name : MusicNames()) {
            const std::string path = "music/" + name + ".txt";
            const auto text = Resources::LoadText(path);
            const auto score = text ? synth::ParseMusic(*text, path) : std::nullopt;
            out.push_back(score && !score->title.empty() ? score->title : name);
        }
        return out;
    }();
    static const std::string none;
    return index >= 0 && index < static_cast<int>(titles.size()) ? titles[static_cast<size_t>(index)] : none;
}

namespace {

// One streamed clip per track, shared by every caller: a voice renders only the few seconds
// around its playhead, so a list of every track costs only their scores. Every shipped track
// mixes under the renderer's limit (music_tracks_test holds them there), so no measuring pass
// runs at start: it would cost about 1.5 s of a core for nothing.
struct Track {
    AudioClipPtr clip;
};

std::map<int, Track>& Tracks() {
    static std::map<int, Track> tracks;
    return tracks;
}

const AudioClipPtr& StartTrack(int index) {
    auto& tracks = Tracks();
    if (auto it = tracks.find(index); it != tracks.end()) return it->second.clip;
    const std::string path = "music/" + GameSounds::MusicNames()[static_cast<size_t>(index)] + ".txt";
    // Reading and parsing (which logs) stay on this thread; only the pure measure moves.
    const auto text = Resources::LoadText(path);
    if (!text) Debug::LogError("GameSounds: no music resource '{0}'", path);
    auto score = text ? synth::ParseMusic(*text, path) : std::nullopt;
    Track& track = tracks[index];
    if (!score || score->seconds() <= 0) return track.clip;  // null
    auto stream = std::make_shared<synth::MusicStream>(*score);
    track.clip = synth::StreamedMusicClip(stream, score->title.empty() ? "music" : score->title);
    stream->AssumeUnderLimit();
    return track.clip;
}

}  // namespace

void GameSounds::PrepareMusic() {
    for (int i = 0; i < static_cast<int>(MusicNames().size()); ++i)
        StartTrack(i);
}

AudioClipPtr GameSounds::Music(int index) {
    if (index < 0 || index >= static_cast<int>(MusicNames().size())) {
        Debug::LogError("GameSounds: no music track {0}", index);
        return nullptr;
    }
    return StartTrack(index);
}
