// The ranking client against a fake server on 127.0.0.1 that gives the answers servers really
// send: success as text or as a number, lists with holes, ranks as text, errors with bodies,
// bodies that are not JSON, and no answer in time.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "../../support/FreshStore.h"
#include "flow/PopupMessage.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/device/Device.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"
#include "rewards/leaderboard/LeaderboardServer.h"
#include "rewards/leaderboard/PopupLeaderboard.h"
#include "rewards/leaderboard/PopupLeaderboardProfile.h"
#include "rewards/leaderboard/RankRow.h"
#include "rewards/leaderboard/WebRequest.h"
#include "scenes/game/LeaderboardScene.h"
#include "scenes/game/MessagePopups.h"

using namespace tl;
using namespace Tessaloom::UI::Leaderboard;

namespace {

// Drives the ranking and name popups in a real scene while a server on its own thread plays the
// other side. A test sets the reply to give, starts a request through a popup, and steps the
// engine until the ranking or the message popup shows. It then checks three things: what the
// player sees, what the server was sent, and what was logged or stored. Requests run in real time
// while the game runs in frames, so waits go through StepUntil. Replies and popups carry over
// within a test, so both popups must be hidden before the next fetch is awaited.
struct Reply {
    int status = 200;
    std::string body;
    int delayMs = 0;
};

// One request as it arrived. `query` holds only the mode parameter, written back as "mode=X", and
// stays empty when the request has none.
struct Seen {
    std::string method, path, query, body, accept, contentType;
};

// Answers every submit and fetch with what the test set, and keeps what it was sent.
class FakeServer {
  public:
    FakeServer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            Reply reply;
            {
                // The handler runs on the HTTP library's threads while the test reads `seen`. The
                // lock ends before the delay below, so a slow reply does not hold up Requests() or
                // Count().
                std::lock_guard lock(mutex);
                Seen s{req.method,
                       req.path,
                       "",
                       req.body,
                       req.get_header_value("Accept"),
                       req.get_header_value("Content-Type")};
                if (req.has_param("mode")) s.query = "mode=" + req.get_param_value("mode");
                seen.push_back(s);
                reply = req.method == "POST" ? submit : fetch;
            }
            // The request is already recorded by now, so one that the client gives up on still
            // counts as sent.
            if (reply.delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
            res.status = reply.status;
            // The type is JSON even when the body is HTML or empty, so the client has to judge the
            // body itself.
            res.set_content(reply.body, "application/json");
        };
        // Any path is answered, so a wrong address shows up in the recorded path and not as a 404.
        http.Post(R"(/.*)", handle);
        http.Get(R"(/.*)", handle);
        // One request a connection, so stopping never waits out a kept-alive one.
        http.set_keep_alive_max_count(1);
        // Binding before the thread starts means Base() knows the port as soon as the constructor
        // returns.
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~FakeServer() {
        // Stopping comes first because the thread sits in the listen loop; join alone would never
        // return.
        http.stop();
        thread.join();
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    // Hands out a copy made under the lock, so callers can loop over it while more requests
    // arrive.
    std::vector<Seen> Requests() {
        std::lock_guard lock(mutex);
        return seen;
    }
    // Takes the lock only through Requests(). Locking here as well would deadlock, since
    // std::mutex cannot be taken twice by one thread.
    int Count(const char* method) {
        int n = 0;
        for (const Seen& s : Requests())
            n += s.method == method;
        return n;
    }

    std::mutex mutex;
    Reply submit{200, R"({"isSuccess":true})"};
    Reply fetch{200, R"({"isSuccess":true,"data":[],"MyRank":{"id_seq":1,"Name":"Ann","Score":10}})"};
    std::vector<Seen> seen;
    httplib::Server http;
    int port = 0;
    std::thread thread;
};

// Builds both leaderboard popups and the shared message popup on one canvas, pointed at the fake
// server. The popup pointers are filled in when the scene loads, so they can be used only after
// SetUp.
class LeaderboardClient : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(store.Open(), PrefStore::OpenStatus::Opened);
        WebRequest::timeoutSeconds = 5;
        // The port is picked anew for each fixture, so the address has to be handed over at run
        // time.
        LeaderboardServer::SetCommandLineAddress(server.Base());
        SceneManager::Register("leaderboard-test", [this] {
            BuildScope scope;
            GameObject* canvas = GameObject::Create("Canvas");
            canvas->AddComponent<Canvas>();
            built = BuildLeaderboard(canvas->transform(), nullptr);
            MessagePopups messages = BuildMessagePopups(canvas->transform(), nullptr);
            built.UseMessagePopups(messages.loading, messages.message);
            message = messages.message;
        });
        SceneManager::LoadScene("leaderboard-test");
        engine.Step();
        // Drops what building the scene logged, so Logged() finds only what the test itself
        // caused.
        Debug::ClearHistory();
    }
    void TearDown() override {
        // The address and the timeout are not held by an object of this fixture, so without this
        // they would carry over into the next test.
        LeaderboardServer::SetCommandLineAddress("");
        WebRequest::timeoutSeconds = 5;
    }

