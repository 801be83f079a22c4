// Save and resume through the real program: a game killed with SIGKILL comes back whole at
// the next start, the pause writes the XML snapshot and saves the store, and a lost game
// or a replay from the pause popup is never resumed.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "../platform/store/SmallDisk.h"
#include "PlayHarness.h"
#include "platform/device/Clock.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// The tutorial is done and the debug bag deals 18, 7, 14 (then 11, 4, 5).
const std::string kSetup =
    "pref IsShowHelpNew int 1\n"
    "pref \"Block Spawner\" int 1\n";
// The loading screen is gone and the first tray has slid in.
const std::string kReady = "wait 4.5\n";

// A stock of `n` turns that today's top-up leaves alone.
std::string Stock(int n) {
    return "pref Rotation_Number int " + std::to_string(n) + "\npref Rotation_DayReward text \"" +
           tl::CultureDateTime::Format(tl::Clock::Now()) + "\"\n";
}

class SaveResume : public Play {
  protected:
    // The dump once the program has written it whole; null after `timeout`.
    Json AwaitDump(const std::string& name, std::chrono::seconds timeout = 30s) {
        auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            std::ifstream in(dir / (name + ".json"));
            if (in) {
                Json j = Json::parse(in, nullptr, false);
                if (!j.is_discarded()) return j;
            }
            std::this_thread::sleep_for(20ms);
        }
        ADD_FAILURE() << "no dump " << name << " in time";
        return nullptr;
    }

    static void KillHard(pid_t pid) {
        ASSERT_GT(pid, 0);
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the program ended on its own";
    }

    // A fresh game: nothing kept of the one before.
    static void ExpectFresh(const Json& d) {
        EXPECT_EQ(BoardOf(d), EmptyBoard());
        EXPECT_EQ(Int(d, "score"), 0);
        EXPECT_EQ(Int(d, "hold"), -1);
        std::vector<int> tray = Ints(d, "tray");
        ASSERT_EQ(tray.size(), 3u);
        for (int id : tray)
            EXPECT_NE(id, -1) << "a fresh tray is dealt whole";
        EXPECT_FALSE(Flag(d, "isFailGame", true));
    }
};

TEST_F(SaveResume, KilledMidGameComesBackWhole) {
    // A tray saved by an earlier run comes back into the first bag: 7 (flat line of 5),
    // 14 (small corner) and 3 (flat line of 3). The corner is turned, the short line parked,
    // the long line placed; three seconds after that move the program is killed.
    pid_t pid = SpawnRealtime(
        "pref IsShowHelpNew int 1\n"
        "pref IndexShapeBlockID0 int 7\npref IndexShapeBlockID1 int 14\npref IndexShapeBlockID2 int 3\n" +
        Stock(5) + kReady +
        "dump dealt.json\n"
        "tap RotationButton\nwait 0.1\n"
        "tapshape 1\nwait 0.6\n"
        "park 2\nwait 0.5\n"
        "place 0 3 3\n"
        "dump moved.json\n"
        "wait 0.5\n"
        "dump before.json\n"
        "wait 60\n");
    Json moved = AwaitDump("moved");
    auto movedAt = std::chrono::steady_clock::now();
    Json before = AwaitDump("before");
    std::this_thread::sleep_until(movedAt + 3s);
    KillHard(pid);

    ASSERT_TRUE(before.is_object());
    EXPECT_EQ(Ints(AwaitDump("dealt"), "tray"), (std::vector<int>{7, 14, 3}));
    Board board = BoardOf(before);
    ASSERT_EQ(board.size(), 8u);
    EXPECT_EQ(board[3], (std::vector<int>{-1, -1, -1, 7, 7, 7, 7, 7}));
    EXPECT_EQ(Ints(before, "tray"), (std::vector<int>{-1, 11, -1})) << "the corner was turned";
    EXPECT_EQ(Int(before, "hold"), 3);
    EXPECT_EQ(Int(before, "score"), 50);

    RunResult r = Tessaloom("wait 2\ndump after.json\n", 11);  // another seed: nothing comes from the bag
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json after = Dump("after");
    EXPECT_EQ(BoardOf(after), board);
    EXPECT_EQ(Ints(after, "tray"), (std::vector<int>{-1, 14, -1})) << "back in its dealt orientation";
    EXPECT_EQ(Int(after, "hold"), 3);
    EXPECT_EQ(Int(after, "score"), 50);
    EXPECT_EQ(Int(after, "shownScore"), 50);
}

