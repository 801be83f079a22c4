// Every screen fits any window: at phone, tall-phone, tablet, landscape and tiny sizes the game
// screen's parts and buttons lie inside the window without overlapping, the board is as large
// as the space allows, shapes stay inside their slots, and every popup lies inside the window
// when shown; a window resized while playing lays the screen out again and play goes on.
#include <optional>

#include "PlayHarness.h"

namespace e2e {
namespace {

struct WindowSize {
    int w, h;
    std::string Text() const { return std::to_string(w) + "x" + std::to_string(h); }
    std::string Resize() const { return "resize " + std::to_string(w) + " " + std::to_string(h) + "\n"; }
};
const WindowSize kSizes[] = {{540, 960}, {540, 1170}, {1080, 2400}, {768, 1024}, {1280, 720}, {320, 480}};
// The dump's rectangles are in the units the script commands take: the window is 1080 x 1920.
constexpr double kW = 1080, kH = 1920, kSlack = 0.5;

struct Box {
    double x = 0, y = 0, w = 0, h = 0;
    double right() const { return x + w; }
    double bottom() const { return y + h; }
};

std::optional<Box> BoxOf(const Json& j) {
    if (!j.is_object() || !j.contains("x")) return std::nullopt;
    return Box{j["x"].get<double>(), j["y"].get<double>(), j["w"].get<double>(), j["h"].get<double>()};
}

std::string Show(const Box& b) {
    return "(" + std::to_string(int(b.x)) + ", " + std::to_string(int(b.y)) + ", " +
           std::to_string(int(b.w)) + " x " + std::to_string(int(b.h)) + ")";
}

::testing::AssertionResult InWindow(const Json& j) {
    std::optional<Box> b = BoxOf(j);
    if (!b) return ::testing::AssertionFailure() << "no rectangle";
    if (b->w <= 0 || b->h <= 0) return ::testing::AssertionFailure() << "empty " << Show(*b);
    if (b->x < -kSlack || b->y < -kSlack || b->right() > kW + kSlack || b->bottom() > kH + kSlack)
        return ::testing::AssertionFailure() << Show(*b) << " leaves the window";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Within(const Json& inner, const Json& outer) {
    std::optional<Box> a = BoxOf(inner), b = BoxOf(outer);
    if (!a || !b) return ::testing::AssertionFailure() << "no rectangle";
    if (a->x < b->x - kSlack || a->y < b->y - kSlack || a->right() > b->right() + kSlack ||
        a->bottom() > b->bottom() + kSlack)
        return ::testing::AssertionFailure() << Show(*a) << " is not inside " << Show(*b);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult Apart(const Json& one, const Json& other) {
    std::optional<Box> a = BoxOf(one), b = BoxOf(other);
    if (!a || !b) return ::testing::AssertionFailure() << "no rectangle";
    bool overlap = a->x < b->right() - kSlack && b->x < a->right() - kSlack && a->y < b->bottom() - kSlack &&
                   b->y < a->bottom() - kSlack;
    if (overlap) return ::testing::AssertionFailure() << Show(*a) << " overlaps " << Show(*b);
    return ::testing::AssertionSuccess();
}

// The rectangle of the button of that name the player can press now; null when there is none.
Json ButtonRect(const Json& layout, const std::string& name) {
    if (layout.contains("buttons"))
        for (const Json& b : layout["buttons"])
            if (b.value("name", "") == name) return b;
    return nullptr;
}

// Every button the player can press now lies inside the window.
void ButtonsInWindow(const Json& layout, const std::string& where) {
    ASSERT_TRUE(layout["buttons"].is_array()) << where;
    for (const Json& b : layout["buttons"])
        EXPECT_TRUE(InWindow(b)) << where << ": " << b.value("name", "?");
}

// A checkerboard with the debug bag fails at once: the notice, the rescue offer, its close
// button from 2 s left, the new-best celebration (crown, then ranking) and the end-game card.
const std::string kFailing =
    std::string("pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\npref Score int 1860\n") + kGiftSeen;

TEST_F(Play, EveryScreenFitsEveryWindow) {
    // The game screen as it starts at each size.
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.Text());
        windowSize = size.Text();
        fs::remove_all(dir / "data");
        RunResult run = Tessaloom("pref IsShowHelpNew int 1\nframes 5\ndump start.json\n");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        Json layout = Dump("start")["layout"];
        ASSERT_TRUE(layout.is_object());
        EXPECT_EQ(layout["window"].value("w", 0), size.w);
        for (const char* part : {"board", "tray", "hold", "rotation", "counter", "pause", "score", "best"})
            EXPECT_TRUE(InWindow(layout[part])) << part;
        ButtonsInWindow(layout, "start");
        EXPECT_TRUE(HasButton(Dump("start"), "PauseButton"));
        EXPECT_TRUE(HasButton(Dump("start"), "RotationButton"));
        const std::pair<const char*, const char*> apart[] = {
            {"board", "tray"},    {"board", "hold"},    {"board", "rotation"}, {"tray", "hold"},
            {"tray", "rotation"}, {"hold", "rotation"}, {"counter", "tray"},   {"counter", "hold"},
            {"pause", "score"},   {"pause", "best"},    {"score", "best"},     {"score", "board"},
            {"best", "board"},    {"pause", "board"},
        };
        for (auto [a, b] : apart)
            EXPECT_TRUE(Apart(layout[a], layout[b])) << a << " and " << b;
        std::optional<Box> board = BoxOf(layout["board"]), tray = BoxOf(layout["tray"]);
        ASSERT_TRUE(board && tray);
        EXPECT_GE(tray->y, board->bottom()) << "the tray stays under the board";
        // As large as fits: the board takes most of the width of a portrait screen, or most of
        // the height of a landscape one (the hold slot and the rotation button move beside the tray).
        EXPECT_GE(std::max(board->w / kW, board->h / kH), 0.6) << Show(*board);
        if (size.w > size.h) {
            EXPECT_EQ(layout.value("arrangement", ""), "wide");
        }
    }

    // The popups, each shown and then seen at every size (the smallest last, where the game
    // goes on): one run, cheap at the smallest window.
    windowSize = "320x480";
    auto at = [&](const std::string& name) {
        std::string s;
        for (const WindowSize& size : kSizes)
            s += size.Resize() + "dump " + name + "-" + size.Text() + ".json\n";
        return s;
    };
    // The tray and the hold slot keep their shapes' scale at every size: seen at one.
    std::string play =
        "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\nwait 4.5\ndump tray.json\n"
        "park 1\nwait 0.8\ndump held.json\ntap PauseButton\nwait 0.5\n" +
        at("pause");
    fs::remove_all(dir / "data");
    RunResult run = Tessaloom(play);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The five-block line rests inside its tray slot, and inside the hold slot once parked.
    Json tray = Dump("tray")["layout"];
    ASSERT_TRUE(tray["slots"].is_array());
    ASSERT_EQ(tray["slots"].size(), 3u);
    EXPECT_EQ(Ints(Dump("tray"), "tray"), (std::vector<int>{18, 7, 14}));
    for (const Json& slot : tray["slots"])
        EXPECT_TRUE(Within(slot["shape"], slot["frame"]));
    Json held = Dump("held")["layout"];
    EXPECT_EQ(Int(Dump("held"), "hold"), 7);
    EXPECT_TRUE(Within(held["held"], held["hold"]));

    std::string ending = kFailing + BoardPrefs(Checkerboard()) + "wait 7.3\n" + at("rescue") +
                         "tap RescueClose\nwait 0.4\n" + at("crown") + "wait 4.4\n" + at("ranking") +
                         "tap OK\nwait 1.2\n" + at("endgame") + "tap DoubleScore\nwait 0.6\n" +
                         at("tutorialx2") + "tap FreeX2\nwait 6.2\ntap OK\nwait 1.2\n" + at("doubled");
    fs::remove_all(dir / "data");
    run = Tessaloom(ending);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Doubling known and no booster held: the double button offers one.
    std::string booster =
        kFailing + "pref isFirstScoreBooster int 1\n" + BoardPrefs(Checkerboard()) +
        "wait 7.3\ntap RescueClose\nwait 4.8\ntap OK\nwait 1.2\ntap DoubleScore\nwait 0.6\n" + at("booster");
    fs::remove_all(dir / "data");
    run = Tessaloom(booster);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const std::pair<const char*, const char*> popups[] = {
        {"pause", "PopupPause"},     {"rescue", "PopupRescue"},
        {"crown", "PanelBestScore"}, {"ranking", "PopupLeaderboardFake"},
        {"endgame", "PopupEndGame"}, {"tutorialx2", "PopupTutorialDoubleScore"},
        {"doubled", "PopupEndGame"}, {"booster", "PopupDoubleScoreBooster"},
    };
    for (const WindowSize& size : kSizes) {
        SCOPED_TRACE(size.Text());
        for (auto [moment, popup] : popups) {
            Json d = Dump(std::string(moment) + "-" + size.Text());
            ASSERT_TRUE(d.is_object()) << moment;
            Json layout = d["layout"];
            EXPECT_EQ(layout["window"].value("w", 0), size.w) << moment;
            ASSERT_TRUE(layout["popups"].contains(popup)) << moment << ": " << popup << " not shown";
            EXPECT_TRUE(InWindow(layout["popups"][popup])) << moment << ": " << popup;
            ButtonsInWindow(layout, moment);
        }
        EXPECT_TRUE(HasButton(Dump("rescue-" + size.Text()), "RescueClose"));
        EXPECT_TRUE(HasButton(Dump("ranking-" + size.Text()), "OK"));
        // The card's buttons, each apart from the others.
        const char* const cardButtons[] = {"Replay", "DoubleScore", "DailyGift"};
        Json card = Dump("endgame-" + size.Text())["layout"];
        for (size_t i = 0; i < std::size(cardButtons); ++i) {
            EXPECT_TRUE(ButtonRect(card, cardButtons[i]).is_object()) << cardButtons[i];
            for (size_t j = i + 1; j < std::size(cardButtons); ++j) {
                EXPECT_TRUE(Apart(ButtonRect(card, cardButtons[i]), ButtonRect(card, cardButtons[j])))
                    << cardButtons[i] << " and " << cardButtons[j];
            }
        }
        EXPECT_TRUE(HasButton(Dump("tutorialx2-" + size.Text()), "FreeX2"));
        EXPECT_TRUE(HasButton(Dump("doubled-" + size.Text()), "Replay"));
        EXPECT_FALSE(HasButton(Dump("doubled-" + size.Text()), "DoubleScore")) << "one doubling a game";
        for (const char* b : {"BoosterWatch", "BoosterDailyGift", "BoosterClose"})
            EXPECT_TRUE(HasButton(Dump("booster-" + size.Text()), b)) << b;
    }
}

// Between games the screen never goes blank: from the new-best OK to the end-game card, and
// from its replay to the next game's board, every frame shows the game or a still copy of it.
TEST_F(Play, NoEmptyFrameBetweenGames) {
    std::string frames;
    for (int i = 0; i < 60; ++i)
        frames += "frames 1\ndump f" + std::to_string(i) + ".json\n";
    std::string replay;
    for (int i = 0; i < 60; ++i)
        replay += "frames 1\ndump r" + std::to_string(i) + ".json\n";
    std::string script = kFailing + BoardPrefs(Checkerboard()) +
                         "wait 7.3\ntap RescueClose\nwait 4.8\ntap OK\n" + frames + "wait 0.5\ntap Replay\n" +
                         replay;
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    bool endGame = false, newGame = false;
    for (int i = 0; i < 60; ++i) {
        Json f = Dump("f" + std::to_string(i)), r = Dump("r" + std::to_string(i));
        EXPECT_NE(f["layout"].value("shows", "none"), "none") << "after OK, frame " << i;
        EXPECT_NE(r["layout"].value("shows", "none"), "none") << "after replay, frame " << i;
        endGame = endGame || Popup(f, "PopupEndGame");
        newGame = newGame || r["layout"].value("shows", "") == "game";
    }
    EXPECT_TRUE(endGame) << "the end-game card came";
    EXPECT_TRUE(newGame) << "the next game came";
}

// The shape in the player's hand draws above the whole game screen until it is back in its
// slot, and the tutorial's hand hides while the player holds it.
TEST_F(Play, TheShapeInHandDrawsOnTopAndTheHintHandHides) {
    std::string script =
        "wait 5.3\ndump rest.json\n"
        "down 540 1431\nframes 2\nmove 540 1300\nframes 2\nmove 540 1000\nframes 2\ndump held.json\n"
        "up 540 1000\nframes 2\ndump back.json\nwait 0.5\ndump home.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Json rest = Dump("rest")["layout"], held = Dump("held")["layout"];
    Json back = Dump("back")["layout"], home = Dump("home")["layout"];
    ASSERT_EQ(Int(Dump("rest")["tutorial"], "stepIndex"), 0) << "the first tutorial step waits";
    EXPECT_EQ(Int(rest, "raised"), 0);
    EXPECT_TRUE(Flag(rest, "handShown"));
    EXPECT_EQ(Int(held, "raised"), 1);
    EXPECT_FALSE(Flag(held, "handShown", true)) << "the hand hides while the shape is held";
    EXPECT_EQ(Int(back, "raised"), 1) << "still on top on its way back";
    EXPECT_TRUE(Flag(back, "handShown"));
    EXPECT_EQ(Int(home, "raised"), 0) << "back in its slot, drawn in its place again";
}

// A window resized while playing: the screen lays itself out again at once (landscape moves
// the hold slot and the rotation button beside the tray), and the game plays on the new layout.
TEST_F(Play, AResizedWindowLaysTheScreenOutAgain) {
    std::string script =
        "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\nwait 4.5\ndump phone.json\n"
        "resize 1280 720\nframes 1\ndump landscape.json\n"
        "park 1\nwait 0.8\nplace hold 7 0\nwait 0.6\ndump placed.json\n"
        "resize 540 1170\nframes 1\ndump tall.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Json phone = Dump("phone")["layout"], landscape = Dump("landscape")["layout"],
         tall = Dump("tall")["layout"];
    EXPECT_EQ(phone.value("arrangement", ""), "portrait");
    EXPECT_EQ(landscape.value("arrangement", ""), "wide");
    EXPECT_EQ(tall.value("arrangement", ""), "portrait");
    EXPECT_EQ(landscape["window"].value("w", 0), 1280);
    std::optional<Box> was = BoxOf(phone["board"]), board = BoxOf(landscape["board"]);
    ASSERT_TRUE(was && board);
    EXPECT_GT(board->h, was->h * 1.2) << "the landscape board takes more of the height";
    for (const char* part : {"board", "tray", "hold", "rotation", "pause", "score"}) {
        EXPECT_TRUE(InWindow(landscape[part])) << part;
        EXPECT_TRUE(InWindow(tall[part])) << part;
    }
    // Beside the tray now: level with it, left and right of it.
    std::optional<Box> tray = BoxOf(landscape["tray"]), hold = BoxOf(landscape["hold"]),
                       rotation = BoxOf(landscape["rotation"]), score = BoxOf(landscape["score"]);
    ASSERT_TRUE(tray && hold && rotation && score);
    EXPECT_GE(hold->x, tray->right());
    EXPECT_LE(rotation->right(), tray->x);
    EXPECT_LT(hold->y, tray->bottom());
    EXPECT_GT(hold->bottom(), tray->y);
    EXPECT_LE(score->right(), board->x) << "the score moves into the left margin";
    ButtonsInWindow(landscape, "landscape");
    ButtonsInWindow(tall, "tall");

    // The flat line of five, parked and drawn smaller in the hold slot, went from there onto
    // the bottom row through the new layout at the board's own size.
    Board placed = BoardOf(Dump("placed"));
    ASSERT_EQ(placed.size(), 8u);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(placed[7][c], 7) << c;
    EXPECT_EQ(Int(Dump("placed"), "moveCount"), 1);
}

// The tutorial's last step goes on through a resize: its ring stays on the rotation button as
// the button moves beside the tray, and the button still takes the press the step asks for.
TEST_F(Play, TheTutorialFollowsAResize) {
    std::string script =
        "wait 5.3\nplace 1 5 3\nwait 2.5\nplace 1 3 5\nwait 2.5\nplace 1 2 3\nwait 2.9\ndump before.json\n"
        "resize 1280 720\nframes 1\ndump wide.json\ntap RotationButton\nwait 0.4\ndump pressed.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"before", "wide"}) {
        Json layout = Dump(name)["layout"];
        std::optional<Box> ring = BoxOf(layout["tutorialRing"]), button = BoxOf(layout["rotation"]);
        ASSERT_TRUE(ring && button) << name << ": the rotation step shows its ring";
        EXPECT_NEAR(ring->x + ring->w / 2, button->x + button->w / 2, 1) << name;
        EXPECT_NEAR(ring->y + ring->h / 2, button->y + button->h / 2, 1) << name;
    }
    EXPECT_EQ(Dump("wide")["layout"].value("arrangement", ""), "wide");
    EXPECT_TRUE(Flag(Dump("pressed")["tutorial"], "isTutClickRotation"));
}

// A floating score stays on the board and clear of the praise banner: a drop that completes a
// row and a column at the board's bottom-right corner.
TEST_F(Play, TheFloatingScoreStaysOnTheBoardAndOffTheBanner) {
    std::vector<Cell> cells;
    for (int c = 0; c < 5; ++c)
        cells.push_back({7, c});
    for (int r = 0; r < 5; ++r)
        cells.push_back({r, 7});
    std::string script = "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\n" + BoardPrefs(cells, 3) +
                         "wait 4.5\nplace 0 5 7\nframes 3\ndump f1.json\nwait 0.25\ndump f2.json\n"
                         "wait 0.3\ndump f3.json\nwait 0.3\ndump f4.json\n";
    RunResult run = Tessaloom(script);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    int seen = 0, withBanner = 0;
    for (const char* name : {"f1", "f2", "f3", "f4"}) {
        Json layout = Dump(name)["layout"];
        ASSERT_TRUE(layout["floatingScores"].is_array()) << name;
        for (const Json& s : layout["floatingScores"]) {
            ++seen;
            EXPECT_TRUE(Within(s, layout["board"])) << name;
            if (!layout["banner"].is_null()) {
                ++withBanner;
                EXPECT_TRUE(Apart(s, layout["banner"])) << name;
            }
        }
    }
    EXPECT_GT(seen, 0) << "the clear showed its score";
    EXPECT_GT(withBanner, 0) << "and its banner meanwhile";
    EXPECT_GT(Int(Dump("f4"), "score"), 0);
}

}  // namespace
}  // namespace e2e
