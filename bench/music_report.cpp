// music_report: renders every music track (or the score files named) and prints, per
// track, its title, length, render time, peaks, loudness and a summary of its spectrum,
// then the effects' loudness and how far under them the music plays.
//
//   music_report [--wav DIR] [--runs N] [FILE.txt ...]
//
// --wav writes each track as DIR/<name>.wav (16-bit, as rendered). --runs renders each
// track N times and reports the least processor time (the machine is shared). Files given by path are
// drafts: they are rendered and measured like the shipped tracks.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/synth/Loudness.h"
#include "platform/audio/synth/Music.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "sound/GameSounds.h"

using namespace tl;

namespace {

// Processor time of the whole process, summed over its threads. Time spent waiting while other
// programs run is not counted, so renders can be compared on a busy machine.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// In-place radix-2 transform. The size must be a power of two, because both the index reversal and
// the doubling of len depend on it. The result is not scaled by n.
void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    // Puts the input in bit-reversed order. j counts upwards with its bits mirrored, carrying from
    // the top bit down: for n = 8, i = 1, 2, 3 gives j = 4, 2, 6. Swapping only when i < j keeps a
    // pair from being swapped back.
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Joins transforms of len / 2 points into transforms of len points. w turns by one step per k,
    // and each pass needs the previous one finished over the whole array.
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(len);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t k = 0; k < len / 2; ++k, w *= step) {
                const auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The mean power spectrum of the clip's mid channel, 16384-point Hann frames.
struct Spectrum {
    static constexpr size_t kSize = 16384;
    std::vector<double> power = std::vector<double>(kSize / 2, 0.0);
    // Width of one bin in Hz: a clip at 48000 Hz gives 48000 / 16384, about 2.93.
    double binHz = 0;

    explicit Spectrum(const AudioClip& clip) {
        binHz = static_cast<double>(clip.frequency()) / kSize;
        std::vector<std::complex<double>> frame(kSize);
        // Frames follow each other without overlap and a tail shorter than kSize is left out, so a
        // clip shorter than one frame leaves every power at 0.
        for (int64_t at = 0; at + static_cast<int64_t>(kSize) <= clip.samples(); at += kSize) {
            for (size_t i = 0; i < kSize; ++i) {
                const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / kSize);
                const auto f = at + static_cast<int64_t>(i);
                // Mean of the first and last channel. In a mono clip both are channel 0, so the
                // sample comes through at its own level.
                frame[i] = hann * 0.5 * (clip.Sample(f, 0) + clip.Sample(f, clip.channels() - 1));
            }
            Fft(frame);
            // Power adds up over the frames and is not divided by their number. The report uses
            // only ratios of these sums, so the scale cancels out.
            for (size_t k = 0; k < kSize / 2; ++k)
                power[k] += std::norm(frame[k]);
        }
    }
    // The upper limit is excluded, so neighbouring bands never count a bin twice. Bin 0, the
    // constant offset, is left out.
    double Band(double lo, double hi) const {
        double sum = 0;
        for (size_t k = 1; k < power.size(); ++k)
            if (k * binHz >= lo && k * binHz < hi) sum += power[k];
        return sum;
    }
    // Geometric over arithmetic mean from 100 Hz to 8 kHz: near 1 for noise, small for tones.
    double Flatness() const {
        double logSum = 0, sum = 0;
        int n = 0;
        for (size_t k = 1; k < power.size(); ++k)
            if (k * binHz >= 100 && k * binHz < 8000) {
                // The tiny term keeps the logarithm finite for a bin with no energy.
                logSum += std::log(power[k] + 1e-30);
                sum += power[k];
                ++n;
            }
        return n ? std::exp(logSum / n) / (sum / n) : 0;
    }
    // Energy per pitch class (C = 0) from 110 Hz (under it the bins are too coarse) to 5 kHz.
    std::vector<double> Chroma() const {
        std::vector<double> pc(12, 0.0);
        for (size_t k = 1; k < power.size(); ++k) {
            const double f = k * binHz;
            if (f < 110 || f > 5000) continue;
            // Nearest MIDI note, where 69 is A at 440 Hz and an octave is 12 steps. 261.6 Hz gives
            // 60, and 60 % 12 = 0 is C; 440 Hz gives 69 % 12 = 9, which is A in kPitch.
            const int midi = static_cast<int>(std::lround(69 + 12 * std::log2(f / 440.0)));
            pc[static_cast<size_t>(midi % 12)] += power[k];
        }
        return pc;
    }
};

// One row of the music table. Report fills it in, and main prints the rows only after all tracks
// are done, since the spectra are printed while rendering.
struct Track {
    std::string name, title;
    double seconds = 0, renderMs = 0;
    synth::Loudness loudness;
    int badLines = 0;
};