// Every frame that changes the game is committed as it ends: a move made a tenth of a second
// before the kill is there at the next start.
TEST_F(SaveResume, AMoveJustBeforeAKillIsKept) {
    pid_t pid = SpawnRealtime(kSetup + kReady +
                              "place 0 0 2\n"
                              "dump moved.json\n"
                              "wait 60\n");
    Json moved = AwaitDump("moved");
    std::this_thread::sleep_for(100ms);
    KillHard(pid);
    ASSERT_TRUE(moved.is_object());
    ASSERT_EQ(Int(moved, "moveCount"), 1);

    RunResult r = Tessaloom("wait 2\ndump after.json\n", 11);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json after = Dump("after");
    EXPECT_EQ(BoardOf(after), BoardOf(moved));
    EXPECT_EQ(Int(after, "score"), Int(moved, "score"));
}

// The disk fills in the middle of a game: the failed save is told once, the changes are kept
// and tried again, and the exit code says whether they reached the disk. The screen never
// claims what the file does not hold: the next start shows what was saved.
TEST_F(SaveResume, ADiskThatFillsMidGameIsToldOnceAndNeverFaked) {
    struct Case {
        const char* name;
        bool spaceReturns;  // freed again right after the unsaved move
        int exitCode;
    } cases[] = {{"stays full", false, 3}, {"space returns", true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(dir / "data", 4 << 20);
        if (!disk.ok()) GTEST_SKIP() << disk.error();
        pid_t pid = SpawnRealtime(kSetup + kReady +
                                  "place 0 0 2\n"
                                  "dump saved.json\n"
                                  "wait 1.5\n"
                                  "place 1 4 0\n"
                                  "wait 0.5\n"
                                  "dump unsaved.json\n"
                                  "wait 4\n"  // past a retry
                                  "dump late.json\n"
                                  "quit\n");
        Json saved = AwaitDump("saved");
        disk.Fill();
        Json unsaved = AwaitDump("unsaved");
        if (c.spaceReturns) disk.Free();
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        std::ifstream logFile(dir / "live.log");
        std::string log{std::istreambuf_iterator<char>(logFile), std::istreambuf_iterator<char>()};
        ASSERT_TRUE(WIFEXITED(status)) << log;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << log;
        size_t told = log.find("Progress cannot be saved");
        ASSERT_NE(told, std::string::npos) << log;
        EXPECT_NE(log.find("the disk is full", told), std::string::npos) << log;
        EXPECT_EQ(log.find("Progress cannot be saved", told + 1), std::string::npos) << "told twice:\n"
                                                                                     << log;
        EXPECT_EQ(LogCount(AwaitDump("late"), "Preference store: saved") > 0, c.spaceReturns)
            << "the retry lands once the disk has room";
        ASSERT_GT(Int(unsaved, "score"), Int(saved, "score"));

        disk.Free();
        RunResult r = Tessaloom("wait 2\ndump next.json\n", 11);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Json& kept = c.spaceReturns ? unsaved : saved;
        Json next = Dump("next");
        EXPECT_EQ(Int(next, "score"), Int(kept, "score"));
        EXPECT_EQ(BoardOf(next), BoardOf(kept));
        for (const char* f : {"saved.json", "unsaved.json", "late.json", "next.json"})
            fs::remove(dir / f);
    }
}

// The pause writes the snapshot and saves the store at once: a kill right after it loses
// nothing, and the snapshot describes the game on screen.
TEST_F(SaveResume, PauseWritesTheSnapshotAndSavesTheStore) {
    pid_t pid = SpawnRealtime(kSetup + kReady +
                              "place 0 0 2\n"
                              "wait 0.5\n"
                              "pause\n"
                              "dump paused.json\n"
                              "wait 60\n");
    Json paused = AwaitDump("paused");
    KillHard(pid);
    ASSERT_TRUE(paused.is_object());

    RunResult r = Tessaloom("wait 0\ndump stored.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json stored = Dump("stored");
    ASSERT_TRUE(stored["prefs"].contains("GameProgressCLASSIC")) << stored["prefs"].dump();
    std::string xml = stored["prefs"]["GameProgressCLASSIC"];
    EXPECT_EQ(xml, paused["prefs"].value("GameProgressCLASSIC", ""));

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(xml.c_str())) << xml;
    pugi::xml_node root = doc.document_element();
    EXPECT_STREQ(root.child("ModeName").text().get(), "CLASSIC");
    Board board = BoardOf(paused);
    std::vector<std::string> rows;
    for (pugi::xml_node row : root.child("BlockData").children("Row"))
        rows.push_back(row.text().get());
    ASSERT_EQ(rows.size(), 8u);
    for (size_t r = 0; r < 8; ++r) {
        std::string want;
        for (size_t c = 0; c < 8; ++c)
            want += (c ? "," : "") + std::to_string(board[r][c]);
        EXPECT_EQ(rows[r], want) << "row " << r;
    }
    std::string tray;
    for (int id : Ints(paused, "tray"))
        tray += (tray.empty() ? "" : ",") + std::to_string(id);
    EXPECT_EQ(root.child("ShapeInfo").text().get(), tray);
    EXPECT_EQ(root.child("Score").text().as_int(-1), 50);
    EXPECT_EQ(root.child("MovesCount").text().as_int(-1), 1);
    EXPECT_STREQ(root.child("TotalRescueDone").text().get(), "0");
    EXPECT_STREQ(root.child("TotalFreeRescueDone").text().get(), "0");
    EXPECT_FALSE(root.child("PlacedBombs").first_child());
    EXPECT_STREQ(root.child("RemainingTime").text().get(), "");
}

TEST_F(SaveResume, LostGameIsNotResumed) {
    // Nothing of the debug bag fits between the checkerboard's cells: the game fails.
    RunResult r = Tessaloom(kSetup + BoardPrefs(Checkerboard()) + kReady + "wait 4\ndump lost.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ASSERT_TRUE(Flag(Dump("lost"), "isFailGame") || Popup(Dump("lost"), "PopupEndGame") ||
                Popup(Dump("lost"), "PopupLeaderboardFake"))
        << "the game did not fail";

    r = Tessaloom(kReady + "dump next.json\n", 5);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectFresh(Dump("next"));
}

TEST_F(SaveResume, PausePopupReplayIsNotResumed) {
    RunResult r = Tessaloom(kSetup + kReady +
                            "place 0 0 2\n"
                            "wait 1\n"
                            "tap PauseButton\n"
                            "wait 0.5\n"
                            "dump paused.json\n"
                            "tap PauseReplay\n"
                            "wait 0.2\n"
                            "dump replaying.json\n"
                            "wait 2.5\n"
                            "dump replayed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json paused = Dump("paused");
    EXPECT_TRUE(Popup(paused, "PopupPause"));
    EXPECT_EQ(Int(paused, "score"), 50);
    Json replaying = Dump("replaying");
    EXPECT_FALSE(Popup(replaying, "PopupPause"));
    EXPECT_EQ(Pref(replaying, "IsReplay"), 1);
    EXPECT_EQ(Pref(replaying, "ShapeIDData"), -1);
    EXPECT_EQ(LogCount(replaying, "PopupPause_Replay"), 1) << "the replay asks for an interstitial";
    // The same run's next game, and the next start after closing before any move: fresh.
    ExpectFresh(Dump("replayed"));
    r = Tessaloom(kReady + "dump next.json\n", 5);
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectFresh(Dump("next"));
}

}  // namespace
}  // namespace e2e
