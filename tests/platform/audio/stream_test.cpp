// Streamed clips: music made a window at a time equals the whole render, and the mixer plays a
// stream buffer as it plays stored samples; late segments, stops and shutdowns mid-render.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/synth/Music.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

using namespace tl;

namespace {

// Two seconds, mixed hot (so the peak scale is not 1): chords held across windows, a bell whose
// last tail wraps into the start, a noise hat, and a drone whose release outlasts the loop.
const char* kScore = R"(tempo 120
beats 4
instrument pad wave=saw detune=7 attack=0.2 decay=0.3 sustain=0.7 release=0.6 gain=0.6 cutoff=1500 cutoffEnd=800 q=1.2 legato=1
instrument bell wave=sine attack=0.01 decay=0.4 sustain=0.2 release=0.5 gain=0.5 vibrato=5,10 pan=-0.3
instrument hat wave=noise attack=0.001 decay=0.03 sustain=0 release=0.02 gain=0.3 filter=highpass cutoff=6000 pan=0.4
instrument drone wave=triangle attack=0.1 sustain=1 release=2.5 gain=0.4 legato=1
pad: C4+E4+G4:2 A3+C4+E4:2
bell: E5:0.5 G5:0.5 r:2.5 C6:0.5
hat: C4:0.25 *16
drone: C3:3.9
)";

struct Music {
    std::shared_ptr<synth::MusicStream> stream;
    AudioClipPtr whole;     // RenderMusic's clip
    AudioClipPtr streamed;  // the same music as a streamed clip
};

const Music& TestMusic() {
    static const Music music = [] {
        const auto score = synth::ParseMusic(kScore, "stream-test");
        Music m;
        m.stream = std::make_shared<synth::MusicStream>(*score);
        m.stream->MeasurePeak();
        m.whole = synth::RenderMusic(*score);
        m.streamed = synth::StreamedMusicClip(m.stream, "stream-test");
        return m;
    }();
    return music;
}

bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

struct Read {
    int64_t first;
    int frames;
};

struct ReadCase {
    const char* name;
    std::vector<Read> reads;
};

std::vector<Read> InOrder(int window, int passes) {
    const int64_t n = TestMusic().stream->frames();
    std::vector<Read> reads;
    for (int p = 0; p < passes; ++p)
        for (int64_t at = 0; at < n; at += window)
            reads.push_back({at, static_cast<int>(std::min<int64_t>(window, n - at))});
    return reads;
}

std::vector<Read> Uneven() {
    const int64_t n = TestMusic().stream->frames();
    const int sizes[] = {1000, 7777, 1, 30000, 4096};
    std::vector<Read> reads;
    int64_t at = 0;
    for (int i = 0; at < n; ++i) {
        const int size = static_cast<int>(std::min<int64_t>(sizes[i % 5], n - at));
        reads.push_back({at, size});
        at += size;
    }
    return reads;
}

std::vector<Read> Backwards(int window) {
    std::vector<Read> reads = InOrder(window, 1);
    std::reverse(reads.begin(), reads.end());
    return reads;
}

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamedMusicRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(StreamedMusicRead, EveryWindowEqualsTheWholeRender) {
    const Music& m = TestMusic();
    ASSERT_GT(m.stream->peak(), 0.95f);  // the scale is at work
    ASSERT_EQ(m.whole->samples(), m.stream->frames());
    const std::vector<int16_t>& whole = m.whole->int16Data();
    auto reader = m.stream->Open();
    for (const Read& r : GetParam().reads) {
        std::vector<int16_t> window(static_cast<size_t>(r.frames) * 2);
        reader->Read(r.first, r.frames, window.data());
        int64_t differ = 0;
        for (size_t i = 0; i < window.size(); ++i)
            differ += window[i] != whole[static_cast<size_t>(r.first * 2) + i];
        ASSERT_EQ(differ, 0) << "window at " << r.first << ", " << r.frames << " frames";
    }
}

