/*
 * Builds the language popup: a card with a title, a close button and an empty list area, together
 * with the factory for the list's buttons. No language entry is created here; PopupLanguage is
 * handed the list's transform, the cell size and step, the button factory and a callback for the
 * click sound.
 */
#include "scenes/game/LanguageScene.h"

#include "flow/AudioManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/LocalizationManager.h"
#include "ui/LocalizedText.h"
#include "ui/PopupLanguage.h"
#include "ui/UiBuild.h"

using namespace tl;

using namespace UiBuild;

namespace {

constexpr Vector2 kCell{370, 116};
// Distance between cell centres, so cells stand 26 units apart sideways (396 - 370) and 16 up and
// down (132 - 116).
constexpr Vector2 kStep{396, 132};

Button* ButtonOf(Image* img) {
    img->SetRaycastTarget(true);
    Button* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    return button;
}

ButtonLanguage* LanguageButton(Transform* list) {
    Image* img = Picture("Language", list, "art/language/row.svg", {0, 0}, kCell);
    auto* entry = img->gameObject()->AddComponent<ButtonLanguage>();
    Image* lit = Picture("Selected", img->transform(), "art/language/row_selected.svg", {0, 0}, kCell);
    // A child of the highlight, so switching that one object shows or hides the tick with it.
    Picture("Tick", lit->transform(), "art/music/tick.svg", {kCell.x / 2 - 38, 3}, {46, 46});
    lit->gameObject()->SetActive(false);
    Text* name = Label("Name", img->transform(), {-6, 5}, {kCell.x - 84, 90}, "", 48, Color::white());
    name->SetWrap(false);
    name->SetResizeTextForBestFit(true);
    name->SetResizeTextMaxSize(48);
    name->SetResizeTextMinSize(30);
    name->SetOutlineWidth(2);
    entry->imgSelect = lit->gameObject();
    entry->txtLanguage = name;
    OnClick(ButtonOf(img), entry, &ButtonLanguage::OnClick_Select);
    img->gameObject()->SetActive(false);  // switched on as the list fills
    return entry;
}

}  // namespace

PopupLanguage* BuildLanguagePopup(Transform* popupParent) {
    const float rows = 7;
    // Seven rows take 7 * 132 = 924 units, which makes the card 1224 high; at two columns the list
    // has room for fourteen entries.
    Vector2 cardSize{880, 300 + rows * kStep.y};
    auto [root, card] = MakePopup("PopupLanguage", popupParent, cardSize);
    auto* pop = root->AddComponent<PopupLanguage>();
    Localize(PopupTitle(card, "", 84, kGold, kBandInset, kCloseRoom), "txt-language")->SetOutlineWidth(3);
    OnClick(ButtonOf(PopupClose("LanguageClose", card)), pop, &PopupLanguage::OnClick_Close);
    GameObject* list = GameObject::Create("LanguageList", card);
    list->transform()->SetSizeDelta({2 * kStep.x, rows * kStep.y});
    // Puts the list's lower edge 40 units above the card's shadow: its centre is at -612 +
    // kCardShadow + 40 + 462.
    list->transform()->SetAnchoredPosition({0, -cardSize.y / 2 + kCardShadow + 40 + rows * kStep.y / 2});
    pop->layoutGroup = list->transform();
    pop->cellSize = kCell;
    pop->cellStep = kStep;
    pop->buttonTemplate = [](Transform* parent) { return LanguageButton(parent); };
    pop->playClickSound = [] { AudioManager::Instance()->PlayButtonClickSound(); };
    return pop;
}