    // Sets the best score of the CLASSIC mode, the one the requests in these tests name in their
    // query.
    void Best(int score) {
        PlayerPrefs::SetInt(std::string(PrefKeys::KEY_BEST_SCORE_PREFIX) + "CLASSIC", score);
    }
    // Puts a name and score in place as if the server had accepted them earlier. A best score
    // above this one is what makes opening the ranking submit again.
    void Profile(const std::string& name, int score) {
        PlayerPrefs::SetString(PrefKeys::KEY_LEADERBOARD_PROFILE_NAME, name);
        PlayerPrefs::SetInt(PrefKeys::KEY_LEADERBOARD_PROFILE_SCORE, score);
    }
    // Frames until `done` holds (requests run on the wall clock), at most a few seconds.
    bool StepUntil(const std::function<bool()>& done, double seconds = 4) {
        // The steady clock keeps the limit right if the system time changes. Four seconds is below
        // the usual request timeout of 5, so a request that hangs fails the wait before the client
        // gives up on it.
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            engine.Step();
            // Leaves the server thread time to work and keeps the loop from spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // One more frame after the condition holds, so that what it set off can settle before the
        // test looks.
        engine.Step();
        return true;
    }
    // Either popup ends a fetch. One left open from an earlier fetch makes this true at once,
    // which is why the tests hide them first.
    bool Answered() { return ranking()->IsShow() || message->IsShow(); }
    // One fetch to its end: the ranking or the error message showing.
    void Fetch() {
        // Starts the request directly, without the profile check and the submit that Show() may do
        // first. A failed assertion here leaves only this helper, not the test that called it.
        ranking()->BeginSendRequest();
        ASSERT_TRUE(StepUntil([this] { return Answered(); }));
    }
    // Gives the ranks in list order, with -1 for an empty slot.
    std::vector<int> Ranks() {
        std::vector<int> out;
        for (auto& row : ranking()->items)
            out.push_back(row ? row->rank() : -1);
        return out;
    }
    bool Logged(const std::string& text) {
        for (const auto& line : Debug::History())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }
    PopupLeaderboard* ranking() { return built.ranking; }
    PopupLeaderboardProfile* profile() { return built.profile; }
    MyItem* mine() { return ranking()->myItem.get(); }

    FreshStore store;
    FakeServer server;
    Engine engine{1.0 / 60.0};
    LeaderboardPopups built{};
    PopupMessage* message = nullptr;
    const std::string id = Device::UniqueIdentifier();
};

