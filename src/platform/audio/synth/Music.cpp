/*
 * Turns a text score into stereo music. Parser reads it line by line into instrument parts with
 * notes placed in beats, ScoreTones makes each note inside the loop a tone timed in seconds, and
 * MixWindow sums the tones that touch a range of frames, wrapping what rings past the loop's end
 * to its start. RenderMusic mixes the whole loop into one clip, while the readers of a MusicStream
 * mix it piece by piece. The peak must be known before samples are scaled to 16 bits, so a
 * reader's first Read may walk the entire loop.
 */
#include "platform/audio/synth/Music.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

namespace tl::synth {

namespace {

// Also removes the carriage return that CRLF line ends leave before the newline.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// A # starts a comment only at the start or after a blank, so a sharp inside a word, such as F#4,
// survives.
std::string_view StripComment(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '#' && (i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t')) return s.substr(0, i);
    return s;
}

std::vector<std::string_view> Words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
            ++i;
        size_t j = i;
        while (j < s.size() && s[j] != ' ' && s[j] != '\t')
            ++j;
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole of s must be a finite number: "1.5x" and "inf" fail. out may already be overwritten
// when this returns false, so callers must discard it then.
bool ParseFloat(std::string_view s, float& out) {
    if (s.empty()) return false;
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool ParseWave(std::string_view s, Wave& out) {
    static constexpr std::pair<std::string_view, Wave> kWaves[] = {{"sine", Wave::Sine},
                                                                   {"triangle", Wave::Triangle},
                                                                   {"square", Wave::Square},
                                                                   {"saw", Wave::Saw},
                                                                   {"noise", Wave::Noise}};
    for (auto& [name, wave] : kWaves)
        if (s == name) {
            out = wave;
            return true;
        }
    return false;
}

bool ParseFilter(std::string_view s, FilterType& out) {
    if (s == "lowpass")
        out = FilterType::LowPass;
    else if (s == "highpass")
        out = FilterType::HighPass;
    else if (s == "bandpass")
        out = FilterType::BandPass;
    else if (s == "none")
        out = FilterType::None;
    else
        return false;
    return true;
}

// Two numbers "a,b".
bool ParsePair(std::string_view s, float& a, float& b) {
    const size_t comma = s.find(',');
    return comma != std::string_view::npos && ParseFloat(s.substr(0, comma), a) &&
           ParseFloat(s.substr(comma + 1), b);
}

// Builds the score one line at a time. Statement and its helpers return an error text, empty for
// success; Line logs and counts it, and parsing continues. source_ is a view, so the name must
// outlive the parser.
class Parser {
  public:
    explicit Parser(std::string_view source) : source_(source) {}

    void Line(int number, std::string_view raw) {
        const std::string_view line = Trim(StripComment(raw));
        if (line.empty()) return;
        std::string error = Statement(line);
        if (!error.empty()) {
            ++score.badLines;
            Debug::LogError("Music '{0}' line {1}: {2}: \"{3}\"", source_, number, error, Trim(raw));
        }
    }

    MusicScore score;

  private:
    std::string Statement(std::string_view line) {
        const auto words = Words(line);
        const std::string_view head = words[0];
        if (head == "title") {
            score.title = std::string(Trim(line.substr(5)));
            return {};
        }
        if (head == "tempo" || head == "beats") {
            float v = 0;
            if (words.size() != 2 || !ParseFloat(words[1], v)) return "expected one number";
            if (head == "tempo") {
                if (v < 20 || v > 400) return "tempo out of range 20..400";
                score.tempo = v;
            } else {
                if (v <= 0 || v > 4096) return "beats out of range";
                score.beats = v;
            }
            return {};
        }
        if (head == "instrument") return Instrument(words);
        // The first colon must end the first word: "bass: C2:1" names the part bass, while "bass :
        // C2:1" and "bass:C2:1" are unknown statements.
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos && colon == head.size() - 1)
            return Part(head.substr(0, colon), line.substr(colon + 1));
        return "unknown statement '" + std::string(head) + "'";
    }

    // Fills a local part and adds it to the score only once all words have parsed and the name
    // proves new, so a bad line leaves no half-set instrument and a duplicate keeps the first
    // definition.
    std::string Instrument(const std::vector<std::string_view>& words) {
        if (words.size() < 2) return "instrument without a name";
        MusicPart part;
        part.name = std::string(words[1]);
        part.tone.envelope = {0.01f, 0.2f, 0.5f, 0.3f};
        part.tone.gain = 0.3f;
        // Words apply from left to right, and the order can matter: "cutoff=800 filter=none" ends
        // with no filter, "filter=none cutoff=800" with a low pass.
        for (size_t i = 2; i < words.size(); ++i) {
            const std::string_view w = words[i];
            const size_t eq = w.find('=');
            if (eq == std::string_view::npos) return "expected key=value, got '" + std::string(w) + "'";
            const std::string_view key = w.substr(0, eq), value = w.substr(eq + 1);
            Tone& t = part.tone;
            bool ok = true;
            float seed = -1;
            const std::pair<std::string_view, float*> numbers[] = {{"attack", &t.envelope.attack},
                                                                   {"decay", &t.envelope.decay},
                                                                   {"sustain", &t.envelope.sustain},
                                                                   {"release", &t.envelope.release},
                                                                   {"gain", &t.gain},
                                                                   {"pan", &t.pan},
                                                                   {"cutoff", &t.filter.cutoff},
                                                                   {"cutoffEnd", &t.filter.cutoffEnd},
                                                                   {"q", &t.filter.resonance},
                                                                   {"detune", &t.detuneCents},
                                                                   {"duty", &t.duty},
                                                                   {"legato", &part.legato},
                                                                   {"seed", &seed}};
            float* number = nullptr;
            for (auto& [name, target] : numbers)
                if (key == name) number = target;
            if (key == "wave")
                ok = ParseWave(value, t.wave);
            else if (key == "filter")
                ok = ParseFilter(value, t.filter.type);
            else if (key == "vibrato")
                ok = ParsePair(value, t.vibratoRate, t.vibratoCents);
            else if (key == "sweep")
                ok = ParsePair(value, part.sweepRatio, part.sweepBeats) && part.sweepRatio > 0;
            else if (number)
                ok = ParseFloat(value, *number);
            else
                return "unknown key '" + std::string(key) + "'";
            // A cutoff alone means a low-pass filter.
            if (ok && key == "cutoff" && t.filter.type == FilterType::None)
                t.filter.type = FilterType::LowPass;
            if (ok && seed >= 1) t.seed = static_cast<uint32_t>(seed);
            if (!ok) return "bad value for '" + std::string(key) + "'";
        }
        for (auto& p : score.parts)
            if (p.name == part.name) return "instrument '" + part.name + "' defined twice";
        score.parts.push_back(std::move(part));
        return {};
    }

    // Adds a line of notes to an instrument defined earlier in the text. Each part has its own
    // cursor, so its lines follow one another while different parts sound together. "C4:1 r:1
    // E4+G4:2 *2" puts notes at beats 0, 2 and 2, then 4, 6 and 6, and moves the cursor by 8.
    std::string Part(std::string_view name, std::string_view body) {
        MusicPart* part = nullptr;
        for (auto& p : score.parts)
            if (p.name == name) part = &p;
        if (!part) return "no instrument '" + std::string(name) + "'";
        auto words = Words(body);
        int repeat = 1;
        // The repeat count comes off before the notes are read; a lone * stays in and fails as a
        // note without a length.
        if (!words.empty() && words.back().size() > 1 && words.back()[0] == '*') {
            const std::string_view n = words.back().substr(1);
            auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), repeat);
            if (ec != std::errc() || ptr != n.data() + n.size() || repeat < 1 || repeat > 256)
                return "bad repeat '" + std::string(words.back()) + "'";
            words.pop_back();
        }
        // Parsed whole before anything is kept, so a bad line leaves the part as it was.
        std::vector<MusicNote> line;
        float beat = 0;
        for (std::string_view w : words) {
            if (w == "|") continue;
            const size_t colon = w.find(':');
            if (colon == std::string_view::npos) return "note '" + std::string(w) + "' has no length";
            std::string_view length = w.substr(colon + 1);
            float velocity = 1;
            if (const size_t at = length.find('@'); at != std::string_view::npos) {
                if (!ParseFloat(length.substr(at + 1), velocity) || velocity < 0 || velocity > 1)
                    return "bad velocity in '" + std::string(w) + "'";
                length = length.substr(0, at);
            }
            float beats = 0;
            if (!ParseFloat(length, beats) || beats <= 0) return "bad length in '" + std::string(w) + "'";
            std::string_view chord = w.substr(0, colon);
            if (chord != "r") {
                while (!chord.empty()) {
                    const size_t plus = chord.find('+');
                    const std::string_view pitch = chord.substr(0, plus);
                    const float f = NoteFrequency(pitch);
                    if (f <= 0) return "unknown note '" + std::string(pitch) + "'";
                    line.push_back({beat, beats, f, velocity});
                    chord = plus == std::string_view::npos ? std::string_view{} : chord.substr(plus + 1);
                }
            }
            beat += beats;
        }
        for (int r = 0; r < repeat; ++r)
            for (MusicNote n : line) {
                n.beat += part->cursor + r * beat;
                part->notes.push_back(n);
            }
        part->cursor += beat * repeat;
        return {};
    }

