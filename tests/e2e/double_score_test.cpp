// Doubling the score on the end-game card. Through the real binary, four games in a row on one
// store: the free first use, a held booster, a booster earned by the stand-in video, a video
// closed early. A doubled score that beats the best becomes the best after the celebration,
// and the card reopens with it; one that does not leaves the best. Every finished game counts
// once, the reopening too. Then the first game's daily gift, a replay during the count-up, the
// fallback end screen, and (in process) count-ups of no length and at the largest score.
#include <climits>

#include "../support/FreshStore.h"
#include "PlayHarness.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "rewards/PopupEndGame.h"
#include "scenes/game/GameScene.h"
#include "ui/NumberFont.h"

namespace e2e {
namespace {

// A checkerboard with the debug bag fails as soon as the tray is dealt; the rescue offer's
// close button is up 7.7 s after the start (8.2 s after a replay), and declining ends the game.
const std::string kEnding =
    std::string("pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\n") + BoardPrefs(Checkerboard());
// From declining the rescue: the card is up, and its comparison has run (1.9 s after it opened).
const std::string kCardUp = "tap RescueClose\nwait 2.2\n";
// From a doubling's press: the count-up (1 s) has finished, the celebration not begun.
const std::string kCounted = "wait 1.1\ndump counted.json\n";
// A doubled new best: the celebration, its confirmation, the card again.
const std::string kCelebrated = "wait 0.5\ndump celebrating.json\nwait 3.9\ntap OK\nwait 1.2\n";

struct Game {
    const char* name;
    int score;
    int boosters;  // stored before the game ends; -1 keeps what the last game left
    // What the card shows before any press: the hint, the badge's count (-1 hidden), the
    // invitation to double for a new best.
    bool hint;
    int badge;
    bool invite;
    std::string play;      // from the card up; dumps mid (optional), counted (a doubling), end
    const char* midPopup;  // the popup open at "mid" besides the card (empty: none; null: no mid)
    int midBoosters;
    bool celebrates;
    int shown, best, boostersAfter;  // at the end
};

const Game kGames[] = {
    // The best of 1500 stored first. The first press opens the free doubling; 2000 beats it.
    {"FreeFirstUse", 1000, 0, true, -1, false,
     "tap DoubleScore\nwait 0.5\ndump mid.json\ntap FreeX2\n" + kCounted + kCelebrated + "dump end.json\n",
     "PopupTutorialDoubleScore", 0, true, 2000, 2000, 0},
    // A booster from the daily gift: 1000 does not beat 2000, so no invitation either.
    {"HeldBooster", 500, 1, false, 1, false, "tap DoubleScore\n" + kCounted + "wait 1\ndump end.json\n",
     nullptr, 0, false, 1000, 2000, 0},
    // No booster: the offer, a watched video earns one (the score stays), then the doubling.
    {"WatchedVideo", 1500, -1, false, 0, true,
     "tap DoubleScore\nwait 0.5\ntap BoosterWatch\nwait 5.5\ndump mid.json\ntap DoubleScore\n" + kCounted +
         kCelebrated + "dump end.json\n",
     "", 1, true, 3000, 3000, 0},
    // A video closed early gives nothing; the offer stays open.
    {"ClosedVideo", 700, -1, false, 0, false,
     "tap DoubleScore\nwait 0.5\ntap BoosterWatch\nwait 1\ntap AdClose\nwait 0.5\ndump mid.json\ndump "
     "end.json\n",
     "PopupDoubleScoreBooster", 0, false, 700, 3000, 0},
};

std::string Named(std::string play, const std::string& game) {
    for (size_t at = play.find("dump "); at != std::string::npos; at = play.find("dump ", at + 1))
        play.insert(at + 5, game + "-");
    return play;
}

TEST_F(Play, FourGamesDoubledFreeByABoosterAndByAVideo) {
    std::string script = kEnding + kGiftSeen + "pref BestScore_CLASSIC int 1500\n";
    for (size_t i = 0; i < std::size(kGames); ++i) {
        const Game& g = kGames[i];
        // The game's score and stock, then its end. While its failure notice is up the store is
        // told no new game is due, so the next game resumes the checkerboard and fails again.
        script += "pref Score int " + std::to_string(g.score) + "\n";
        if (g.boosters >= 0)
            script += "pref indexDoubleScoreBooster int " + std::to_string(g.boosters) + "\n";
        script += i == 0 ? "wait 3\npref IsSetFade int 0\nwait 4.7\n"
                         : "tap Replay\nwait 3.2\npref IsSetFade int 0\nwait 5\n";
        script += kCardUp + Named("dump before.json\n" + g.play, g.name);
    }
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    for (size_t i = 0; i < std::size(kGames); ++i) {
        const Game& g = kGames[i];
        SCOPED_TRACE(g.name);
        const std::string n = std::string(g.name) + "-";
        Json before = Dump(n + "before");
        ASSERT_TRUE(before.is_object() && before["endGame"].is_object());
        Json card = before["endGame"];
        EXPECT_EQ(Int(card, "shown"), g.score);
        EXPECT_FALSE(Flag(card, "doubled", true));
        EXPECT_EQ(Flag(card, "hint"), g.hint);
        EXPECT_EQ(Int(card, "badge", -1), g.badge);
        EXPECT_EQ(card["invite"].is_object(), g.invite);
        if (g.invite) {
            EXPECT_EQ(Int(card["invite"], "score"), g.score);
            EXPECT_EQ(Int(card["invite"], "doubled"), 2 * g.score);
            EXPECT_TRUE(Flag(card["invite"], "hand"));
        }

        if (g.midPopup) {
            Json mid = Dump(n + "mid");
            EXPECT_TRUE(Popup(mid, "PopupEndGame"));
            EXPECT_TRUE(*g.midPopup == 0 || Popup(mid, g.midPopup)) << g.midPopup;
            EXPECT_EQ(Popup(mid, "PopupDoubleScoreBooster"),
                      std::string(g.midPopup) == "PopupDoubleScoreBooster");
            EXPECT_EQ(Int(mid, "boosters"), g.midBoosters);
            EXPECT_EQ(Int(mid["endGame"], "shown"), g.score) << "nothing doubled yet";
            EXPECT_TRUE(mid["rewardedAd"].is_null());
        }

        if (g.shown != g.score) {
            Json counted = Dump(n + "counted");
            EXPECT_EQ(Int(counted["endGame"], "shown"), g.shown) << "the count-up has finished";
            EXPECT_TRUE(Flag(counted["endGame"], "doubled"));
            EXPECT_TRUE(Popup(counted, "PopupEndGame"));
            EXPECT_EQ(Int(counted, "best"), g.celebrates ? Int(before, "best") : g.best)
                << "not yet the best";
        }
        if (g.celebrates) {
            Json celebrating = Dump(n + "celebrating");
            EXPECT_FALSE(Popup(celebrating, "PopupEndGame"));
            EXPECT_TRUE(celebrating["layout"]["popups"].contains("PanelBestScore"));
            EXPECT_EQ(Int(celebrating, "best"), g.shown) << "stored as the celebration starts";
        }

        Json end = Dump(n + "end");
        EXPECT_TRUE(Popup(end, "PopupEndGame"));
        EXPECT_FALSE(Popup(end, "PopupLeaderboardFake"));
        EXPECT_EQ(Int(end["endGame"], "shown"), g.shown);
        EXPECT_EQ(Int(end["endGame"], "best"), g.best);
        EXPECT_EQ(Int(end, "best"), g.best);
        EXPECT_EQ(Int(end, "boosters"), g.boostersAfter);
        bool doubled = g.shown != g.score;
        EXPECT_EQ(Flag(end["endGame"], "doubled"), doubled);
        EXPECT_EQ(Flag(end["endGame"], "labelX2"), doubled);
        EXPECT_EQ(Flag(end["endGame"], "doubleUsable", true), !doubled);
        EXPECT_EQ(Pref(end, "isScoreBoosterX2", 0), g.celebrates ? 1 : 0);
        // One count per finished game, and one round of the prompt checks, reopened or not.
        EXPECT_EQ(Pref(end, "CurrentLevel"), static_cast<int>(i) + 1);
        EXPECT_EQ(Int(end["endGame"], "checks"), static_cast<int>(i) + 1);
        EXPECT_EQ(Pref(end, "isFirstScoreBooster"), 1);
    }
}

// The first finished game of an installation opens the daily gift by itself, 0.6 s after the
// card (a score of 0 on a fresh store: no new best), and marks it done.
TEST_F(Play, TheFirstFinishedGameOpensTheDailyGift) {
    RunResult run = Tessaloom(kEnding +
                              "wait 7.7\ntap RescueClose\nwait 0.5\ndump early.json\nwait 0.4\n"
                              "dump opened.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Json early = Dump("early"), opened = Dump("opened");
    EXPECT_TRUE(Popup(early, "PopupEndGame"));
    EXPECT_FALSE(Popup(early, "PopupDailyGift"));
    EXPECT_EQ(Pref(early, "isFirstShowDailyGift", 0), 0);
    EXPECT_TRUE(Popup(opened, "PopupDailyGift"));
    EXPECT_EQ(Pref(opened, "isFirstShowDailyGift"), 1);
    EXPECT_EQ(Int(opened["endGame"], "checks"), 1);
}

// A replay during the count-up of a doubled new best: the doubled score is the best, but no
// celebration comes over the new game to reopen the card.
TEST_F(Play, AReplayDuringTheCountUpKeepsTheNewGame) {
    RunResult run =
        Tessaloom(kEnding + kGiftSeen +
                  "pref Score int 1500\npref BestScore_CLASSIC int 2000\npref isFirstScoreBooster int 1\n"
                  "pref indexDoubleScoreBooster int 1\nwait 7.7\n" +
                  kCardUp + "tap DoubleScore\nwait 0.5\ntap Replay\nwait 4\ndump after.json\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Json after = Dump("after");
    EXPECT_EQ(Int(after, "best"), 3000);
    EXPECT_EQ(Int(after, "boosters"), 0);
    EXPECT_FALSE(Popup(after, "PopupEndGame"));
    EXPECT_FALSE(Popup(after, "PopupLeaderboardFake"));
    EXPECT_FALSE(after["layout"]["popups"].contains("PanelBestScore"));
    EXPECT_EQ(after["layout"].value("shows", ""), "game");
    EXPECT_EQ(Pref(after, "isScoreBoosterX2", 0), 0);
    EXPECT_EQ(Pref(after, "CurrentLevel"), 1);
}

// A game that ends with no end-of-game handler shows the older end screen: the score, the best
// (the score itself when none is stored or it is beaten) and 10 coins added to the balance.
TEST_F(Play, WithoutAnEndHandlerTheFallbackScreenShows) {
    struct Case {
        const char* prefs;
        int best, coins;
    };
    const Case cases[] = {
        {"", 1860, 10},
        {"pref BestScore_CLASSIC int 2000\npref coinBalance int 5\n", 2000, 15},
        {"pref BestScore_CLASSIC int 1000\n", 1860, 10},
        {"pref coinBalance int 2147483640\n", 1860, INT_MAX},  // the balance stops at the largest
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefs);
        fs::remove_all(dir / "data");
        RunResult run =
            Tessaloom(kEnding + kGiftSeen + "pref Score int 1860\n" + c.prefs +
                      "wait 1\nunwire endgame\nwait 6.7\ntap RescueClose\nwait 0.5\ndump over.json\n"
                      "tap GameOverReplay\nwait 2.5\ndump next.json\n");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        Json over = Dump("over"), next = Dump("next");
        ASSERT_TRUE(over["gameOver"].is_object());
        EXPECT_EQ(Int(over["gameOver"], "score"), 1860);
        EXPECT_EQ(Int(over["gameOver"], "best"), c.best);
        EXPECT_EQ(Int(over["gameOver"], "coins"), 10);
        EXPECT_EQ(Int(over, "best"), c.best);
        EXPECT_EQ(Pref(over, "coinBalance"), c.coins);
        EXPECT_FALSE(Popup(over, "PopupEndGame"));
        EXPECT_FALSE(Popup(over, "PopupLeaderboardFake"));
        EXPECT_EQ(Pref(over, "CurrentLevel", 0), 0) << "no finished game counted by the card";
        EXPECT_TRUE(next["gameOver"].is_null());
        EXPECT_EQ(BoardOf(next), EmptyBoard()) << "a new game";
    }
}

// In process: a count-up of no length shows the doubled score at once, and a doubling near
// the largest score counts up to it without ever passing it.
class DoubleScoreInProcess : public ::testing::Test {
  protected:
    FreshStore store;  // before the engine: objects write the store on their way out
    void SetUp() override {
        ASSERT_EQ(store.Open(), tl::PrefStore::OpenStatus::Opened);
        tl::PlayerPrefs::SetInt(PrefKeys::KEY_IS_SHOW_HELP_NEW, 1);
        RegisterGameScene();
        tl::SceneManager::LoadScene("Game");
        engine.Step();
        card = tl::FindObjectOfType<PopupEndGame>(true);
        ASSERT_TRUE(card && card->txtScore);
    }
    tl::Engine engine{1.0 / 60.0};
    PopupEndGame* card = nullptr;
};

TEST_F(DoubleScoreInProcess, CountUpsOfNoLengthAndAtTheLargestScore) {
    for (float length : {0.0f, -1.0f}) {
        card->timeInit = length;
        card->IsClickDouble = false;
        card->scoreFake = 150;
        card->txtScore->SetNumber(150);
        card->_OnclickFreeX2();
        EXPECT_EQ(card->txtScore->Number(), 300) << length;
    }
    card->timeInit = 1;
    card->IsClickDouble = false;
    card->scoreFake = 2000000000;
    card->txtScore->SetNumber(card->scoreFake);
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_IS_FIRST_SCORE_BOOSTER, 1);
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_INDEX_DOUBLE_SCORE_BOOSTER, 1);
    card->menuAnim()->SetState(true);
    card->_OnclickDoubleScore();
    EXPECT_EQ(card->scoreFake, INT_MAX);
    int last = 2000000000;
    for (int frame = 0; frame < 70; ++frame) {
        engine.Step();
        int shown = card->txtScore->Number();
        EXPECT_GE(shown, last) << frame;
        last = shown;
    }
    EXPECT_EQ(last, INT_MAX);
}

}  // namespace
}  // namespace e2e