TEST_F(LeaderboardClient, AnswersAreReadAsServersSendThem) {
    // The device id travels under a member whose name is the empty string.
    const std::string me = R"({"":")" + id + R"(","Name":"Me","Score":70})";
    // Success has to be a true value or its text in any case seen here; the number 1 does not
    // count. In the list with a 7 in the middle, the 7 gets no row but still uses up place 2, so A
    // is 1 and C is 3. The HTTP status alone decides nothing: a 500 with a good body is shown.
    const struct {
        const char* what;
        int status;
        std::string body;
        bool shown;
        std::vector<int> ranks;
        std::string loggedReason;
    } cases[] = {
        {"success as capital text",
         200,
         R"({"isSuccess":"TRUE","data":[{"Name":"A","Score":9}]})",
         true,
         {1},
         ""},
        {"success as the number 1 is no success",
         200,
         R"({"isSuccess":1,"data":[{"Name":"A"}]})",
         false,
         {},
         "Unknown message"},
        {"a number in the list keeps its rank",
         200,
         R"({"isSuccess":true,"data":[{"Name":"A"},7,{"Name":"C"}]})",
         true,
         {1, 3},
         ""},
        {"an HTTP error still goes through the checks",
         500,
         R"({"isSuccess":true,"data":[)" + me + "]}",
         true,
         {1},
         ""},
        {"an HTTP error saying why", 500, R"({"isSuccess":false,"message":"db down"})", false, {}, "db down"},
        {"not JSON", 200, "<html>oops</html>", false, {}, "Du lieu khong phia dang json"},
        {"an empty body", 200, "", false, {}, "Du lieu khong phia dang json"},
        {"a JSON array", 200, "[1,2]", false, {}, "Du lieu khong phia dang json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaving out the delay sets it back to 0.
        server.fetch = {c.status, c.body};
        ranking()->Hide();
        message->Hide();
        Debug::ClearHistory();
        Fetch();
        EXPECT_EQ(ranking()->IsShow(), c.shown);
        EXPECT_EQ(message->IsShow(), !c.shown);
        if (c.shown) {
            EXPECT_EQ(Ranks(), c.ranks);
        } else {
            // The player reads the popup's own error text, while the reason the server gave goes
            // to the log.
            EXPECT_EQ(message->txtMessage->text(), ranking()->ErrorMessage());
        }
        if (!c.loggedReason.empty()) {
            EXPECT_TRUE(Logged(c.loggedReason));
        }
        // Holds for every case, including the empty body and the ones that are not JSON.
        EXPECT_TRUE(Logged("Response: "));
    }
}

TEST_F(LeaderboardClient, RowsShowWhatWasSentAndMarkThisDevice) {
    // Covers the gaps one by one: a score as text with no name, a name with no score, this
    // device's id, and somebody else's id.
    server.fetch.body =
        R"({"isSuccess":true,"data":[{"Name":"Ann","Score":900},{"Score":"800"},{"Name":"Cy"},)"
        R"({"Name":"Me","Score":12,"":")" +
        id + R"("},{"Name":"Eve","Score":5,"":"someone else"}]})";
    Fetch();
    ASSERT_TRUE(ranking()->IsShow());
    ASSERT_EQ(ranking()->items.size(), 5u);
    // The first three places show a medal and no number; from the fourth on it is a number with
    // its suffix. Missing names and scores become "No Name" and "0". Only the row with this
    // device's id is highlighted, not every row that has an id.
    const struct {
        std::string name, score;
        bool medal, number, highlight;
        std::string suffix;
    } want[] = {
        {"Ann", "900", true, false, false, ""}, {"No Name", "800", true, false, false, ""},
        {"Cy", "0", true, false, false, ""},    {"Me", "12", false, true, true, "th"},
        {"Eve", "5", false, true, false, "th"},
    };
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        UserItem* row = ranking()->items[i].get();
        EXPECT_EQ(row->ShownName(), want[i].name);
        EXPECT_EQ(row->ShownScore(), want[i].score);
        EXPECT_EQ(row->ShowsMedal(), want[i].medal);
        EXPECT_EQ(row->ShowsNumber(), want[i].number);
        EXPECT_EQ(row->IsSelected(), want[i].highlight);
        EXPECT_EQ(row->ShownSuffix(), want[i].suffix);
    }
    // A second fetch replaces the rows.
    server.fetch.body = R"({"isSuccess":true,"data":[{"Name":"Solo"}]})";
    ranking()->Hide();
    Fetch();
    ASSERT_EQ(ranking()->items.size(), 1u);
    EXPECT_EQ(ranking()->items[0]->ShownName(), "Solo");
}

