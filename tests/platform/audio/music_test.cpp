// The note-data format and the synthesiser under it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/audio/synth/Music.h"
#include "platform/audio/synth/Synth.h"
#include "platform/core/Log.h"

using namespace tl;
using namespace tl::synth;

namespace {

// Text scores are parsed into parts with timed notes, scores are rendered to clips, and single
// tones are rendered directly by the synthesiser under them. The parser tests check beats and
// pitches worked out from the text. A bad line is not fatal, so its test reads the error back from
// the Debug history, which has to be cleared before parsing for the count to hold. Tests that
// expect errors also turn off the echo to stderr and must turn it on again, as that setting is
// shared by the whole process.
const char* kGood = R"(# a comment
title Test
tempo 120
instrument lead wave=square duty=0.25 attack=0.01 decay=0.1 sustain=0.5 release=0.1 gain=0.3 cutoff=3000
instrument bass wave=triangle legato=0.5
lead: C4+E4+G4:1 r:1 | F#4:0.5@0.5 Bb3:1.5 # a sharp is not a comment
bass: A2:1 *4
)";

TEST(MusicParse, ReadsChordsRestsRepeatsAndInstrumentKeys) {
    auto score = ParseMusic(kGood, "good");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->badLines, 0);
    EXPECT_EQ(score->title, "Test");
    // Both parts fill four beats: 1 + 1 + 0.5 + 1.5 in the lead, 4 times 1 in the bass. The bar
    // sign takes no time. At 120 beats a minute a beat is half a second, hence 2 seconds.
    EXPECT_FLOAT_EQ(score->beats, 4);
    EXPECT_FLOAT_EQ(score->seconds(), 2);
    ASSERT_EQ(score->parts.size(), 2u);
    const MusicPart& lead = score->parts[0];
    EXPECT_EQ(lead.tone.wave, Wave::Square);
    // The instrument line names no filter type; giving a cutoff is enough to get a low-pass.
    EXPECT_EQ(lead.tone.filter.type, FilterType::LowPass);
    // Three notes of the chord plus F#4 and Bb3; the rest moves the time on but leaves no note.
    ASSERT_EQ(lead.notes.size(), 5u);
    EXPECT_FLOAT_EQ(lead.notes[2].beat, 0);  // the chord's three notes start together
    EXPECT_FLOAT_EQ(lead.notes[3].beat, 2);  // after the rest
    EXPECT_NEAR(lead.notes[3].frequency, 369.994f, 0.01f);
    EXPECT_FLOAT_EQ(lead.notes[3].velocity, 0.5f);
    // Bb3 follows the half-beat F#4 that began at beat 2.
    EXPECT_FLOAT_EQ(lead.notes[4].beat, 2.5f);
    const MusicPart& bass = score->parts[1];
    ASSERT_EQ(bass.notes.size(), 4u);
    EXPECT_FLOAT_EQ(bass.notes[3].beat, 3);
    EXPECT_FLOAT_EQ(bass.legato, 0.5f);
}

struct BadLine {
    const char* line;
    const char* reason;  // a piece of the logged message
};

class MusicBadLine : public ::testing::TestWithParam<BadLine> {};

TEST_P(MusicBadLine, IsLoggedWithItsNumberAndTextAndSkipped) {
    const std::string text =
        std::string("tempo 100\ninstrument lead\nlead: C4:1\n") + GetParam().line + "\nlead: D4:1\n";
    Debug::SetEchoToStderr(false);
    Debug::ClearHistory();
    auto score = ParseMusic(text, "broken.txt");
    Debug::SetEchoToStderr(true);
    // The echo is already back on here, so a failed assertion that leaves the test early cannot
    // keep it off for later tests.
    ASSERT_TRUE(score);
    EXPECT_EQ(score->badLines, 1);
    ASSERT_EQ(Debug::History().size(), 1u);
    const std::string& log = Debug::History()[0].text;
    EXPECT_EQ(Debug::History()[0].level, Debug::Level::Error);
    EXPECT_NE(log.find("broken.txt"), std::string::npos) << log;
    EXPECT_NE(log.find("line 4"), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().line), std::string::npos) << log;
    EXPECT_NE(log.find(GetParam().reason), std::string::npos) << log;
    // The lines around it still count, and the bad one left no partial notes behind.
    ASSERT_EQ(score->parts[0].notes.size(), 2u);
    // D4 starts at beat 1, right after the first C4. Had "C4:1 H4:1" kept its valid C4, there
    // would be a third note and D4 would start at beat 2.
    EXPECT_FLOAT_EQ(score->parts[0].notes[1].beat, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MusicBadLine,
    ::testing::Values(BadLine{"lead: C4:1 H4:1", "unknown note 'H4'"}, BadLine{"lead: C4:1 E4", "no length"},
                      BadLine{"lead: C4:0", "bad length"}, BadLine{"lead: C4:1@2", "bad velocity"},
                      BadLine{"lead: C4:1 *0", "bad repeat"}, BadLine{"ghost: C4:1", "no instrument 'ghost'"},
                      BadLine{"tempo fast", "expected one number"}, BadLine{"tempo 1000", "out of range"},
                      BadLine{"instrument pad wave=organ", "bad value for 'wave'"},
                      BadLine{"instrument pad colour=red", "unknown key 'colour'"},
                      BadLine{"instrument lead", "defined twice"}, BadLine{"volume 3", "unknown statement"}));

