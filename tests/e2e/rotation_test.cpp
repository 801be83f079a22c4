// Turning tray shapes and the hold slot, played through the real binary: what a turned
// placement costs, when a release is a rotation tap, parking, and the hold-slot hint.
#include <ostream>
#include <string>
#include <vector>

#include "PlayHarness.h"
#include "platform/device/Clock.h"

namespace e2e {
namespace {

// After the first-play tutorial, with the debug bag: every game deals 18, 7, 14 (big
// corner, flat line of 5, small corner), then 11, 4, 5.
const std::string kSetup = "pref IsShowHelpNew int 1\npref \"Block Spawner\" int 1\n";
const std::string kLoaded = "wait 4.5\n";

// A stock of `n` turns that today's top-up leaves alone (topped up today already).
std::string Stock(int n) {
    std::string today = tl::CultureDateTime::Format(tl::Clock::Now());
    return "pref Rotation_Number int " + std::to_string(n) + "\npref Rotation_DayReward text \"" + today +
           "\"\n";
}

// Centre of tray slot i in script units (1080 x 1920, y down).
std::string SlotPoint(int i) {
    return std::to_string(198 + 342 * i) + " 1432";
}

std::vector<bool> Bools(const Json& d, const char* field) {
    if (!d.is_object() || !d.contains(field) || !d[field].is_array()) return {};
    std::vector<bool> out;
    for (const Json& v : d[field])
        out.push_back(v.is_boolean() && v.get<bool>());
    return out;
}

int Count(const Board& b, int id) {
    int n = 0;
    for (const auto& row : b)
        for (int v : row)
            n += v == id;
    return n;
}

// ---- what a turned placement costs ----

TEST_F(Play, TurnedPlacementCostsOneAndTheLastTurnRestoresTheOthers) {
    // One turn left: the mode goes on, two shapes are turned, one of them is placed.
    RunResult r = Tessaloom(kSetup + Stock(1) + kLoaded +
                            "dump start.json\n"
                            "tap RotationButton\n wait 0.1\n"
                            "tapshape 0\n wait 0.6\n"
                            "tapshape 2\n wait 0.6\n"
                            "dump turned.json\n screenshot turned.png\n"
                            "place 0 0 0\n wait 0.5\n"
                            "dump placed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;

    Json start = Dump("start");
    EXPECT_EQ(Int(start, "rotations"), 1);
    EXPECT_EQ(Flag(start, "rotationMode", true), false) << "every game starts with the mode off";
    EXPECT_EQ(Ints(start, "slotRecords"), (std::vector<int>{18, 7, 14}));
    EXPECT_EQ(Bools(start, "badges"), (std::vector<bool>{false, false, false}));

    Json turned = Dump("turned");
    EXPECT_TRUE(Flag(turned, "rotationMode"));
    EXPECT_EQ(Ints(turned, "tray"), (std::vector<int>{15, 7, 11}));
    EXPECT_EQ(Ints(turned, "slotRecords"), (std::vector<int>{18, 7, 14})) << "records keep the dealt kinds";
    EXPECT_EQ(Bools(turned, "badges"), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Int(turned, "rotations"), 1) << "turning is free";

    Json placed = Dump("placed");
    Board b = BoardOf(placed);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(Count(b, 15), 5);
    EXPECT_EQ(b[2][2], 15);  // the turned corner: down column 0, then along row 2
    EXPECT_EQ(Int(placed, "rotations"), 0);
    EXPECT_EQ(Pref(placed, "Rotation_Number"), 0);
    EXPECT_EQ(Flag(placed, "rotationMode", true), false);
    EXPECT_EQ(Ints(placed, "tray"), (std::vector<int>{-1, 7, 14})) << "the other turned shape went back";
    EXPECT_EQ(Ints(placed, "slotRecords"), (std::vector<int>{-1, 7, 14}));
    EXPECT_EQ(Bools(placed, "badges"), (std::vector<bool>{false, false, false}));
}

TEST_F(Play, ShapeTurnedThroughItsChainCostsNothing) {
    RunResult r = Tessaloom(kSetup + Stock(2) + kLoaded +
                            "tap RotationButton\n wait 0.1\n"
                            "tapshape 1\n wait 0.6\n dump once.json\n"
                            "tapshape 1\n wait 0.6\n"
                            "place 1 7 0\n wait 0.5\n dump placed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(Ints(Dump("once"), "tray"), (std::vector<int>{18, 8, 14}));
    Json placed = Dump("placed");
    EXPECT_EQ(BoardOf(placed)[7], (std::vector<int>{7, 7, 7, 7, 7, -1, -1, -1}));
    EXPECT_EQ(Int(placed, "rotations"), 2);
    EXPECT_TRUE(Flag(placed, "rotationMode"));
}

TEST_F(Play, SwitchingTheModeOffRestoresTurnedShapesFree) {
    RunResult r = Tessaloom(kSetup + Stock(2) + kLoaded +
                            "tap RotationButton\n wait 0.1\n"
                            "tapshape 0\n wait 0.6\n tapshape 2\n wait 0.6\n"
                            "tap RotationButton\n wait 0.2\n dump off.json\n"
                            "tapshape 1\n wait 0.6\n dump tapped.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json off = Dump("off");
    EXPECT_EQ(Ints(off, "tray"), (std::vector<int>{18, 7, 14}));
    EXPECT_EQ(Int(off, "rotations"), 2);
    EXPECT_EQ(Flag(off, "rotationMode", true), false);
    EXPECT_EQ(Bools(off, "badges"), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(Ints(Dump("tapped"), "tray"), (std::vector<int>{18, 7, 14}))
        << "with the mode off a tap never turns";
}

// ---- what counts as a rotation tap ----

TEST_F(Play, OnlyAQuickShortReleaseTurns) {
    const std::string p = SlotPoint(0);
    RunResult r = Tessaloom(kSetup + Stock(3) + kLoaded + "tap RotationButton\n wait 0.1\n" +
                            // held 0.35 s without moving
                            "down " + p + "\n wait 0.35\n up " + p +
                            "\n wait 0.6\n dump held.json\n"
                            // released within 0.1 s, 230 units to the side (a drag down
                            // barely moves the shape, which rides above the finger)
                            "drag " +
                            p + " 430 1432 0.1\n wait 0.6\n dump dragged.json\n" +
                            // a quick tap
                            "tapshape 0\n wait 0.6\n dump tapped.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    for (const char* name : {"held", "dragged"}) {
        Json d = Dump(name);
        EXPECT_EQ(Ints(d, "tray"), (std::vector<int>{18, 7, 14})) << name;
        EXPECT_EQ(Int(d, "moveCount"), 0) << name;
    }
    Json tapped = Dump("tapped");
    EXPECT_EQ(Ints(tapped, "tray"), (std::vector<int>{15, 7, 14}));
    EXPECT_EQ(Int(tapped, "rotations"), 3);
}

TEST_F(Play, TheButtonWithNoTurnsOffersMoreAndLeavesTheModeOff) {
    RunResult r = Tessaloom(kSetup + Stock(0) + kLoaded +
                            "tap RotationButton\n wait 0.5\n dump offer.json\n"
                            "tapshape 0\n wait 0.6\n dump tapped.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json offer = Dump("offer");
    EXPECT_TRUE(Flag(offer, "rotationOffer"));
    EXPECT_EQ(Flag(offer, "rotationMode", true), false);
    EXPECT_TRUE(HasButton(offer, "Buy"));
    EXPECT_EQ(Ints(Dump("tapped"), "tray"), (std::vector<int>{18, 7, 14}));
}

struct Offer {
    const char* name;
    std::string watch;  // script lines once the video plays
    int stock;          // after it
};

void PrintTo(const Offer& o, std::ostream* os) {
    *os << o.name;
}

class RotationOffer : public Play, public ::testing::WithParamInterface<Offer> {};

TEST_P(RotationOffer, TheVideoAddsFiveOnlyWhenWatched) {
    RunResult r =
        Tessaloom(kSetup + Stock(0) + kLoaded + "tap RotationButton\n wait 0.5\n tap Buy\n wait 0.2\n" +
                  GetParam().watch + " wait 1\n dump d.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json d = Dump("d");
    EXPECT_EQ(Int(d, "rotations"), GetParam().stock);
    EXPECT_FALSE(Flag(d, "rotationOffer", true)) << "the offer closes either way";
    EXPECT_EQ(Flag(d, "rotationMode", true), false);
    EXPECT_EQ(LogCount(d, "reward requested at 'Buy Rotator'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Videos, RotationOffer,
                         ::testing::Values(Offer{"Watched", "wait 5.5\n", 5},
                                           Offer{"ClosedEarly", "wait 2.5\n tap AdClose\n", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the hold slot ----

TEST_F(Play, ParkingTheLastTrayShapeRefillsTheTray) {
    RunResult r = Tessaloom(kSetup + Stock(2) + kLoaded +
                            "place 0 0 5\n wait 0.5\n"
                            "place 1 7 0\n wait 0.5\n"
                            // the last one is turned first: the slot stores its dealt kind
                            "tap RotationButton\n wait 0.1\n tapshape 2\n wait 0.6\n"
                            "dump before.json\n"
                            "park 2\n wait 0.1\n dump parked.json\n"
                            "wait 0.8\n dump refilled.json\n screenshot parked.png\n"
                            "tapshape hold\n wait 0.6\n dump held.json\n"
                            "place hold 4 0\n wait 0.5\n dump placed.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json before = Dump("before");
    EXPECT_EQ(Ints(before, "tray"), (std::vector<int>{-1, -1, 11}));
    EXPECT_EQ(Int(before, "hold"), -1);

    Json parked = Dump("parked");
    EXPECT_EQ(Int(parked, "hold"), 11);
    EXPECT_EQ(Int(parked, "holdRecord"), 14);
    EXPECT_EQ(Pref(parked, "ShapeIDData"), 14) << "the held shape is remembered as dealt";
    // The slot is refilled at once and records its new shape as it is dealt.
    EXPECT_EQ(Ints(parked, "slotRecords")[2], Ints(parked, "tray")[2]);

    Json refilled = Dump("refilled");
    EXPECT_EQ(Ints(refilled, "tray"), (std::vector<int>{11, 4, 5}));
    EXPECT_EQ(Ints(refilled, "slotRecords"), (std::vector<int>{11, 4, 5}));
    EXPECT_EQ(Int(refilled, "hold"), 11);
    EXPECT_EQ(Int(refilled, "rotations"), 2);

    // The held shape turns too while the mode is on; its record stays the dealt kind.
    Json held = Dump("held");
    EXPECT_EQ(Int(held, "hold"), 12);
    EXPECT_EQ(Int(held, "holdRecord"), 14);
    EXPECT_EQ(Pref(held, "ShapeIDData"), 14);

    // Placed from the hold slot still turned: one turn spent, the slot forgotten.
    Json placed = Dump("placed");
    EXPECT_EQ(Int(placed, "hold"), -1);
    EXPECT_EQ(Pref(placed, "ShapeIDData"), -1);
    EXPECT_EQ(Int(placed, "rotations"), 1);
    Board b = BoardOf(placed);
    ASSERT_EQ(b.size(), 8u);
    EXPECT_EQ(b[4][0], 12);
    EXPECT_EQ(b[4][1], 12);
    EXPECT_EQ(b[5][0], 12);
}

TEST_F(Play, AParkedTurnedShapeComesBackAsDealtAndCostsNothing) {
    RunResult first = Tessaloom(kSetup + Stock(2) + kLoaded +
                                "tap RotationButton\n wait 0.1\n tapshape 2\n wait 0.6\n"
                                "park 2\n wait 0.6\n dump parked.json\n quit\n");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(Int(Dump("parked"), "hold"), 11);

    // The same store, started again.
    RunResult second =
        Tessaloom(kLoaded + "dump restored.json\n place hold 0 1\n wait 0.5\n dump placed.json\n");
    ASSERT_EQ(second.exitCode, 0) << second.output;
    Json restored = Dump("restored");
    EXPECT_EQ(Int(restored, "hold"), 14);
    EXPECT_EQ(Int(restored, "holdRecord"), 14);
    EXPECT_EQ(Flag(restored, "rotationMode", true), false);
    Json placed = Dump("placed");
    EXPECT_EQ(Int(placed, "hold"), -1);
    EXPECT_EQ(BoardOf(placed)[1][1], 14);
    EXPECT_EQ(Int(placed, "rotations"), 2);
}

TEST_F(Play, DraggingOntoAnOccupiedHoldSlotReturnsTheShape) {
    RunResult r = Tessaloom(kSetup + kLoaded + "park 0\n wait 0.6\n park 1\n wait 0.6\n dump d.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json d = Dump("d");
    EXPECT_EQ(Int(d, "hold"), 18);
    EXPECT_EQ(Ints(d, "tray"), (std::vector<int>{-1, 7, 14}));
    EXPECT_EQ(Ints(d, "slotRecords"), (std::vector<int>{-1, 7, 14}));
}

// Free cells: a row of five for the line, a hole that only the big corner fills, and
// lone cells that keep every line open and fit no small corner.
std::vector<Cell> StuckBoard() {
    const char* rows[8] = {".....##.", "######.#", ".##.#.##", "####.#.#",
                           ".####.##", "#.###.##", "###...#.", "##.#####"};
    std::vector<Cell> filled;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (rows[r][c] == '#') filled.push_back({r, c});
    return filled;
}

TEST_F(Play, LoneUnplaceableShapeWithAnEmptyHoldSlotStartsTheHint) {
    RunResult r = Tessaloom(kSetup + BoardPrefs(StuckBoard(), 3) + kLoaded +
                            "place 0 4 5\n wait 0.5\n"
                            "place 1 0 0\n wait 1.0\n"
                            "dump hint.json\n"
                            "wait 0.4\n screenshot hint.png\n"
                            "park 2\n wait 0.1\n dump parked.json\n"
                            "wait 3\n dump after.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json hint = Dump("hint");
    EXPECT_EQ(Ints(hint, "tray"), (std::vector<int>{-1, -1, 14}));
    EXPECT_EQ(Flag(hint, "isFailGame", true), false);
    ASSERT_TRUE(hint.contains("holdHint"));
    EXPECT_TRUE(hint["holdHint"].value("running", false));
    EXPECT_TRUE(hint["holdHint"].value("handShown", false));
    EXPECT_EQ(Bools(hint, "trayUsable"), (std::vector<bool>{false, false, true}))
        << "an empty hold slot keeps it pickable";

    Json parked = Dump("parked");
    EXPECT_EQ(Int(parked, "hold"), 14);
    EXPECT_FALSE(parked["holdHint"].value("handShown", true)) << "parking hides the hand at once";
    EXPECT_TRUE(parked["holdHint"].value("isComplete", false));

    // The new tray fits nowhere and the hold slot is taken: the game fails.
    Json after = Dump("after");
    EXPECT_EQ(Ints(after, "tray"), (std::vector<int>{11, 4, 5}));
    EXPECT_TRUE(Flag(after, "isFailGame"));
    EXPECT_FALSE(after["holdHint"].value("handShown", true));
}

TEST_F(Play, SeveralUnplaceableShapesWithAnEmptyHoldSlotEndTheGame) {
    RunResult r = Tessaloom(kSetup + BoardPrefs(Checkerboard()) + kLoaded + "dump d.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    Json d = Dump("d");
    EXPECT_TRUE(Flag(d, "isFailGame"));
    EXPECT_FALSE(d["holdHint"].value("running", true));
}

}  // namespace
}  // namespace e2e
