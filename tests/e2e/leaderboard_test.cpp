// The online ranking played through the binary against the real tessaloom-server on loopback:
// a name refused then taken, the best score sent, the ranking with the player's row marked and
// the own rank under it; a later, better best sent again; and with no server, the error message.
#include <httplib.h>

#include "../server/http/ServerProcess.h"
#include "PlayHarness.h"

namespace e2e {
namespace {

// A game that fails at once (checkerboard, debug bag); the end-game card is up 2.2 s after the
// rescue is declined.
const std::string kEnding =
    std::string("pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\n") + BoardPrefs(Checkerboard());
const std::string kFirstGameEnds = "wait 3\npref IsSetFade int 0\nwait 4.7\ntap RescueClose\nwait 2.2\n";
const std::string kNextGameEnds =
    "tap Replay\nwait 3.2\npref IsSetFade int 0\nwait 5\ntap RescueClose\nwait 2.2\n";
// Requests go over loopback in real time while headless frames run fast: a few seconds of frames.
const std::string kAnswered = "wait 4\n";

class LeaderboardPlay : public Play {
  protected:
    void Seed(int port) {
        httplib::Client c("127.0.0.1", port);
        const std::pair<const char*, int> players[] = {
            {"Aurora", 5400}, {"BlockMaster", 4120}, {"Kenji_88", 3380}, {"Lina-Rose", 2650}, {"Zed", 1500}};
        int n = 0;
        for (auto [name, score] : players) {
            Json body = {{"Id", "seed-device-" + std::to_string(n++)}, {"Name", name}, {"Score", score}};
            auto r = c.Post("/api/leaderboard/submit?mode=CLASSIC", body.dump(), "application/json");
            ASSERT_TRUE(r && r->status == 200) << name;
        }
    }
    static Json Board(const Json& d) { return d.is_object() ? d.value("leaderboard", Json()) : Json(); }
    static std::vector<std::string> Names(const Json& rows) {
        std::vector<std::string> out;
        for (const Json& r : rows)
            out.push_back(r.value("name", ""));
        return out;
    }
};

TEST_F(LeaderboardPlay, ANameIsChosenTheBestIsSentAndTheRankingMarksThePlayer) {
    ServerProcess server(dir / "server");
    ASSERT_NE(server.port(), 0) << server.firstLine();
    Seed(server.port());
    extraArgs = "--server http://127.0.0.1:" + std::to_string(server.port());
    std::string script =
        kEnding + kGiftSeen + "pref BestScore_CLASSIC int 2000\npref Score int 1860\n" + kFirstGameEnds +
        "tap LeaderboardButton\nwait 0.5\ndump asked.json\n"
        "text \"Mia.K\"\ntap ProfileOK\nwait 0.5\ndump refused.json\n"
        "tap MessageOk\nwait 0.4\ntap ProfileInput\nkey Backspace\nkey Backspace\ntext \"_K\"\n"
        "tap ProfileOK\n" +
        kAnswered + "dump ranked.json\ntap LeaderboardClose\nwait 0.5\n" +
        // The next game raises the best; opening the ranking sends it first.
        "pref BestScore_CLASSIC int 3500\npref Score int 3400\n" + kNextGameEnds + "tap LeaderboardButton\n" +
        kAnswered + "dump again.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    Json asked = Dump("asked");
    EXPECT_TRUE(Popup(asked, "PopupLeaderboardProfile"));
    EXPECT_FALSE(Board(asked)["shown"].get<bool>());
    EXPECT_TRUE(Board(asked)["profile"]["input"]["focused"].get<bool>());

    Json refused = Dump("refused");
    EXPECT_TRUE(Popup(refused, "PopupMessage"));
    EXPECT_EQ(Board(refused)["profile"]["submissions"], 0);
    EXPECT_EQ(LogCount(refused, "Name cannot contain special characters"), 1);
    EXPECT_EQ(Board(refused)["profileName"], "");

    Json ranked = Dump("ranked");
    Json board = Board(ranked);
    ASSERT_TRUE(board["shown"].get<bool>()) << ranked["log"].dump();
    EXPECT_FALSE(Popup(ranked, "PopupLeaderboardProfile"));
    EXPECT_EQ(board["profileName"], "Mia_K");
    EXPECT_EQ(board["profileScore"], 2000);
    EXPECT_EQ(Names(board["rows"]),
              (std::vector<std::string>{"Aurora", "BlockMaster", "Kenji_88", "Lina-Rose", "Mia_K", "Zed"}));
    for (size_t i = 0; i < board["rows"].size(); ++i) {
        const Json& row = board["rows"][i];
        EXPECT_EQ(row["rank"], i + 1);
        EXPECT_EQ(row["medal"].get<bool>(), i < 3) << i;
        EXPECT_EQ(row["highlight"].get<bool>(), i == 4) << i;
    }
    EXPECT_EQ(board["rows"][4]["score"], "2000");
    EXPECT_EQ(board["rows"][4]["suffix"], "th");
    ASSERT_TRUE(board["myRow"].is_object());
    EXPECT_EQ(board["myRow"]["rank"], 5);
    EXPECT_EQ(board["myRow"]["name"], "Mia_K");
    EXPECT_FALSE(board["myRow"]["noRank"].get<bool>());
    EXPECT_EQ(Pref(ranked, "LeaderboardProfile_Score"), 2000);

    Json again = Dump("again");
    board = Board(again);
    ASSERT_TRUE(board["shown"].get<bool>()) << again["log"].dump();
    EXPECT_EQ(board["profile"]["submissions"], 2);
    EXPECT_EQ(board["profileScore"], 3500);
    EXPECT_EQ(board["myRow"]["rank"], 3);
    EXPECT_EQ(board["myRow"]["score"], "3500");
    EXPECT_TRUE(board["rows"][2]["highlight"].get<bool>());
    EXPECT_FALSE(Popup(again, "PopupLeaderboardProfile")) << "the name is asked for only once";
    // The device identifier never reaches the log in clear.
    for (const Json& line : again["log"]) {
        std::string text = line.get<std::string>();
        EXPECT_EQ(text.find("/rank/device-"), text.find("/rank/")) << text;
    }
}

TEST_F(LeaderboardPlay, WithTheServerDownTheGameGoesOnAndSaysSo) {
    // A port nobody listens on: the one a server just gave back.
    int port = 0;
    {
        ServerProcess gone(dir / "gone");
        port = gone.port();
    }
    ASSERT_NE(port, 0);
    extraArgs = "--server http://127.0.0.1:" + std::to_string(port);
    std::string script = kEnding + kGiftSeen +
                         "pref BestScore_CLASSIC int 900\npref Score int 800\n"
                         "pref LeaderboardProfile_Name text Mia\n" +
                         kFirstGameEnds + "tap LeaderboardButton\n" + kAnswered + "dump down.json\n" +
                         "tap MessageOk\nwait 0.4\ntap Replay\nwait 4\ndump replayed.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Json down = Dump("down");
    EXPECT_TRUE(Popup(down, "PopupMessage"));
    EXPECT_FALSE(Popup(down, "PopupLoading"));
    EXPECT_FALSE(Board(down)["shown"].get<bool>());
    EXPECT_EQ(Board(down)["profileScore"], 0);
    EXPECT_EQ(LogCount(down, "/api/leaderboard/submit?mode=CLASSIC : "), 1);
    Json replayed = Dump("replayed");
    EXPECT_FALSE(Popup(replayed, "PopupMessage"));
    EXPECT_FALSE(Popup(replayed, "PopupEndGame"));
    EXPECT_EQ(Ints(replayed, "tray").size(), 3u) << "a new game is dealt";
}

}  // namespace
}  // namespace e2e
