// NumberFont: a non-negative integer drawn as a row of digit images of one height,
// each digit as wide as its image's proportions allow, aligned left, centre or right
// on the component's own position. Digit elements are pooled: score count-ups set a
// new value every frame, and a change that keeps the digit count only swaps images.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Image;
class Sprite;
}  // namespace tl

class NumberFont : public tl::Component {
  public:
    enum class Alignment { Left = 0, Center = 1, Right = 2 };
    static constexpr const char* FORMAT_NAME = "BitmapFont {0}";
    // The pool keeps at most this many spare elements; more are destroyed.
    static constexpr int kMaxPooled = 10;

    // Configuration (set by the scene before the first value).
    tl::Ref<tl::Image> digitTemplate;                       // copied for each new element
    std::array<std::shared_ptr<tl::Sprite>, 10> bitmaps{};  // index = digit value
    Alignment alignment = Alignment::Center;
    int sizeHight = 1;  // digit height, layout units
    int space = 0;      // gap between neighbouring digits, layout units

    int Number() const { return number_; }
    // Stores the value and rebuilds the row at once.
    void SetNumber(int value);
    float TextWidth() const { return textWidth_; }
    int TextHight() const { return sizeHight; }

    // The elements in use, left to right, and the spare ones (tests, the dump).
    const std::vector<tl::Ref<tl::Image>>& imgTexts() const { return imgTexts_; }
    const std::vector<tl::Ref<tl::Image>>& trashs() const { return trashs_; }

    void RebuildText();

  private:
    void GetImages(size_t count);
    void UpdatePosition();
    tl::Image* Pooling_CreateImage();
    void Pooling_DestroyImage(tl::Image* image);

    int number_ = 0;
    float textWidth_ = 0;
    std::vector<tl::Ref<tl::Image>> imgTexts_;
    std::vector<tl::Ref<tl::Image>> trashs_;
};