const char* kPitch[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Parses, renders and measures one track, prints its spectrum lines and fills in out. It returns
// false when the text gives no score or the render gives no clip; out may then be partly filled
// and must not be used.
bool Report(const std::string& name, const std::string& text, const std::string& wavDir, int runs,
            Track& out) {
    auto score = synth::ParseMusic(text, name);
    if (!score) return false;
    out.name = name;
    out.title = score->title;
    out.badLines = score->badLines;
    // What each part costs to render: seconds of tone summed over its notes (a struck tone
    // stops once decayed), as the renderer walks them.
    std::ostringstream cost;
    const float secondsPerBeat = 60.0f / score->tempo;
    for (const auto& part : score->parts) {
        // A part whose notes don't add up to the loop length is reported but still rendered. The
        // tolerance absorbs rounding in the summed float beats.
        if (std::fabs(part.cursor - score->beats) > 1e-3f)
            std::printf("  note: %s: part '%s' is %.2f beats long, the loop %.2f\n", name.c_str(),
                        part.name.c_str(), part.cursor, score->beats);
        const auto& e = part.tone.envelope;
        double toneSeconds = 0;
        for (const auto& n : part.notes) {
            // Time the note is held, at least 10 ms. At 120 beats a minute, one beat with legato
            // 0.9 is held for 0.45 s.
            const double hold = std::max(0.01f, n.beats * secondsPerBeat * part.legato);
            double length = hold + e.release;
            // With no sustain level the tone is silent once attack and decay are over. Held for
            // 0.45 s with release 0.2, attack 0.01 and decay 0.3, it counts 0.31 s instead of
            // 0.65.
            if (e.sustain == 0 && hold >= e.attack + e.decay)
                length = std::min(length, double(e.attack + e.decay));
            toneSeconds += length;
        }
        cost << " " << part.name << " " << std::lround(toneSeconds);
    }
    AudioClipPtr clip;
    // A start value above any real render time, so the first run replaces it. main passes at least
    // one run.
    out.renderMs = 1e9;
    for (int run = 0; run < runs; ++run) {
        const double begin = CpuSeconds();
        clip = synth::RenderMusic(*score);
        out.renderMs = std::min(out.renderMs, (CpuSeconds() - begin) * 1000);
    }
    if (!clip) return false;
    out.seconds = clip->length();
    out.loudness = synth::MeasureLoudness(*clip);
    if (!wavDir.empty()) clip->SaveWAV(wavDir + "/" + name + ".wav");

    const Spectrum spectrum(*clip);
    // The reference for the dB figures below. The five printed bands cover the same 0 to 24000 Hz,
    // so their energies add up to this sum.
    const double all = spectrum.Band(0, 24000);
    const auto pc = spectrum.Chroma();
    double pcAll = 0, diatonic = 0, pentatonic = 0;
    for (int i = 0; i < 12; ++i) {
        pcAll += pc[static_cast<size_t>(i)];
        // The steps of C major, and below them the five of C pentatonic. Both shares are measured
        // against C, so a piece in another key scores lower even if it never leaves its own scale.
        if (i == 0 || i == 2 || i == 4 || i == 5 || i == 7 || i == 9 || i == 11)
            diatonic += pc[static_cast<size_t>(i)];
        if (i == 0 || i == 2 || i == 4 || i == 7 || i == 9) pentatonic += pc[static_cast<size_t>(i)];
    }
    // Sorts indexes rather than the energies, so that each place still leads to its name in
    // kPitch.
    std::vector<int> order(12);
    for (int i = 0; i < 12; ++i)
        order[static_cast<size_t>(i)] = i;
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return pc[static_cast<size_t>(a)] > pc[static_cast<size_t>(b)]; });
    std::ostringstream top;
    for (int i = 0; i < 5; ++i)
        top << (i ? " " : "") << kPitch[order[static_cast<size_t>(i)]];
    // The added 1e-12 stops an empty band at -120 dB instead of minus infinity.
    auto band = [&](double lo, double hi) { return 10 * std::log10(spectrum.Band(lo, hi) / all + 1e-12); };
    std::printf(
        "  %-10s bands (dB of all): <120 Hz %5.1f, 120-500 %5.1f, 500-2k %5.1f, 2k-6k %5.1f, >6k %5.1f; "
        "flatness %.1e\n  %-10s pitch classes: C major %.0f%%, C pentatonic %.0f%%, strongest %s\n"
        "  %-10s tone seconds:%s\n",
        name.c_str(), band(0, 120), band(120, 500), band(500, 2000), band(2000, 6000), band(6000, 24000),
        spectrum.Flatness(), "", 100 * diatonic / pcAll, 100 * pentatonic / pcAll, top.str().c_str(), "",
        cost.str().c_str());
    return true;
}

