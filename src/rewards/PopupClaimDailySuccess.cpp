/*
 * Fills the confirmation for a collected daily gift: Show reads the stored day and turns it into
 * an amount text and one of two icons. ValueFake gives the same amount as a number, so the
 * calendar can call Show first and then overwrite the text with the doubled figure. Closing it
 * over a finished game refreshes the double-score hint on the end-game card.
 */
#include "rewards/PopupClaimDailySuccess.h"

#include <charconv>

#include "flow/AudioManager.h"
#include "foundations/VariableSystem.h"
#include "platform/core/Singleton.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/PopupEndGame.h"

using namespace tl;

namespace {

void Shown(Image* img, bool on) {
    if (img && img->gameObject()->activeSelf() != on) img->gameObject()->SetActive(on);
}

}  // namespace

PopupClaimDailySuccess* PopupClaimDailySuccess::Instance() {
    return Singleton<PopupClaimDailySuccess>::Instance();
}

void PopupClaimDailySuccess::Show() {
    RunShow(0);
    valueFake = 0;
    UpdateImageItem(VariableSystem::DayInDailyGift());
}

void PopupClaimDailySuccess::Hide() {
    RunHide(0);
    if (PopupEndGame* endGame = popupEndGame.get(); endGame && endGame->IsEndGame) endGame->ShowTutorialX2();
}

void PopupClaimDailySuccess::ShowTutorial() {
    if (PopupEndGame* endGame = popupEndGame.get()) endGame->ShowTutorialX2();
}

// `_index` counts from 0. The two icon tests are exact opposites: 2 asks for the rotation icon, 3
// for the booster, and 8, though even, for the booster because it is past 6. An index outside the
// list leaves a bare "+".
void PopupClaimDailySuccess::UpdateImageItem(int _index) {
    bool known = _index >= 0 && _index < static_cast<int>(lstStringValueItem.size());
    if (txtValueItem) txtValueItem->SetText("+" + (known ? lstStringValueItem[_index] : std::string()));
    Shown(imgItemRotation.get(), _index % 2 == 0 && _index < 7);
    Shown(imgItemX2Point.get(), _index % 2 != 0 || _index > 6);
}

int PopupClaimDailySuccess::ValueFake(int _index) const {
    if (_index < 0 || _index >= static_cast<int>(lstStringValueItem.size())) return 0;
    const std::string& text = lstStringValueItem[_index];
    int value = 0;
    // The whole text must be a number: "15" gives 15, while "15x", an empty text or one too big
    // for int gives 0.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

void PopupClaimDailySuccess::_OnclickButtonSound() {
    AudioManager::Instance()->PlayButtonClickSound();
}

std::string PopupClaimDailySuccess::ShownValue() const {
    return txtValueItem ? txtValueItem->text() : std::string();
}

bool PopupClaimDailySuccess::ShowsRotationIcon() const {
    return imgItemRotation && imgItemRotation->gameObject()->activeSelf();
}

bool PopupClaimDailySuccess::ShowsBoosterIcon() const {
    return imgItemX2Point && imgItemX2Point->gameObject()->activeSelf();
}
