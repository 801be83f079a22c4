// Shared by the UI tests: an engine on the fixed clock with an EventSystem, a plain
// rectangle Graphic, and helpers that push raw pointer events at world positions.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Object.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"

namespace tl::test {

class Box : public Graphic {
  public:
    void Draw(DrawContext&) override {}
};

class UiTest : public ::testing::Test {
  protected:
    UiTest() {
        Screen::width = 540;
        Screen::height = 960;  // 96 pixels per world unit
        Camera::position = {0, 0};
        Camera::orthographicSize = 5;
        Input::TakeAll();
        system = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        engine.Step();
    }
    ~UiTest() override { Input::TakeAll(); }

    // A rectangle Graphic of the given world size at a world position.
    Box* MakeBox(const char* name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
        auto* go = GameObject::Create(name, parent);
        go->transform()->SetSizeDelta(size);
        go->transform()->SetPosition({pos.x, pos.y, 0});
        return go->AddComponent<Box>();
    }
    static Vector2 Px(Vector2 world) { return Camera::WorldToPixel(world); }
    void Down(Vector2 world, int id = 0) {
        Input::PushPointer(RawInputEvent::Type::PointerDown, Px(world), id);
    }
    void Move(Vector2 world, int id = 0) {
        Input::PushPointer(RawInputEvent::Type::PointerMove, Px(world), id);
    }
    void Up(Vector2 world, int id = 0) { Input::PushPointer(RawInputEvent::Type::PointerUp, Px(world), id); }
    void Tap(Vector2 world) {
        Down(world);
        engine.Step();
        Up(world);
        engine.Step();
    }

    Engine engine;
    EventSystem* system = nullptr;
};

}  // namespace tl::test
