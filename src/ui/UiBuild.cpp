#include "ui/UiBuild.h"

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
    t->SetFont("en");
    t->SetFontStyle(FontStyle::Bold);
    t->SetFontSize(fontSize);
    t->SetAlignment(TextAnchor::MiddleCenter);
    t->SetColor(color);
    t->SetText(text);
    return t;
}

}  // namespace UiBuild