    std::string_view source_;
};

}  // namespace

// Succeeds if at least one note was read, even when other lines were bad; the caller can tell from
// badLines.
std::optional<MusicScore> ParseMusic(std::string_view text, std::string_view sourceName) {
    Parser parser(sourceName);
    int number = 0;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        parser.Line(++number, text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    }
    MusicScore& score = parser.score;
    float longest = 0;
    size_t notes = 0;
    for (const auto& p : score.parts) {
        longest = std::max(longest, p.cursor);
        notes += p.notes.size();
    }
    if (notes == 0) {
        Debug::LogError("Music '{0}': no notes", sourceName);
        return std::nullopt;
    }
    // Without a beats statement the loop is as long as its longest part. A shorter beats value
    // makes ScoreTones leave out notes that start at or after it.
    if (score.beats <= 0) score.beats = longest;
    // score is a reference into parser, so without std::move the whole score would be copied.
    return std::move(score);
}

namespace {

// The tones of every note inside the loop, in the order they are mixed.
std::vector<Tone> ScoreTones(const MusicScore& score) {
    std::vector<Tone> tones;
    const float secondsPerBeat = 60.0f / score.tempo;
    for (const MusicPart& part : score.parts) {
        uint32_t seed = part.tone.seed;
        for (const MusicNote& note : part.notes) {
            if (note.beat >= score.beats) continue;  // past the loop's end
            Tone t = part.tone;
            t.frequency = note.frequency;
            t.start = note.beat * secondsPerBeat;
            // At 120 beats a minute a beat lasts 0.5 s, so a 2-beat note with legato 0.9 is held
            // for 0.9 s.
            t.hold = std::max(0.01f, note.beats * secondsPerBeat * part.legato);
            t.gain *= note.velocity;
            // A ratio of 0.5 slides a 440 Hz note to 220 Hz over sweepBeats; both values must be
            // set for a sweep.
            if (part.sweepRatio > 0 && part.sweepBeats > 0) {
                t.frequencyEnd = note.frequency * part.sweepRatio;
                t.sweepTime = part.sweepBeats * secondsPerBeat;
            }
            // Steps the seed on from note to note, so the same score gives the same tones each
            // time. Unsigned overflow wraps, and the low bit set below keeps a tone's seed from
            // being zero.
            seed = seed * 1664525u + 1013904223u;
            t.seed = seed | 1u;
            tones.push_back(t);
        }
    }
    return tones;
}

// The score sets the loudness; only a too-hot mix is brought down.
float ScaleFor(float peak) {
    return peak > 0.95f ? 0.95f / peak : 1.0f;
}

float PeakOf(const float* mix, size_t count) {
    float peak = 0;
    for (size_t i = 0; i < count; ++i)
        peak = std::max(peak, std::fabs(mix[i]));
    return peak;
}

void ToInt16(const float* mix, size_t count, float scale, int16_t* out) {
    for (size_t i = 0; i < count; ++i) {
        // The clamp keeps the cast in range when the mix is still too hot after scaling. Adding
        // half away from zero makes the truncating cast round: 2.6 becomes 3 and -2.6 becomes -3.
        const float v = std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f;
        out[i] = static_cast<int16_t>(v + (v >= 0 ? 0.5f : -0.5f));
    }
}

// Frames mixed at a time, to measure the peak or to fill a reader's window (32 KB of mix):
// tones carry from one piece to the next, so the size costs only a walk over the score each.
constexpr int64_t kMixPiece = 4096;

}  // namespace

