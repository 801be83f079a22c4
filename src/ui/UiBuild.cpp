#include "ui/UiBuild.h"

#include "ui/MenuAnim.h"

using namespace tl;

namespace UiBuild {

GameObject* Stretched(const char* name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchors({0, 0}, {1, 1});
    go->transform()->SetSizeDelta({0, 0});
    return go;
}

Image* Picture(const char* name, Transform* parent, const std::string& art, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta(size);
    Image* img = go->AddComponent<Image>();
    if (!art.empty()) img->SetSprite(art);
    img->SetRaycastTarget(false);
    return img;
}

Text* Label(const char* name, Transform* parent, Vector2 pos, Vector2 size, const std::string& text,
            float fontSize, Color color) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform()->SetAnchoredPosition(pos);
    go->transform()->SetSizeDelta(size);
    Text* t = go->AddComponent<Text>();
    t->SetRaycastTarget(false);
    t->SetFont(kInterfaceFont);
    t->SetFontStyle(FontStyle::Bold);
    t->SetFontSize(fontSize);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetColor(color);
    t->SetText(text);
    return t;
}

PopupParts MakePopup(const char* name, Transform* parent, Vector2 cardSize) {
    GameObject* root = Stretched(name, parent);
    MenuAnim* anim = root->AddComponent<MenuAnim>();
    anim->unScaleTime = true;

    GameObject* dim = Stretched("Dim", root->transform());
    dim->AddComponent<Image>()->SetColor(kDim);
    auto* dimItem = dim->AddComponent<MenuAnimItemActive>();
    dimItem->hideDelayTime = 0.2f;

    Image* card = Picture("Card", root->transform(), "art/popup/card.svg", {0, 0}, cardSize);
    card->SetType(Image::Type::Sliced);
    auto* grow = card->gameObject()->AddComponent<MenuAnimItemScale>();
    grow->hideValue = {0, 0};
    grow->showValue = {1, 1};
    grow->showTime = 0.25f;
    grow->hideTime = 0.2f;

    anim->items = {dimItem, grow};
    anim->SetState(false);
    return {root, card->transform()};
}

}  // namespace UiBuild