// Takes a copy, so the caller's order is kept. An even count averages the middle two: -20, -18,
// -15, -11 gives -16.5. An empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

}  // namespace

int main(int argc, char** argv) {
    std::string wavDir;
    int runs = 1;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last, without its value, fails this test and falls through to the usage
        // text with exit code 2.
        if (arg == "--wav" && i + 1 < argc) {
            wavDir = argv[++i];
            std::filesystem::create_directories(wavDir);
        } else if (arg == "--runs" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, and the clamp turns that into one run.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--help" || arg == "-h" || arg.starts_with("--")) {
            std::printf("usage: music_report [--wav DIR] [--runs N] [FILE.txt ...]\n");
            return arg.starts_with("--h") || arg == "-h" ? 0 : 2;
        } else {
            files.push_back(arg);
        }
    }

    std::vector<Track> tracks;
    std::printf("Spectra (mid channel):\n");
    // Handles one track from either source. A failure is printed and returned instead of ending
    // the program, and only tracks that succeeded enter the table.
    auto run = [&](const std::string& name, const std::optional<std::string>& text) {
        Track t;
        if (!text || !Report(name, *text, wavDir, runs, t)) {
            std::printf("  %s: cannot be read or rendered\n", name.c_str());
            return false;
        }
        tracks.push_back(t);
        return true;
    };
    bool ok = true;
    if (files.empty()) {
        // run stands before && ok so that it is called for every track; the other way round, one
        // failure would skip all the rest.
        for (const std::string& name : GameSounds::MusicNames())
            ok = run(name, Resources::LoadText("music/" + name + ".txt")) && ok;
    } else {
        for (const std::string& path : files) {
            std::ifstream in(path, std::ios::binary);
            std::optional<std::string> text;
            // A file that can't be opened leaves text unset, which run reports as a failure.
            if (in) text = std::string(std::istreambuf_iterator<char>(in), {});
            ok = run(std::filesystem::path(path).stem().string(), text) && ok;
        }
    }

    // A volume factor moves loudness by the same number of dB, so this can simply be added to the
    // LUFS values below.
    const double volumeDb = synth::GainDb(GameSounds::kMusicVolume);
    std::printf(
        "\nMusic (sample and true peak in dBFS; loudness in LUFS, integrated; 'played' at %.2f = %+.1f "
        "dB):\n",
        GameSounds::kMusicVolume, volumeDb);
    std::printf("  %-10s %-20s %7s %9s %6s %6s %7s %7s %8s %4s\n", "track", "title", "seconds", "render ms",
                "peak", "true", "LUFS", "played", "loudest", "bad");
    std::vector<double> lufs;
    for (const Track& t : tracks) {
        std::printf("  %-10s %-20s %7.1f %9.0f %6.2f %6.2f %7.2f %7.2f %8.2f %4d\n", t.name.c_str(),
                    t.title.c_str(), t.seconds, t.renderMs, t.loudness.samplePeak, t.loudness.truePeak,
                    t.loudness.integrated, t.loudness.integrated + volumeDb, t.loudness.momentaryMax,
                    t.badLines);
        lufs.push_back(t.loudness.integrated);
    }

    std::printf("\nEffects (as played: mono on both channels; heard = loudest 400 ms):\n");
    std::vector<double> heard;
    for (const synth::Sound& design : GameSounds::Designs()) {
        AudioClipPtr clip = GameSounds::Get(design.name);
        if (!clip) continue;
        const double h = synth::HeardLoudness(*clip);
        heard.push_back(h);
        std::printf("  %-10s %5.2f s  peak %6.2f dBFS  heard %6.2f LUFS\n", design.name.c_str(),
                    clip->length(), synth::GainDb(clip->Peak()), h);
    }

    if (!lufs.empty()) {
        const auto [lo, hi] = std::minmax_element(lufs.begin(), lufs.end());
        double energy = 0;
        // Loudness is logarithmic, so the mean is taken over energies: -20 and -14 LUFS average to
        // about -16.0, not -17.
        for (double l : lufs)
            energy += std::pow(10.0, l / 10);
        const double mean = 10 * std::log10(energy / static_cast<double>(lufs.size()));
        const double effects = Median(heard);
        std::printf("\nSummary:\n");
        std::printf("  music loudness %.2f .. %.2f LUFS: spread %.2f dB (mean %.2f)\n", *lo, *hi, *hi - *lo,
                    mean);
        // A positive difference means the music is quieter: effects at -18 and music played at -28
        // print as 10 dB under them.
        std::printf(
            "  music as played %.2f LUFS; effects heard, median %.2f LUFS: music %.1f dB under them\n",
            mean + volumeDb, effects, effects - (mean + volumeDb));
    }
    // One unreadable or failed track is enough for exit code 1, even though the others were
    // reported.
    return ok ? 0 : 1;
}