// What one run of windows remembers: the cursors of tones still sounding, in rising tone index.
// MixWindow fills next and then swaps it into live. end starts at -1, which matches no window, so
// the first one starts its cursors anew.
struct MusicStream::Carry {
    std::vector<std::pair<size_t, ToneCursor>> live, next;  // by tone index
    int64_t end = -1;                                       // where the last window ended
};

namespace {

// Each reader owns its carry and mix buffer, so several can read one stream without disturbing
// each other. It holds the stream by reference and must not outlive it. Reads that follow on reuse
// the carried cursors, while a jump makes MixWindow start new ones.
class MusicReader final : public AudioStream::Reader {
  public:
    explicit MusicReader(const MusicStream& stream) : stream_(stream) {}
    void Read(int64_t first, int frames, int16_t* out) override {
        stream_.MeasurePeak();  // at once when already known
        // One scale from the whole loop's peak serves all pieces; a scale per piece would make the
        // level jump at the seams.
        const float scale = ScaleFor(stream_.peak());
        for (int64_t at = 0; at < frames; at += kMixPiece) {
            const int64_t n = std::min<int64_t>(kMixPiece, frames - at);
            std::fill(mix_, mix_ + n * 2, 0.0f);
            stream_.MixWindow(first + at, n, mix_, &carry_);
            ToInt16(mix_, static_cast<size_t>(n) * 2, scale, out + at * 2);
        }
    }

