/*
 * Builds a score number for the game scene: the ten digit sprites of the chosen style go into a
 * NumberFont, which starts out showing 0.
 */
#include "scenes/game/GameSceneArt.h"

#include <string>

#include "platform/render/Sprite.h"
#include "platform/ui/Image.h"

using namespace tl;

NumberFont* MakeNumberFont(const char* name, Transform* parent, Vector2 pos, int height, DigitStyle style,
                           NumberFont::Alignment alignment) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta({0, static_cast<float>(height)});
    auto* font = go->AddComponent<NumberFont>();
    const char* prefix = style == DigitStyle::Gold ? "art/ui/digit_gold_" : "art/ui/digit_white_";
    for (int d = 0; d < 10; ++d)
        font->bitmaps[d] = Sprite::Load(prefix + std::to_string(d) + ".svg");
    font->alignment = alignment;
    font->sizeHight = height;
    // Integer division: a height of 43 gives a gap of 2, and a height below 16 gives none.
    font->space = height / 16;
    font->SetNumber(0);
    return font;
}