// An instrument without notes, an empty text and a missing file all give null, so a caller never
// gets a score with nothing in it.
TEST(MusicParse, NothingPlayableIsNull) {
    Debug::SetEchoToStderr(false);
    EXPECT_FALSE(ParseMusic("tempo 90\ninstrument a\n", "empty"));
    EXPECT_FALSE(ParseMusic("", "nothing"));
    EXPECT_FALSE(LoadMusic("music/no-such-track.txt"));
    Debug::SetEchoToStderr(true);
}

TEST(MusicRender, ExactLengthAndTailsWrapIntoTheStart) {
    // One long note at the last beat: its release must come back at the clip's start.
    auto score = ParseMusic(
        "tempo 120\nbeats 2\ninstrument pad release=0.4 sustain=1 legato=1\n"
        "pad: r:1.5 A4:0.5\n",
        "tail");
    ASSERT_TRUE(score);
    auto clip = RenderMusic(*score);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 48000);  // 2 beats at 120 bpm
    // The score rests until beat 1.5, so sound in the first 4800 frames (0.1 s) can only be the
    // release, which begins at the clip's end and runs 0.4 s past it.
    float head = 0;
    for (int64_t f = 0; f < 4800; ++f)
        head = std::max(head, std::fabs(clip->Sample(f, 0)));
    EXPECT_GT(head, 0.05f);
    EXPECT_LE(clip->Peak(), 0.95f);
}

struct WaveCase {
    Wave wave;
    FilterType filter;
};

class SynthWave : public ::testing::TestWithParam<WaveCase> {};

TEST_P(SynthWave, RendersAudibleUnclippedAndExactlyLong) {
    Sound s{"t", {}, 0.8f};
    Tone t;
    t.wave = GetParam().wave;
    t.frequency = 440;
    t.frequencyEnd = 880;
    t.hold = 0.2f;
    t.envelope = {0.01f, 0.05f, 0.5f, 0.1f};
    t.filter = {GetParam().filter, 2000, 500, 0.9f};
    s.tones.push_back(t);
    s.tones.push_back(t);
    s.tones.back().start = 0.1f;
    auto clip = Render(s);
    ASSERT_TRUE(clip);
    // The second tone sets the length: it starts at 0.1 s, holds for 0.2 and releases for 0.1, so
    // 0.4 s * 48000 = 19200 frames. Attack and decay lie within the hold and add nothing.
    EXPECT_EQ(clip->samples(), 19200);  // 0.1 + 0.2 + 0.1 s
    // The sound's level, 0.8, is the peak of the finished clip, whatever the wave and filter and
    // although the two tones overlap.
    EXPECT_NEAR(clip->Peak(), 0.8f, 1e-5f);
    EXPECT_GT(clip->Rms(), 0.05f);
    // Starts and ends in silence: no click at either edge.
    EXPECT_LT(std::fabs(clip->Sample(0, 0)), 0.01f);
    EXPECT_LT(std::fabs(clip->Sample(clip->samples() - 1, 0)), 0.01f);
}

// Waves and filters are paired, not crossed, so a filter is tried only on the waves it is listed
// with.
INSTANTIATE_TEST_SUITE_P(Waves, SynthWave,
                         ::testing::Values(WaveCase{Wave::Sine, FilterType::None},
                                           WaveCase{Wave::Triangle, FilterType::LowPass},
                                           WaveCase{Wave::Square, FilterType::HighPass},
                                           WaveCase{Wave::Saw, FilterType::LowPass},
                                           WaveCase{Wave::Noise, FilterType::BandPass}));

TEST(Synth, NoteNames) {
    EXPECT_FLOAT_EQ(NoteFrequency("A4"), 440.0f);
    EXPECT_NEAR(NoteFrequency("C4"), 261.626f, 0.001f);
    EXPECT_NEAR(NoteFrequency("C#4"), NoteFrequency("Db4"), 0.001f);
    EXPECT_NEAR(NoteFrequency("A5"), 880.0f, 0.001f);
    // Zero marks a name that is no note. An octave of two digits is refused, and so is "r", which
    // is a rest in a score but has no pitch.
    for (const char* bad : {"", "A", "H4", "A#", "A10", "Ax4", "r"})
        EXPECT_EQ(NoteFrequency(bad), 0.0f) << bad;
}

}  // namespace
