/*
 * Assembles interface objects in code, from single pictures and captions up to a whole popup.
 * MakePopup builds the dimmer and card and returns the card; the title, close button and clip
 * helpers then hang their objects on it. Those helpers compute positions once from the card's
 * sizeDelta, so the card needs its final size before they run. BandCentre gives title and close
 * button the same line, provided both get the same inset.
 */
#include "ui/UiBuild.h"

#include <algorithm>

#include "platform/ui/Canvas.h"
#include "ui/FitInParent.h"
#include "ui/LocalizedText.h"
#include "ui/MenuAnim.h"

using namespace tl;

namespace UiBuild {

GameObject* Stretched(const char* name, Transform* parent) {
    GameObject* go = GameObject::Create(name, parent);
    // Anchors at the parent's opposite corners make the size a difference from the parent's, so
    // zero means exactly as large.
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

PopupParts MakePopup(const char* name, Transform* parent, Vector2 cardSize, float reach) {
    GameObject* root = Stretched(name, parent);
    MenuAnim* anim = root->AddComponent<MenuAnim>();
    anim->unScaleTime = true;

    GameObject* dim = Stretched("Dim", root->transform());
    // Unlike Picture and Label, this leaves the raycast target on, so the dimmer can catch touches
    // meant for what lies behind.
    dim->AddComponent<Image>()->SetColor(kDim);
    auto* dimItem = dim->AddComponent<MenuAnimItemActive>();
    // Matches the card's hideTime below, so the dimmer stays until the card has shrunk away.
    dimItem->hideDelayTime = 0.2f;

    // The fit goes on a holder, so the card's own scale stays free for the grow animation.
    GameObject* holder = GameObject::Create("CardFit", root->transform());
    // The card sits in the middle of the holder, so room above it must be matched below: a card
    // 800 high with a reach of 50 gives a holder 900 high.
    holder->transform()->SetSizeDelta({cardSize.x, cardSize.y + 2 * reach});
    auto* fit = holder->AddComponent<FitInParent>();
    fit->margin = {30, 30};

    Image* card = Picture("Card", holder->transform(), "art/popup/card.svg", {0, 0}, cardSize);
    card->SetType(Image::Type::Sliced);
    if (auto s = card->sprite()) s->SetBorder({100, 110, 100, 100});
    auto* grow = card->gameObject()->AddComponent<MenuAnimItemScale>();
    grow->hideValue = {0, 0};
    grow->showValue = {1, 1};
    grow->showTime = 0.25f;
    grow->hideTime = 0.2f;

    anim->items = {dimItem, grow};
    // Comes after the items are listed and given their values, so the popup starts out hidden.
    anim->SetState(false);
    return {root, card->transform()};
}

// Measured up from the card's centre: for a card 1000 high and an inset of 30, 500 - 30 - 65 =
// 405.
float BandCentre(Transform* card, float inset) {
    return card->sizeDelta().y / 2 - inset - kBandHeight / 2;
}

Text* PopupTitle(Transform* card, const std::string& text, float fontSize, Color color, float inset,
                 float endRoom) {
    float width = card->sizeDelta().x - 2 * kBandSide;
    Image* band = Picture("TitleBand", card, "art/popup/title-band.svg", {0, BandCentre(card, inset)},
                          {width, kBandHeight});
    band->SetType(Image::Type::Sliced);
    if (auto s = band->sprite()) s->SetBorder({40, 40, 40, 40});
    // At least 20 units stay free at each end: in a band 832 wide, an endRoom of 0 leaves 792 for
    // the text and one of 140 leaves 552.
    Text* title = Label("Title", card, {0, BandCentre(card, inset)},
                        {width - 2 * std::max(endRoom, 20.0f), kBandHeight}, text, fontSize, color);
    // A long title shrinks to its band instead of running under the close button.
    title->SetWrap(false);
    title->SetResizeTextMaxSize(fontSize);
    title->SetResizeTextMinSize(fontSize * 0.6f);
    title->SetResizeTextForBestFit(true);
    return title;
}

Image* PopupClose(const char* name, Transform* card, float inset) {
    // Leaves 10 units between the button and the band's end: on a card 900 wide, 450 - 34 - 10 -
    // 48 = 358.
    float x = card->sizeDelta().x / 2 - kBandSide - 10 - kCloseSize / 2;
    Image* close = Picture(name, card, "art/popup/button_close.svg", {x, BandCentre(card, inset)},
                           {kCloseSize, kCloseSize});
    MirrorForRtl(close->gameObject());  // at the left end for a right-to-left reader
    return close;
}

Transform* CardClip(const char* name, Transform* card, float top) {
    Vector2 size = card->sizeDelta();
    // Stops 8 units above the shadow: -476 for a card 1000 high. The given top must lie above
    // this, or the clip height is not positive.
    float bottom = -size.y / 2 + kCardShadow + 8;
    GameObject* go = GameObject::Create(name, card);
    // With top at 300 and bottom at -476 the centre is -88; Content is then moved by +88, which
    // cancels the shift.
    float centre = (top + bottom) / 2;
    go->transform()->SetAnchoredPosition({0, centre});
    go->transform()->SetSizeDelta({size.x - 2 * 12, top - bottom});
    go->AddComponent<RectMask2D>();
    // The content's origin at the card's centre: what goes in keeps the card's coordinates.
    GameObject* content = GameObject::Create("Content", go->transform());
    content->transform()->SetAnchoredPosition({0, -centre});
    content->transform()->SetSizeDelta({0, 0});
    return content->transform();
}

}  // namespace UiBuild
