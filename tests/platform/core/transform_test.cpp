/*
 * Checks the transform arithmetic in both directions: local values to world through the parent
 * chain, world back to local, and anchors to local position and back. The last test covers the
 * camera's conversion between world units and pixels, which needs no Engine because it works on
 * static screen and camera values.
 */
#include <gtest/gtest.h>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"

using namespace tl;

namespace {

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldFromParentChain) {
    Engine engine;
    auto* parent = GameObject::Create("p");
    parent->transform()->SetLocalPosition({10, 0, 0});
    parent->transform()->SetLocalRotation(90);
    parent->transform()->SetLocalScale({2, 2, 1});
    auto* child = GameObject::Create("c", parent);
    child->transform()->SetLocalPosition({1, 0, 0});
    // (1, 0) scaled by 2 is (2, 0), turned by 90 degrees is (0, 2), and moved by the parent is
    // (10, 2).
    ExpectNear(child->transform()->position(), {10, 2, 0});
    child->transform()->SetPosition({0, 0, 0});
    // The way back: (0, 0) less (10, 0) is (-10, 0), turned by -90 degrees is (0, 10), and halved
    // is (0, 5).
    ExpectNear(child->transform()->localPosition(), {0, 5, 0});
    EXPECT_NEAR(child->transform()->rotation(), 90, 1e-4);
    ExpectNear(child->transform()->lossyScale(), {2, 2, 1});
}

TEST(Transform, SetParentKeepsWorldPositionOrLocal) {
    Engine engine;
    auto* a = GameObject::Create("a");
    a->transform()->SetLocalPosition({5, 5, 0});
    a->transform()->SetLocalScale({0.5f, 0.5f, 1});
    auto* b = GameObject::Create("b");
    b->transform()->SetLocalPosition({1, 2, 0});
    // Keeping the world pose rewrites the local one: scale 1 / 0.5 = 2, position ((1 - 5) / 0.5,
    // (2 - 5) / 0.5) = (-8, -6).
    b->transform()->SetParent(a->transform(), true);
    ExpectNear(b->transform()->position(), {1, 2, 0});
    ExpectNear(b->transform()->lossyScale(), {1, 1, 1});
    auto* c = GameObject::Create("c");
    c->transform()->SetLocalPosition({1, 2, 0});
    c->transform()->SetParent(a->transform(), false);
    ExpectNear(c->transform()->localPosition(), {1, 2, 0});
}

TEST(Transform, AnchorsPivotAndSize) {
    Engine engine;
    auto* root = GameObject::Create("canvas");
    root->transform()->SetSizeDelta({1080, 1920});
    auto* panel = GameObject::Create("panel", root);
    auto* t = panel->transform();
    // Stretched with 20-unit margins.
    t->SetAnchors({0, 0}, {1, 1});
    t->SetSizeDelta({-40, -40});
    // The anchors span the whole parent and the size delta is added to that: 1080 - 40 and 1920 -
    // 40.
    EXPECT_EQ(t->size(), Vector2(1040, 1880));
    // Top-left anchored, pivot at its own top left.
    auto* badge = GameObject::Create("badge", root);
    auto* bt = badge->transform();
    bt->SetAnchors({0, 1}, {0, 1});
    bt->SetPivot({0, 1});
    bt->SetSizeDelta({100, 50});
    bt->SetAnchoredPosition({10, -10});
    // The canvas's top left lies at (-540, 960) from its centre; adding (10, -10) gives (-530,
    // 950).
    ExpectNear(bt->localPosition(), {-530, 950, 0});
    Rect r = bt->rect();
    // The rect is measured from the pivot. With the pivot at the top left it reaches 100 right and
    // 50 down.
    EXPECT_EQ(r, (Rect{0, -50, 100, 50}));
    bt->SetLocalPosition({0, 0, 0});
    // Solved backwards from the same corner: 0 + 540 and 0 - 960.
    EXPECT_EQ(bt->anchoredPosition(), Vector2(540, -960));
}

TEST(Camera, TenWorldUnitsOfHeight) {
    Screen::width = 540;
    Screen::height = 960;
    Camera::position = {0, 0};
    EXPECT_FLOAT_EQ(Camera::PixelsPerUnit(), 96);
    // Pixel y counts down from the top, so world y 5 is row 0. ScreenToWorldPoint below counts up
    // from the bottom, where 0 is world y -5.
    Vector2 px = Camera::WorldToPixel({0, 5});
    EXPECT_FLOAT_EQ(px.x, 270);
    EXPECT_FLOAT_EQ(px.y, 0);
    Vector3 w = Camera::ScreenToWorldPoint({540, 0, 0});
    // 270 pixels right of the centre at 96 per unit.
    EXPECT_FLOAT_EQ(w.x, 2.8125f);
    EXPECT_FLOAT_EQ(w.y, -5);
    Vector2 back = Camera::PixelToWorld(Camera::WorldToPixel({1.5f, -2}));
    EXPECT_NEAR(back.x, 1.5f, 1e-5);
    EXPECT_NEAR(back.y, -2, 1e-5);
}

}  // namespace
