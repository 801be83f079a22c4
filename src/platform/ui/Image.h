// A sprite drawn in the object's rectangle: tinted, sliced (9-slice) or filled
// (horizontal, vertical, radial), with no sprite a solid rectangle in its colour.
#pragma once

#include <memory>
#include <string>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace tl {

class Image : public Graphic {
  public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Horizontal: Left/Right; Vertical: Bottom/Top; Radial360: Bottom/Right/Top/Left.
    enum class Origin {
        Left = 0,
        Right = 1,
        Bottom = 0,
        Top = 1,
        Radial360Bottom = 0,
        Radial360Right = 1,
        Radial360Top = 2,
        Radial360Left = 3
    };

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite);
    // A resource path ("art/block.svg"); an unknown path leaves no sprite (logged once).
    void SetSprite(const std::string& path);

    Type type() const { return type_; }
    void SetType(Type t);
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod m);
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);  // clamped to 0..1
    int fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(int origin);
    void SetFillOrigin(Origin origin) { SetFillOrigin(static_cast<int>(origin)); }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool cw);
    bool fillCenter() const { return fillCenter_; }
    void SetFillCenter(bool v);
    bool preserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool v);
    // Scales 9-slice borders: 2 draws them at half size.
    float pixelsPerUnitMultiplier() const { return ppuMultiplier_; }
    void SetPixelsPerUnitMultiplier(float m);

    // Sizes the rectangle to the sprite's native size (layout units = sprite pixels).
    void SetNativeSize();

    void Draw(DrawContext& ctx) override;
    // Plain and filled images: their art at the exact size ctx.matrix() draws them.
    void Warm(DrawContext& ctx) override;

  private:
    // The rectangle drawn in: the object's own, or (preserveAspect) the sprite's shape in it.
    Rect DrawnRect() const;
    void DrawSimple(DrawContext& ctx, Rect r, Color tint);
    void DrawSliced(DrawContext& ctx, Rect r, Color tint);
    void DrawFilledLinear(DrawContext& ctx, Rect r, Color tint);
    void DrawRadial(DrawContext& ctx, Rect r, Color tint);

    std::shared_ptr<Sprite> sprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Radial360;
    float fillAmount_ = 1;
    int fillOrigin_ = 0;
    bool fillClockwise_ = true;
    bool fillCenter_ = true;
    bool preserveAspect_ = false;
    float ppuMultiplier_ = 1;
};

}  // namespace tl