  private:
    const MusicStream& stream_;
    MusicStream::Carry carry_;
    float mix_[kMixPiece * 2];
};

}  // namespace

MusicStream::MusicStream(const MusicScore& score, int sampleRate)
    : rate_(sampleRate),
      frames_(std::max<int64_t>(0, std::llround(static_cast<double>(score.seconds()) * rate_))) {
    if (frames_ <= 0) {
        measured_ = true;  // nothing to measure
        return;
    }
    const std::vector<Tone> tones = ScoreTones(score);
    voices_.reserve(tones.size());
    for (const Tone& t : tones) {
        // A span may end past frames_; MixWindow wraps that part to the loop's start.
        const ToneSpan span = Span(t, rate_);
        voices_.push_back({t, span.first, span.first + span.count});
    }
}

// Adds the tones touching the window to mix, which callers pass in zeroed. Without a carry each
// tone goes through RenderToneWindow; with one, a tone shorter than the loop continues from its
// cursor.
void MusicStream::MixWindow(int64_t first, int64_t count, float* mix, Carry* carry) const {
    if (frames_ <= 0 || count <= 0) return;
    const int64_t last = first + count;
    // The carried tones go on only in the window right after theirs.
    const bool goesOn = carry && carry->end == first;
    size_t k = 0;
    if (carry) carry->next.clear();
    for (size_t i = 0; i < voices_.size(); ++i) {
        const Voice& v = voices_[i];
        // A tone lands in the window directly, or with the part of it past the end that wraps.
        const bool direct = v.first < last && v.end > first;
        // With a loop of 1000 frames, a tone from 900 to 1100 also covers frames 0 to 99: a window
        // starting at 64 gets it, one at 128 does not. A tone as long as the loop touches every
        // window.
        const bool wrapped = v.end > frames_ && (v.end - frames_ > first || v.end - v.first >= frames_);
        if (!direct && !wrapped) continue;
        // A tone longer than the loop lands on a frame more than once: always rendered anew.
        const bool carriable = carry && v.end - v.first < frames_;
        if (!carriable) {
            RenderToneWindow(v.tone, mix, first, count, frames_, 2, rate_, /*wrap=*/true);
            continue;
        }
        // live and i both rise, so a single walk finds the matches; cursors passed over belong to
        // tones outside this window and are dropped.
        while (goesOn && k < carry->live.size() && carry->live[k].first < i)
            ++k;
        if (goesOn && k < carry->live.size() && carry->live[k].first == i)
            carry->next.emplace_back(i, std::move(carry->live[k].second));
        else
            carry->next.emplace_back(i, ToneCursor(v.tone, rate_, 2));
        ToneCursor& cursor = carry->next.back().second;
        cursor.Render(mix, first, count, frames_, /*wrap=*/true);
        if (cursor.done() >= cursor.count()) carry->next.pop_back();  // over
    }
    if (carry) {
        std::swap(carry->live, carry->next);
        carry->next.clear();
        // A window ending on the loop's last frame stores 0, so ringing tones carry on into a
        // window at the loop's start.
        carry->end = last % frames_;
    }
}

