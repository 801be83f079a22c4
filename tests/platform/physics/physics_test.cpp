/*
 * Checks 2D box queries against small hand-placed scenes whose distances can be worked out on
 * paper. Tables of rays and swept boxes cover masks, range and nearest-first order, then one test
 * moves, mirrors, disables and destroys colliders between queries. The last test replays bursts of
 * enables, disables and destroys on stacked boxes and compares the order that the queries report.
 * Its steps build on each other, so they have to run in sequence.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Physics2D.h"

using namespace tl;

namespace {

// GoogleTest constructs a new fixture for each test, so every body starts with its own Engine.
// Checks that count active colliders rely on nothing being left over from an earlier test.
class PhysicsTest : public ::testing::Test {
  protected:
    Engine engine;
    // The size is the full width and height before scaling, and the rotation is in degrees. The
    // game object holds the returned collider, so the pointer must not be used once that object is
    // destroyed.
    BoxCollider2D* Box(const char* name, Vector2 pos, Vector2 size, int layer, float rotation = 0,
                       Vector3 scale = {1, 1, 1}) {
        auto* go = GameObject::Create(name);
        go->layer = layer;
        go->transform()->SetLocalPosition(pos);
        go->transform()->SetLocalRotation(rotation);
        go->transform()->SetLocalScale(scale);
        auto* c = go->AddComponent<BoxCollider2D>();
        c->SetSize(size);
        return c;
    }
};

TEST_F(PhysicsTest, RaycastsRespectMasksDistanceAndOrder) {
    // Along the x axis cell spans -0.5..0.5, hold 2..3 and far 4.5..5.5. Far is created before
    // hold, so creation order and distance order differ.
    auto* cell = Box("cell", {0, 0}, {1, 1}, 8);
    auto* far = Box("far", {5, 0}, {1, 1}, 8);
    auto* hold = Box("hold", {2.5f, 0}, {1, 1}, 9);
    uint32_t cells = Physics2D::LayerBit(8), holds = Physics2D::LayerBit(9);

    struct Case {
        const char* what;
        Vector2 origin, dir;
        float distance;
        uint32_t mask;
        BoxCollider2D* expected;
        float expectedDistance;
    };
    // A zero direction turns the ray into a point query with distance 0. Other distances are world
    // units to the near face, whatever the length of the direction: from x 9 to far's right face
    // at 5.5 is 3.5, even with a direction of (-10, 0).
    Case cases[] = {
        {"point query inside", {0.2f, 0.3f}, {0, 0}, 1, cells, cell, 0},
        {"point query on other layer", {0.2f, 0.3f}, {0, 0}, 1, holds, nullptr, 0},
        {"point query in a gap", {1.2f, 0}, {0, 0}, 1, Physics2D::AllLayers, nullptr, 0},
        {"ray skips the masked-out hold box", {-3, 0}, {1, 0}, 20, holds, hold, 5.0f},
        {"ray nearest first", {-3, 0}, {1, 0}, 20, cells, cell, 2.5f},
        {"ray too short", {-3, 0}, {1, 0}, 2.4f, cells, nullptr, 0},
        {"ray from the right, direction not normalised", {9, 0}, {-10, 0}, 20, cells, far, 3.5f},
        {"ray passing above", {-3, 0.6f}, {1, 0}, 20, Physics2D::AllLayers, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit2D hit = Physics2D::Raycast(c.origin, c.dir, c.distance, c.mask);
        EXPECT_EQ(hit.collider, c.expected) << c.what;
        if (c.expected) {
            EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f) << c.what;
        }
    }
    // The hits come sorted by distance, 2.5, 5 and 7.5, so hold precedes far although it was
    // created later.
    auto all = Physics2D::RaycastAll({-3, 0}, {1, 0}, 20, Physics2D::AllLayers);
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].collider, cell);
    EXPECT_EQ(all[1].collider, hold);
    EXPECT_EQ(all[2].collider, far);
    // The normal faces back along the ray, and the point is the start plus the distance: -3 + 2.5
    // = -0.5.
    EXPECT_NEAR(all[0].normal.x, -1, 1e-5f);
    EXPECT_NEAR(all[0].point.x, -0.5f, 1e-5f);
}

TEST_F(PhysicsTest, CollidersFollowRotationScaleParentsAndActivity) {
    // A 2x0.2 bar turned 90 degrees stands upright.
    auto* bar = Box("bar", {0, 0}, {2, 0.2f}, 0, 90);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0.9f}), bar);
    EXPECT_EQ(Physics2D::OverlapPoint({0.9f, 0}), nullptr);
    // The bounds enclose the turned shape on the world axes, so the quarter turn swaps width and
    // height.
    Bounds b = bar->bounds();
    EXPECT_NEAR(b.size.x, 0.2f, 1e-5f);
    EXPECT_NEAR(b.size.y, 2.0f, 1e-5f);

    // Offset and a mirrored, scaled parent: the box lands at parent * (offset).
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalScale({-2, 2, 1});
    auto* child = GameObject::Create("child", parent);
    auto* c = child->AddComponent<BoxCollider2D>();
    c->SetOffset({1, 0});
    c->SetSize({1, 1});
    EXPECT_EQ(Physics2D::OverlapPoint({8, 0.9f}), c);  // x: 10 - 2 * 1
    // x 12 is where the box would sit if the parent's mirroring were ignored: 10 + 2 * 1.
    EXPECT_EQ(Physics2D::OverlapPoint({12, 0}), nullptr);
    EXPECT_NEAR(Physics2D::Raycast({1, 0.5f}, {1, 0}, 20).distance, 6.0f,
                1e-4f);  // the child box spans x 7..9
    EXPECT_EQ(Physics2D::Raycast({5, 0.5f}, {1, 0}, 20).collider, c);

    // The collider can leave the queries in three ways: through an inactive ancestor, through its
    // own enabled flag and through destruction of the parent. The first two are undone before the
    // next check, so each is tested alone.
    parent->SetActive(false);
    EXPECT_EQ(Physics2D::OverlapPoint({8, 0}), nullptr);
    parent->SetActive(true);
    c->SetEnabled(false);
    EXPECT_EQ(Physics2D::OverlapPoint({8, 0}), nullptr);
    c->SetEnabled(true);
    EXPECT_EQ(Physics2D::OverlapPoint({8, 0}), c);
    // This destroys the child as well, so c is dangling from here on and only bar remains active.
    DestroyImmediate(parent);
    EXPECT_EQ(Physics2D::OverlapPoint({8, 0}), nullptr);
    EXPECT_EQ(Physics2D::ActiveColliders().size(), 1u);
}

TEST_F(PhysicsTest, BoxCastSweepsAgainstMask) {
    auto* hold = Box("hold", {3, 3}, {1, 1}, 9);
    auto* cell = Box("cell", {0, 0}, {1, 1}, 8);
    uint32_t holds = Physics2D::LayerBit(9);

    struct Case {
        const char* what;
        Vector2 center, size;
        float angle;
        Vector2 dir;
        float distance;
        uint32_t mask;
        BoxCollider2D* expected;
        float expectedDistance;
    };
    // Directions are normalised, so closing a gap of 1 on both axes takes a travel of sqrt(2),
    // about 1.414. Half of it is also how far a corner of a unit box turned 45 degrees lies from
    // its centre, which gives 2.5 - 0.707 = 1.793 for the rotated case.
    const float diag = std::sqrt(2.0f);
    Case cases[] = {
        // The shape box overlapping the hold box at the start: hit at 0.
        {"overlap at start", {2.2f, 2.2f}, {1, 1}, 0, {1, 1}, 0.1f, holds, hold, 0},
        {"cell overlapped but masked out", {0.2f, 0.2f}, {1, 1}, 0, {1, 1}, 0.1f, holds, nullptr, 0},
        // Corners 1 apart on each axis: the sweep along the diagonal meets after sqrt(2).
        {"diagonal sweep reaches", {1, 1}, {1, 1}, 0, {1, 1}, 3, holds, hold, diag},
        {"diagonal sweep too short", {1, 1}, {1, 1}, 0, {1, 1}, 0.1f, holds, nullptr, 0},
        // A box turned 45 degrees reaches farther: its corner leads by (sqrt(2) - 1) / 2.
        {"rotated box", {0, 3}, {1, 1}, 45, {1, 0}, 5, holds, hold, 2.5f - diag / 2},
        {"any layer nearest", {-3, 0}, {1, 1}, 0, {1, 0}, 10, Physics2D::AllLayers, cell, 2},
    };
    for (const Case& c : cases) {
        RaycastHit2D hit = Physics2D::BoxCast(c.center, c.size, c.angle, c.dir, c.distance, c.mask);
        EXPECT_EQ(hit.collider, c.expected) << c.what;
        if (c.expected) {
            EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-4f) << c.what;
        }
    }
    // A box of 2.2 around 1.5 covers 0.4..2.6 on each axis and overlaps both cell, which ends at
    // 0.5, and hold, which starts at 2.5. A box of 1.5 covers 0.75..2.25 and fits between them.
    EXPECT_EQ(Physics2D::OverlapBoxAll({1.5f, 1.5f}, {2.2f, 2.2f}, 0).size(), 2u);
    EXPECT_EQ(Physics2D::OverlapBoxAll({1.5f, 1.5f}, {1.5f, 1.5f}, 0).size(), 0u);
}

// Queries list colliders in the order they were (last) enabled, whatever mix of enables,
// disables and destroys came before, with or without a query in between.
TEST_F(PhysicsTest, CollidersKeepTheirEnableOrderThroughChurn) {
    std::map<char, BoxCollider2D*> box;
    // All six boxes share the origin, so a point query there must report every active one and
    // position cannot influence the order.
    for (char n : std::string("abcdef"))
        box[n] = Box(std::string(1, n).c_str(), {0, 0}, {1, 1}, n == 'c' ? 9 : 8);
    auto names = [](const std::vector<BoxCollider2D*>& list) {
        std::string out;
        for (BoxCollider2D* c : list)
            out += c->gameObject()->name;
        return out;
    };
    // Each step is a burst of operations ("-b" disables b, "+b" enables it, "xb" destroys it,
    // "0b"/"1b" switch its object off and on), then the order every query must report.
    struct Step {
        std::vector<std::string> ops;
        const char* order;
    };
    // Each step starts from the state the last one left. In the fourth, acdefb loses a and c to
    // become defb, then a returns at the end: defba. Destroyed letters must not be named again,
    // because the map keeps their dangling pointers.
    std::vector<Step> steps = {
        {{}, "abcdef"},
        {{"-b"}, "acdef"},
        {{"+b"}, "acdefb"},
        {{"-a", "-c", "+a"}, "defba"},  // holes before and after a survivor
        {{"+c", "-d", "-e", "+d", "xf"}, "bacd"},
        {{"0a", "0b", "1a"}, "cda"},
        {{"-a", "+a", "-a", "+a"}, "cda"},  // several trips through one hole before a query
        {{"xc", "xd", "xa"}, ""},
        {{"1b"}, "b"},
        {{"+e", "-b", "+b"}, "eb"},
    };
    // Starting from eb, 200 off-and-on pairs leave e enabled last, hence be. The step needs b and
    // e alive in that state, so it goes at the end.
    Step churn{{}, "be"};  // long enough to squeeze the list before any query
    for (int i = 0; i < 200; ++i)
        churn.ops.insert(churn.ops.end(), {"-e", "+e"});
    steps.push_back(churn);
    for (const Step& step : steps) {
        std::string what;
        for (const std::string& op : step.ops) {
            what += op + " ";
            BoxCollider2D* c = box[op[1]];
            switch (op[0]) {
                case '-':
                    c->SetEnabled(false);
                    break;
                case '+':
                    c->SetEnabled(true);
                    break;
                case 'x':
                    DestroyImmediate(c->gameObject());
                    break;
                case '0':
                    c->gameObject()->SetActive(false);
                    break;
                case '1':
                    c->gameObject()->SetActive(true);
                    break;
            }
        }
        std::string order = step.order;
        EXPECT_EQ(names(Physics2D::ActiveColliders()), order) << what;
        EXPECT_EQ(names(Physics2D::OverlapPointAll({0, 0})), order) << what;
        BoxCollider2D* first = Physics2D::OverlapPoint({0, 0});
        // With nothing active the query returns null, and substr on the empty order gives an empty
        // string too, so both sides still match.
        EXPECT_EQ(first ? first->gameObject()->name : "", order.substr(0, 1)) << what;
        // Masks filter the same order: c is alone on layer 9.
        std::string cells;
        for (char n : order)
            if (n != 'c') cells += n;
        EXPECT_EQ(names(Physics2D::OverlapPointAll({0, 0}, Physics2D::LayerBit(8))), cells) << what;
        // The zero direction makes this another point query, and only the number of hits is
        // compared.
        EXPECT_EQ(Physics2D::RaycastAll({0, 0}, {0, 0}, 1).size(), order.size()) << what;
    }
}

}  // namespace
