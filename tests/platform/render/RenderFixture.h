// A headless display, a canvas whose layout units are its pixels (origin at the centre,
// y up) and helpers to read pixels of the drawn frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/render/Display.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace tl::test {

struct Rgb {
    int r, g, b;
};

inline ::testing::AssertionResult Near(Rgb got, Rgb want, int tol = 4) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << "," << got.g << "," << got.b << ") wanted ("
                                         << want.r << "," << want.g << "," << want.b << ")";
}

constexpr Rgb kClear{24, 26, 38};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kYellow{255, 255, 0};

class Frame {
  public:
    explicit Frame(SDL_Surface* s) : s_(s) {}
    ~Frame() { SDL_FreeSurface(s_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;
    bool ok() const { return s_ != nullptr; }
    // Pixel (x, y) from the top left.
    Rgb At(int x, int y) const {
        const auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
        return {p[0], p[1], p[2]};  // RGBA32 is byte order R, G, B, A
    }

  private:
    SDL_Surface* s_;
};

class RenderTest : public ::testing::Test {
  protected:
    static constexpr int kW = 200, kH = 200;

    void SetUp() override {
        Resources::SetRoot(TL_TEST_RESOURCES);
        Camera::position = {0, 0};
        DisplayOptions o;
        o.width = kW;
        o.height = kH;
        o.headless = true;
        display = std::make_unique<Display>(o);
        ASSERT_TRUE(display->ok());
    }
    void TearDown() override { display.reset(); }

    // A root canvas of kW x kH layout units, one per pixel.
    Transform* MakeCanvas(int order = 0, const char* name = "Canvas") {
        auto* go = GameObject::Create(name);
        go->AddComponent<Canvas>()->SetSortingOrder(order);
        auto* scaler = go->AddComponent<CanvasScaler>();
        scaler->SetReferenceResolution({static_cast<float>(kW), static_cast<float>(kH)});
        return go->transform();
    }
    // An image centred at (x, y) layout units from the parent's centre.
    Image* MakeImage(Transform* parent, Vector2 at, Vector2 size, const char* sprite = nullptr,
                     Color color = Color::white()) {
        auto* go = GameObject::Create("Image", parent);
        go->transform()->SetSizeDelta(size);
        go->transform()->SetAnchoredPosition(at);
        auto* img = go->AddComponent<Image>();
        if (sprite) img->SetSprite(std::string(sprite));
        img->SetColor(color);
        return img;
    }
    // Window pixel of a layout point of the test canvas.
    static SDL_Point Px(float x, float y) {
        return {static_cast<int>(kW / 2 + x), static_cast<int>(kH / 2 - y)};
    }
    Rgb At(float x, float y) {
        Frame f(display->Capture());
        SDL_Point p = Px(x, y);
        return f.At(p.x, p.y);
    }

    Engine engine;
    std::unique_ptr<Display> display;
};

}  // namespace tl::test
