// Every shipped music track, rendered: clean note data, a loop of 60 to 120 s, peaks under
// -1 dBFS (so the renderer's 0.95 limit never acts and the tracks' loudness is what their
// gains say), one loudness across the tracks, and under the effects at the music volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/synth/Loudness.h"
#include "platform/audio/synth/Music.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "sound/GameSounds.h"

using namespace tl;

namespace {

struct Rendered {
    std::optional<synth::MusicScore> score;
    AudioClipPtr clip;
    synth::Loudness loudness;
};

TEST(MusicTracks, EveryTrackIsCleanLongEnoughUnclippedAndAsLoudAsTheOthers) {
    const auto& names = GameSounds::MusicNames();
    ASSERT_GE(names.size(), 6u);
    Debug::ClearHistory();
    std::vector<std::optional<synth::MusicScore>> scores;
    for (const std::string& name : names) {
        const auto text = Resources::LoadText("music/" + name + ".txt");
        scores.push_back(text ? synth::ParseMusic(*text, name) : std::nullopt);
    }
    // Rendered and measured side by side, as the game renders them.
    std::vector<std::future<Rendered>> jobs;
    for (auto& score : scores)
        jobs.push_back(std::async(std::launch::async, [&score] {
            Rendered r{score, nullptr, {}};
            if (score) r.clip = synth::RenderMusic(*score);
            if (r.clip) r.loudness = synth::MeasureLoudness(*r.clip);
            return r;
        }));

    std::set<std::string> titles;
    std::vector<double> loudness;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const Rendered r = jobs[i].get();
        ASSERT_TRUE(r.score) << "no note data";
        EXPECT_EQ(r.score->badLines, 0);
        EXPECT_FALSE(r.score->title.empty());
        EXPECT_EQ(GameSounds::MusicTitle(static_cast<int>(i)), r.score->title);
        EXPECT_TRUE(titles.insert(r.score->title).second) << "two tracks called " << r.score->title;
        ASSERT_TRUE(r.clip);
        EXPECT_EQ(r.clip->channels(), 2);
        EXPECT_GE(r.clip->length(), 60.0f);
        EXPECT_LE(r.clip->length(), 120.0f);
        EXPECT_LT(r.loudness.truePeak, -1.0);
        EXPECT_GT(r.loudness.integrated, -40.0);  // something plays
        loudness.push_back(r.loudness.integrated);
    }
    for (const auto& line : Debug::History())
        EXPECT_NE(line.level, Debug::Level::Error) << line.text;
    EXPECT_EQ(GameSounds::MusicTitle(-1), "");
    EXPECT_EQ(GameSounds::MusicTitle(static_cast<int>(names.size())), "");

    const auto [quietest, loudest] = std::minmax_element(loudness.begin(), loudness.end());
    EXPECT_LE(*loudest - *quietest, 2.0) << "from " << *quietest << " to " << *loudest << " LUFS";

    // The effects play at full volume; how loud one is heard is its loudest 400 ms.
    std::vector<double> effects;
    for (const synth::Sound& design : GameSounds::Designs())
        if (AudioClipPtr clip = GameSounds::Get(design.name)) effects.push_back(synth::HeardLoudness(*clip));
    ASSERT_FALSE(effects.empty());
    std::nth_element(effects.begin(), effects.begin() + effects.size() / 2, effects.end());
    const double typicalEffect = effects[effects.size() / 2];
    const double musicPlayed = *loudest + synth::GainDb(GameSounds::kMusicVolume);
    EXPECT_LE(musicPlayed, typicalEffect - 6.0)
        << "music at its volume " << musicPlayed << " LUFS, effects " << typicalEffect << " LUFS";
}

}  // namespace