INSTANTIATE_TEST_SUITE_P(Orders, StreamedMusicRead,
                         ::testing::Values(ReadCase{"in_order_twice_round_the_loop", InOrder(4800, 2)},
                                           ReadCase{"uneven_windows", Uneven()},
                                           ReadCase{"backwards", Backwards(9600)},
                                           ReadCase{"the_whole_at_once", InOrder(96000, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MixCase {
    const char* name;
    VoiceParams params;
    bool secondVoice;  // another voice on the same clip, from another place
    int frames;        // output frames compared
};

// Mixes `frames` frames in device-sized calls, waiting before each until every voice has the
// samples the call needs.
std::vector<float> MixInCalls(Mixer& m, const std::vector<VoiceId>& ids, int frames, double step) {
    constexpr int kCall = 512;
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int at = 0; at < frames; at += kCall) {
        const int n = std::min(kCall, frames - at);
        for (VoiceId id : ids)
            if (m.IsPlaying(id)) {
                EXPECT_TRUE(WaitUntil([&] { return m.IsBuffered(id, n * step / 48000.0); }));
            }
        m.Mix(out.data() + 2 * at, n);
    }
    return out;
}

void PrintTo(const MixCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamedVoice : public ::testing::TestWithParam<MixCase> {};

TEST_P(StreamedVoice, PlaysWhatTheStoredClipPlays) {
    const MixCase& c = GetParam();
    const Music& m = TestMusic();
    const double step = c.params.pitch;
    Mixer stored, streamed;
    streamed.SetStreamSegmentFrames(4800);
    std::vector<VoiceId> storedIds = {stored.Start(m.whole, c.params)};
    std::vector<VoiceId> streamedIds = {streamed.Start(m.streamed, c.params)};
    VoiceParams other = c.params;
    other.offset = 0.73;
    if (c.secondVoice) {
        storedIds.push_back(stored.Start(m.whole, other));
        streamedIds.push_back(streamed.Start(m.streamed, other));
    }
    // The first call finds nothing rendered: the voices wait, silent, where they start.
    std::vector<float> first(512 * 2, 1.0f);
    streamed.Mix(first.data(), 512);
    for (float s : first)
        ASSERT_EQ(s, 0.0f);
    EXPECT_NEAR(streamed.Position(streamedIds[0]), c.params.offset, 1e-9);
    EXPECT_TRUE(streamed.IsPlaying(streamedIds[0]));

    const auto want = MixInCalls(stored, storedIds, c.frames, step);
    const auto got = MixInCalls(streamed, streamedIds, c.frames, step);
    int64_t differ = 0, firstDiffer = -1;
    for (size_t i = 0; i < want.size(); ++i)
        if (want[i] != got[i]) {
            if (firstDiffer < 0) firstDiffer = static_cast<int64_t>(i / 2);
            ++differ;
        }
    EXPECT_EQ(differ, 0) << "first at frame " << firstDiffer;
    for (size_t i = 0; i < storedIds.size(); ++i) {
        EXPECT_EQ(streamed.IsPlaying(streamedIds[i]), stored.IsPlaying(storedIds[i]));
        EXPECT_EQ(streamed.Position(streamedIds[i]), stored.Position(storedIds[i]));
    }
    EXPECT_EQ(streamed.streamUnderruns(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StreamedVoice,
    ::testing::Values(MixCase{"to_its_end", {}, false, 100000},
                      MixCase{"loops_round_its_end_twice", {.loop = true}, false, 240000},
                      MixCase{"from_an_offset_with_volume_and_pan",
                              {.groupGain = 0.5f, .pan = 0.3f, .offset = 1.2},
                              false,
                              48000},
                      MixCase{"muted", {.groupGain = 0}, false, 20000},
                      MixCase{"faster_across_segments", {.pitch = 1.5f, .loop = true}, false, 100000},
                      MixCase{"two_voices_on_one_clip", {.loop = true}, true, 120000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamedVoice, SeekLetsTheOldSegmentsGoAndPlaysFromTheNewPlace) {
    const Music& m = TestMusic();
    Mixer stored, streamed;
    streamed.SetStreamSegmentFrames(4800);
    const VoiceId a = stored.Start(m.whole, {});
    const VoiceId b = streamed.Start(m.streamed, {});
    std::vector<float> prime(1024);
    streamed.Mix(prime.data(), 512);
    EXPECT_EQ(MixInCalls(streamed, {b}, 20000, 1), MixInCalls(stored, {a}, 20000, 1));
    for (double to : {1.5, 0.2}) {
        stored.Seek(a, to);
        streamed.Seek(b, to);
        EXPECT_NEAR(streamed.Position(b), to, 1e-9);  // it holds there until its segment is made
        EXPECT_EQ(MixInCalls(streamed, {b}, 20000, 1), MixInCalls(stored, {a}, 20000, 1))
            << "after a seek to " << to;
    }
}

// A mono stream whose frame f holds Value(f); reading frames at or past `gateFrom` waits until
// the gate opens. Counts its reads.
class GatedStream final : public AudioStream {
  public:
    explicit GatedStream(int64_t gateFrom) : gateFrom_(gateFrom) {}
    static int16_t Value(int64_t frame) { return static_cast<int16_t>(1 + frame % 20000); }
    static float Heard(int64_t frame) { return Value(frame) / 32768.0f; }

    std::unique_ptr<Reader> Open() const override { return std::make_unique<GatedReader>(*this); }
    // Notifies under the lock: the waiting render may end, and the stream be freed, the
    // moment the lock is let go.
    void OpenGate() const {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        gate_.notify_all();
    }
    mutable std::atomic<int> reads{0};
    mutable std::atomic<bool> waiting{false};

  private:
    struct GatedReader final : Reader {
        explicit GatedReader(const GatedStream& s) : stream(s) {}
        void Read(int64_t first, int frames, int16_t* out) override {
            ++stream.reads;
            if (first + frames > stream.gateFrom_) {
                std::unique_lock<std::mutex> lock(stream.mutex_);
                stream.waiting = true;
                stream.gate_.wait(lock, [&] { return stream.open_; });
                stream.waiting = false;
            }
            for (int i = 0; i < frames; ++i)
                out[i] = Value(first + i);
        }
        const GatedStream& stream;
    };
    const int64_t gateFrom_;
    mutable std::mutex mutex_;
    mutable std::condition_variable gate_;
    mutable bool open_ = false;
};

AudioClipPtr GatedClip(std::shared_ptr<GatedStream> stream, int64_t frames = 48000) {
    return AudioClip::CreateStreamed("gated", 48000, 1, frames, std::move(stream));
}

TEST(StreamedVoice, ALateSegmentPlaysSilenceAndTheVoiceKeepsTime) {
    auto stream = std::make_shared<GatedStream>(4800);  // the second segment waits
    Mixer m;
    m.SetStreamSegmentFrames(4800);
    const VoiceId id = m.Start(GatedClip(stream), {});
    std::vector<float> out(4096 * 2);
    m.Mix(out.data(), 512);  // primes
    ASSERT_TRUE(WaitUntil([&] { return m.IsBuffered(id); }));
    m.Mix(out.data(), 4096);
    EXPECT_EQ(out[0], GatedStream::Heard(0));
    EXPECT_EQ(out[2 * 4095], GatedStream::Heard(4095));
    ASSERT_TRUE(WaitUntil([&] { return stream->waiting.load(); }));
    m.Mix(out.data(), 4096);  // frames 4096 .. 8191: the second segment is late
    EXPECT_EQ(out[2 * 100], GatedStream::Heard(4196));
    for (int i = 4800 - 4096; i < 4096; ++i)
        ASSERT_EQ(out[2 * i], 0.0f) << "frame " << 4096 + i;
    EXPECT_GE(m.streamUnderruns(), 1u);
    EXPECT_TRUE(m.IsPlaying(id));
    EXPECT_NEAR(m.Position(id), 8192 / 48000.0, 1e-9);
    stream->OpenGate();
    ASSERT_TRUE(WaitUntil([&] { return m.IsBuffered(id, 4096 / 48000.0); }));
    const uint64_t underruns = m.streamUnderruns();
    m.Mix(out.data(), 4096);
    EXPECT_EQ(out[0], GatedStream::Heard(8192));  // on from where time got to
    EXPECT_EQ(out[2 * 4095], GatedStream::Heard(12287));
    EXPECT_EQ(m.streamUnderruns(), underruns);
}

TEST(StreamedVoice, StoppedWhileItsSegmentRendersEndsAtOnceAndItsBufferGoesWithTheRender) {
    auto stream = std::make_shared<GatedStream>(0);  // the very first render waits
    std::weak_ptr<GatedStream> watch = stream;
    const GatedStream* gated = stream.get();  // alive until the gate opens
    Mixer m;
    m.SetStreamSegmentFrames(4800);
    const VoiceId id = m.Start(GatedClip(std::move(stream)), {});
    std::vector<float> out(512 * 2);
    m.Mix(out.data(), 512);
    ASSERT_TRUE(WaitUntil([&] { return gated->waiting.load(); }));
    m.Stop(id);
    m.Mix(out.data(), 512);  // never heard: nothing to fade
    EXPECT_FALSE(m.IsPlaying(id));
    m.Reclaim();
    // The device never waits for the worker: other voices play on while it is stuck.
    const VoiceId fx = m.Start(AudioClip::Create("fx", 48000, 1, std::vector<float>(1000, 0.25f)), {});
    m.Mix(out.data(), 512);
    EXPECT_EQ(out[0], 0.25f);
    EXPECT_TRUE(m.IsPlaying(fx));
    EXPECT_FALSE(watch.expired());  // the render under way still holds it
    gated->OpenGate();
    EXPECT_TRUE(WaitUntil([&] { return watch.expired(); }));
}

TEST(StreamedVoice, AMixerGoesWhileARenderIsUnderWay) {
    auto stream = std::make_shared<GatedStream>(0);
    std::weak_ptr<GatedStream> watch = stream;
    const GatedStream* gated = stream.get();  // alive until the gate opens
    auto m = std::make_unique<Mixer>();
    m->SetStreamSegmentFrames(4800);
    m->Start(GatedClip(std::move(stream)), {.loop = true});
    std::vector<float> out(512 * 2);
    m->Mix(out.data(), 512);
    ASSERT_TRUE(WaitUntil([&] { return gated->waiting.load(); }));
    std::thread opener([gated] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        gated->OpenGate();
    });
    m.reset();  // waits for the render, then frees everything
    opener.join();
    EXPECT_TRUE(watch.expired());
}

// The silent backend moves streamed voices on the engine's clock and renders nothing.
TEST(StreamedSource, HeadlessPlaysForExactlyItsLengthWithoutRendering) {
    Engine engine;
    Audio audio{AudioOptions{.headless = true}};
    auto stream = std::make_shared<GatedStream>(std::numeric_limits<int64_t>::max());
    auto* source = GameObject::Create("music")->AddComponent<AudioSource>();
    source->SetClip(GatedClip(stream, 24000));  // 0.5 s
    engine.Step();
    source->Play();
    int last = 0;
    for (int frame = 1; frame <= 32; ++frame) {
        engine.Step();
        if (source->isPlaying()) last = frame;
    }
    EXPECT_EQ(last, 29);  // 30/60 s is the clip's end
    source->SetLoop(true);
    source->Play();
    source->SetVolume(0.5f);
    source->SetMute(true);
    engine.Run(45);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_NEAR(source->time(), 15 / 60.0f, 1e-4f);  // 45 frames round a 30-frame loop
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(stream->reads.load(), 0);
}

// A real callback thread drains the mixer (SDL's dummy driver): music plays to its end, and
// starts, stops and a shutdown race the worker.
TEST(StreamedSource, OnADevicePlaysToItsEndAndStopsCleanly) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Engine engine;
    auto audio = std::make_unique<Audio>();
    unsetenv("SDL_AUDIODRIVER");
    if (audio->silent()) GTEST_SKIP() << "SDL's dummy audio driver did not open";
    audio->mixer().SetStreamSegmentFrames(4800);
    auto* music = GameObject::Create("music")->AddComponent<AudioSource>();
    auto* preview = GameObject::Create("preview")->AddComponent<AudioSource>();
    const auto& clip = TestMusic().streamed;
    music->SetClip(clip);
    music->Play();
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(WaitUntil([&] { return !music->isPlaying(); }));  // 2 s of music, then the end
    for (int i = 0; i < 50; ++i) {
        preview->SetClip(i % 2 ? clip : TestMusic().whole);
        preview->Play();
        music->SetClip(clip);
        music->SetLoop(true);
        music->Play();
        if (i % 3 == 0) music->Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(preview->isPlaying());
    audio.reset();  // voices still playing, the worker perhaps rendering
}

}  // namespace