// Mixes the loop once, in pieces, for its largest level. call_once makes other threads wait for a
// measurement under way, and peak_ is written before the release store, so an acquire load that
// sees measured_ set also sees the peak.
void MusicStream::MeasurePeak() const {
    std::call_once(measure_, [this] {
        std::vector<float> mix;
        Carry carry;
        float peak = 0;
        for (int64_t at = 0; at < frames_; at += kMixPiece) {
            const int64_t n = std::min(kMixPiece, frames_ - at);
            mix.assign(static_cast<size_t>(n) * 2, 0.0f);
            MixWindow(at, n, mix.data(), &carry);
            peak = std::max(peak, PeakOf(mix.data(), mix.size()));
        }
        peak_ = peak;
        measured_.store(true, std::memory_order_release);
    });
}

// Shares the once flag with MeasurePeak, so whichever runs first decides: called before it, this
// spares the walk over the loop for good; called after it, nothing changes. A mix that does go
// over full scale is clipped by ToInt16.
void MusicStream::AssumeUnderLimit() const {
    std::call_once(measure_, [this] {
        peak_ = 0;  // scale 1
        measured_.store(true, std::memory_order_release);
    });
}

std::unique_ptr<AudioStream::Reader> MusicStream::Open() const {
    return std::make_unique<MusicReader>(*this);
}

AudioClipPtr StreamedMusicClip(std::shared_ptr<const MusicStream> stream, std::string name) {
    if (!stream || stream->frames() <= 0) return nullptr;
    // Read before the call below moves stream away: argument order is not fixed, so
    // stream->frames() written there could meet an emptied pointer.
    const int rate = stream->sampleRate();
    const int64_t frames = stream->frames();
    return AudioClip::CreateStreamed(std::move(name), rate, 2, frames, std::move(stream));
}

// Mixes the entire loop as one window, so it needs no carry and takes the peak from the buffer
// itself. For 60 s at 48 kHz the float mix alone takes about 23 MB.
AudioClipPtr RenderMusic(const MusicScore& score, int sampleRate) {
    const MusicStream stream(score, sampleRate);
    const int64_t frames = stream.frames();
    if (frames <= 0) {
        Debug::LogError("Music '{0}': empty", score.title);
        return nullptr;
    }
    std::vector<float> mix(static_cast<size_t>(frames) * 2, 0.0f);
    stream.MixWindow(0, frames, mix.data());
    std::vector<int16_t> samples(mix.size());
    ToInt16(mix.data(), mix.size(), ScaleFor(PeakOf(mix.data(), mix.size())), samples.data());
    return AudioClip::CreateInt16(score.title.empty() ? "music" : score.title, sampleRate, 2,
                                  std::move(samples));
}

// Returns null, with the cause logged, if the resource is missing, the score has no notes or its
// length rounds to zero frames.
AudioClipPtr LoadMusic(std::string_view resourcePath, int sampleRate) {
    const auto text = Resources::LoadText(resourcePath);
    if (!text) {
        Debug::LogError("Music: no resource '{0}'", resourcePath);
        return nullptr;
    }
    const auto score = ParseMusic(*text, resourcePath);
    return score ? RenderMusic(*score, sampleRate) : nullptr;
}

}  // namespace tl::synth