TEST_F(LeaderboardClient, TheOwnRowShowsItsRankOrNoRankOrNothing) {
    // These stored values fill in whatever MyRank leaves out: `{"id_seq":2}` alone is shown as
    // "Stored" with 40.
    Profile("Stored", 40);
    Best(40);
    // A rank may come as text, but all of it must be a number: "22" is 22, while "7a" is not cut
    // down to 7 and becomes 0. Rank 0 still shows the row, marked as having no rank. The row
    // disappears only when MyRank is missing or is not an object.
    const struct {
        const char* what;
        std::string myRank;  // empty: no member
        bool shown;
        int rank;
        bool noRank, medal, number;
        std::string name, score, suffix;
    } cases[] = {
        {"rank as text", R"({"id_seq":"22","Name":"Me","Score":"31"})", true, 22, false, false, true, "Me",
         "31", "nd"},
        {"a medal rank", R"({"id_seq":2})", true, 2, false, true, false, "Stored", "40", ""},
        {"rank 0", R"({"id_seq":0,"Name":"Me"})", true, 0, true, false, false, "Me", "40", ""},
        {"unreadable rank", R"({"id_seq":"7a"})", true, 0, true, false, false, "Stored", "40", ""},
        {"no MyRank", "", false, 0, false, false, false, "", "", ""},
        {"MyRank not an object", R"("3")", false, 0, false, false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty `myRank` leaves the member out altogether; otherwise it is added after the
        // list, as in `"data":[],"MyRank":{"id_seq":2}}`.
        server.fetch.body =
            R"({"isSuccess":true,"data":[])" + (c.myRank.empty() ? "" : ",\"MyRank\":" + c.myRank) + "}";
        ranking()->Hide();
        Fetch();
        ASSERT_TRUE(ranking()->IsShow());
        EXPECT_EQ(mine()->gameObject()->activeSelf(), c.shown);
        // A hidden row has nothing more to compare.
        if (!c.shown) continue;
        EXPECT_EQ(mine()->rank(), c.rank);
        EXPECT_EQ(mine()->ShowsNoRank(), c.noRank);
        EXPECT_EQ(mine()->ShowsMedal(), c.medal);
        EXPECT_EQ(mine()->ShowsNumber(), c.number);
        EXPECT_EQ(mine()->ShownName(), c.name);
        EXPECT_EQ(mine()->ShownScore(), c.score);
        EXPECT_EQ(mine()->ShownSuffix(), c.suffix);
    }
}

TEST_F(LeaderboardClient, OrdinalSuffixes) {
    // The last digit picks the suffix unless the last two are 11, 12 or 13: 21 is "st" and 1002 is
    // "nd", but 11 and 111 are "th".
    const std::pair<int, const char*> cases[] = {{4, "th"},   {11, "th"},  {12, "th"},  {13, "th"},
                                                 {21, "st"},  {22, "nd"},  {23, "rd"},  {101, "st"},
                                                 {111, "th"}, {112, "th"}, {1002, "nd"}};
    for (auto [rank, suffix] : cases)
        EXPECT_EQ(OrdinalSuffix(rank), suffix) << rank;
}

TEST_F(LeaderboardClient, NameCheck) {
    // CheckName returns the reason for refusing a name, so an empty result means it is accepted.
    // Spaces alone pass; accented letters, full stops and quotes do not.
    const std::pair<const char*, bool> cases[] = {{"Ann-Lee_07", true}, {"   ", true},  {"", false},
                                                  {"Zoé", false},       {"A.B", false}, {"x\"y", false}};
    for (auto [name, ok] : cases)
        EXPECT_EQ(PopupLeaderboardProfile::CheckName(name).empty(), ok) << name;
    EXPECT_EQ(PopupLeaderboardProfile::CheckName(""), "Name can not empty");
    EXPECT_EQ(PopupLeaderboardProfile::CheckName("a.b"), "Name cannot contain special characters");
}

TEST_F(LeaderboardClient, OpeningSubmitsOnlyWhenTheBestHasGrown) {
    // Equal to the best score below, so there is nothing new to submit and opening only fetches.
    Profile("Ann", 500);
    Best(500);
    ranking()->Show();
    ASSERT_TRUE(StepUntil([this] { return Answered(); }));
    EXPECT_TRUE(ranking()->IsShow());
    EXPECT_EQ(server.Count("POST"), 0);
    EXPECT_EQ(server.Count("GET"), 1);

    ranking()->Hide();
    Best(501);
    ranking()->Show();
    // The fetch follows the submit, so waiting for the second GET makes sure both have arrived.
    ASSERT_TRUE(StepUntil([this] { return server.Count("GET") == 2 && Answered(); }));
    std::vector<Seen> seen = server.Requests();
    // In order: the first GET, then the POST and the GET of the second opening.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, "/api/leaderboard/submit");
    EXPECT_EQ(seen[1].query, "mode=CLASSIC");
    EXPECT_EQ(seen[1].body, R"({"Id":")" + id + R"(","Name":"Ann","Score":501})");
    EXPECT_EQ(seen[1].accept, "text/json");
    EXPECT_EQ(seen[1].contentType, "application/json");
    EXPECT_EQ(seen[2].path, "/api/leaderboard/rank/" + id);
    EXPECT_EQ(seen[2].query, "mode=CLASSIC");
    // The stored score has followed the accepted submit, so the next opening would not send 501
    // again.
    EXPECT_EQ(PopupLeaderboardProfile::ProfileScore(), 501);
}

TEST_F(LeaderboardClient, ANameIsCheckedThenStoredOnlyOnceAccepted) {
    Best(300);
    // Without a stored name, opening the ranking leads to the name entry and sends nothing.
    ranking()->Show();
    ASSERT_TRUE(profile()->IsShow());
    EXPECT_EQ(server.Requests().size(), 0u);

    // Refused before anything is sent.
    profile()->inputName->SetText("Zoé");
    profile()->OnClick_OK();
    EXPECT_TRUE(message->IsShow());
    EXPECT_EQ(message->txtMessage->text(), profile()->ErrorNameMessage());
    EXPECT_TRUE(Logged("Name cannot contain special characters"));
    EXPECT_EQ(profile()->submissions(), 0);
    message->Hide();

    // Refused by the server: nothing stored, the name can be changed again.
    server.submit.body = R"({"isSuccess":"false","message":"name taken"})";
    profile()->inputName->SetText("Zoe");
    profile()->OnClick_OK();
    // The field is locked as soon as OK is pressed, before a frame has run, so the name cannot
    // change while it is being sent.
    EXPECT_TRUE(profile()->inputName->readOnly());
    // The refusal came as the text "false", which must count as a refusal just like the plain
    // value.
    ASSERT_TRUE(StepUntil([this] { return message->IsShow(); }));
    EXPECT_TRUE(Logged("name taken"));
    EXPECT_FALSE(profile()->inputName->readOnly());
    EXPECT_EQ(PopupLeaderboardProfile::ProfileName(), "");
    EXPECT_EQ(PopupLeaderboardProfile::ProfileScore(), 0);
    EXPECT_TRUE(profile()->IsShow());
    message->Hide();

    // Accepted: stored at once, the name entry closes and the ranking opens.
    server.submit.body = R"({"isSuccess":true})";
    // The name entry stayed open with "Zoe" in it, so pressing OK again is enough.
    profile()->OnClick_OK();
    ASSERT_TRUE(StepUntil([this] { return ranking()->IsShow(); }));
    EXPECT_FALSE(profile()->IsShow());
    EXPECT_EQ(PopupLeaderboardProfile::ProfileName(), "Zoe");
    EXPECT_EQ(PopupLeaderboardProfile::ProfileScore(), 300);
    // Flushed: a reopened store has them.
    PlayerPrefs::Close();
    ASSERT_EQ(PlayerPrefs::Open(store.dir.path), PrefStore::OpenStatus::Opened);
    EXPECT_EQ(PopupLeaderboardProfile::ProfileName(), "Zoe");
}

TEST_F(LeaderboardClient, NoAnswerInTimeAndNoServerShowTheErrorAndNeverLogTheDeviceId) {
    // The client gives up after 0.2 s, well before the reply that the server holds back for 0.7 s.
    WebRequest::timeoutSeconds = 0.2;
    server.fetch.delayMs = 700;
    Fetch();
    EXPECT_TRUE(message->IsShow());
    EXPECT_FALSE(ranking()->IsShow());
    EXPECT_TRUE(Logged("/api/leaderboard/rank/device-"));
    message->Hide();

    // Nobody listening.
    Profile("Ann", 0);
    // The best score of 10 is above the stored 0, so opening submits first and meets the dead
    // address there.
    Best(10);
    profile()->urlAPI = "http://127.0.0.1:1/api/leaderboard/submit";
    ranking()->Show();
    ASSERT_TRUE(StepUntil([this] { return message->IsShow(); }));
    // It was the submit that failed, so the text is the name popup's and not the ranking's.
    EXPECT_EQ(message->txtMessage->text(), profile()->ErrorMessage());
    EXPECT_TRUE(Logged("http://127.0.0.1:1/api/leaderboard/submit?mode=CLASSIC : "));
    EXPECT_EQ(PopupLeaderboardProfile::ProfileScore(), 0);
    // The history has not been cleared since SetUp, so this covers both failures.
    for (const auto& line : Debug::History())
        EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
}

TEST_F(LeaderboardClient, AnAddressWithoutThePlaceholderIsUsedAsItIs) {
    // With no placeholder in the address the device id is not added, and with the per-mode board
    // off there is no mode either.
    ranking()->urlAPI = server.Base() + "/top";
    ranking()->perModeBoard = false;
    Fetch();
    std::vector<Seen> seen = server.Requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].path, "/top");
    EXPECT_EQ(seen[0].query, "");
    // An address that already has a query gets the mode after "&", not a second "?".
    EXPECT_EQ(LeaderboardServer::WithMode("http://h/a?x=1", "TIMED"), "http://h/a?x=1&mode=TIMED");
}

}  // namespace
