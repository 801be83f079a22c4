#include "puzzle/rotation/ShapeRotationControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/AudioManager.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "puzzle/tutorial/HelpNewControl.h"
#include "services/AdsControl.h"
#include "ui/MenuAnim.h"

namespace {

void Enable(tl::Image* img, bool on) {
    if (img && img->enabled() != on) img->SetEnabled(on);
}

void Show(tl::Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

tl::Vector2 StepTowards(tl::Vector2 from, tl::Vector2 to, float maxStep) {
    tl::Vector3 v = tl::Vector3::MoveTowards({from.x, from.y, 0}, {to.x, to.y, 0}, maxStep);
    return {v.x, v.y};
}

int DayOfYear(const tl::DateTime& t) {
    tl::DateTime jan1 = tl::DateTime::FromParts(t.Year(), 1, 1);
    return int((t.ticks - jan1.ticks) / tl::DateTime::TicksPerDay);
}

}  // namespace

// ---- the stock ----

int ShapeRotationControl::NumberRotation() const {
    return std::max(0, tl::PlayerPrefs::GetInt(PrefKeys::KEY_ROTATION_NUMBER, 0));
}

void ShapeRotationControl::SetNumberRotation(int v) {
    v = std::max(0, v);
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, v);
    ShowStock(v);
}

void ShapeRotationControl::ShowStock(int v) {
    if (numberFont) numberFont->SetText(std::to_string(v));
    if (imgBtnRotation && arrSprBtnRotation.size() >= 2) {
        const SpriteRef& face = arrSprBtnRotation[v > 0 ? 1 : 0];
        if (imgBtnRotation->sprite() != face) imgBtnRotation->SetSprite(face);
    }
    if (v == 0) {
        // No turns: the mode is off and neither indicator shows.
        Enable(imgRotaionOn.get(), false);
        Enable(imgRotaionOff.get(), false);
        rotationMode = false;
    }
}

tl::DateTime ShapeRotationControl::DayReward() const {
    std::string text = tl::PlayerPrefs::GetString(PrefKeys::KEY_ROTATION_DAY_REWARD, "");
    if (text.empty()) return tl::DateTime::MinValue();
    auto t = tl::CultureDateTime::Parse(text);
    return t ? *t : tl::DateTime::MinValue();
}

void ShapeRotationControl::SetDayReward(const tl::DateTime& t) {
    tl::PlayerPrefs::SetString(PrefKeys::KEY_ROTATION_DAY_REWARD, tl::CultureDateTime::Format(t));
    tl::PlayerPrefs::Save();
}

bool ShapeRotationControl::IsNewDay(const tl::DateTime& last, const tl::DateTime& now) {
    if (last.Year() != now.Year()) return last.Year() < now.Year();
    return DayOfYear(last) < DayOfYear(now);
}

bool ShapeRotationControl::RotaitonEnable() const {
    return imgRotaionOn ? imgRotaionOn->enabled() : rotationMode;
}

bool ShapeRotationControl::IsOfferShown() const {
    return popupBuy && popupBuy->IsShow();
}

// ---- lifecycle ----

void ShapeRotationControl::Awake() {
    if (imgRotaionOn) rotationMode = imgRotaionOn->enabled();
    Show(imgAdd_1.get(), false);
    Show(imgMinus_1.get(), false);
}

void ShapeRotationControl::Start() {
    // The daily top-up: the controller is built with every game, so this runs per game.
    tl::DateTime now = tl::Clock::Now();
    int stock = NumberRotation();
    if (IsNewDay(DayReward(), now) && stock < defaultRotation) {
        SetDayReward(now);
        stock = defaultRotation;
        tl::PlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, stock);
    }
    ShowStock(stock);
    SetSlotsEnable(RotaitonEnable());
}

// ---- the mode ----

void ShapeRotationControl::SetSlotsEnable(bool enable) {
    for (auto& p : shapeParents)
        if (p) p->SetEnable(enable);
    if (holdParent) holdParent->SetEnable(enable);
}

void ShapeRotationControl::SetRotaionEnable(bool enable) {
    int stock = NumberRotation();
    if (stock == 0) {
        SetSlotsEnable(false);
        return;
    }
    bool wasOn = RotaitonEnable();
    rotationMode = enable;
    Enable(imgRotaionOn.get(), enable);
    Enable(imgRotaionOff.get(), !enable);
    if (enable && !wasOn && imgRotaionOn) {
        tl::Transform* t = imgRotaionOn->transform();
        float target = std::fabs(t->localRotation()) < 0.01f ? -180.0f : 0.0f;
        tl::Tween::Kill(t);
        tl::Tween::LocalRotate(t, target, kModeTurnTime, tl::RotateMode::FastBeyond360);
    }
    SetSlotsEnable(enable);
}

void ShapeRotationControl::SetEnable(bool enable) {
    isEnable = enable;
    Show(btnRotaion.get(), enable);
    Show(imgFrameNumber.get(), enable);
    SetRotaionEnable(enable && RotaitonEnable());
}

BlockShapeSpawner* ShapeRotationControl::Spawner() {
    if (!spawner) spawner = GetComponent<BlockShapeSpawner>();
    return spawner.get();
}

void ShapeRotationControl::RestoreTurnedShapes() {
    BlockShapeSpawner* sp = Spawner();
    if (!sp) return;
    for (auto& ref : shapeParents) {
        ShapeParent* p = ref.get();
        if (!p || p->shapeID == -1) continue;
        ShapeInfo* s = BlockShapeSpawner::ShapeIn(p->transform());
        if (!s || s->ShapeID == p->shapeID) continue;
        if (ShapeInfo* back = sp->CreateShapeWithID(p->transform(), p->shapeID, p->shapeID)) {
            back->transform()->SetAsFirstSibling();
            tl::Tween::Complete(s->transform());
            tl::Destroy(s->gameObject());
        }
    }
}

// ---- changes of the stock ----

void ShapeRotationControl::Number_Minus_1(float delay) {
    int v = std::max(NumberRotation() - 1, 0);
    SetNumberRotation(v);
    if (minusRoutine_) StopRoutine(minusRoutine_);
    minusRoutine_ = StartRoutine(AnimNumber(imgMinus_1, delay));
    if (v == 0) SetRotaionEnable(false);
}

void ShapeRotationControl::Number_Add_1(float delay) {
    int v = NumberRotation() + numberRotationAdd;
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, v);
    ShowStock(v);
    Enable(imgRotaionOff.get(), true);
    if (addRoutine_) StopRoutine(addRoutine_);
    addRoutine_ = StartRoutine(AnimNumber(imgAdd_1, delay));
    if (RotaitonEnable() && v > 0) SetSlotsEnable(true);
}

void ShapeRotationControl::Number_Add_RotationTurn(float /*delay*/, int index) {
    int v = NumberRotation() + index;
    tl::PlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, v);
    ShowStock(v);
    Enable(imgRotaionOff.get(), true);
}

tl::Routine ShapeRotationControl::AnimNumber(tl::Ref<tl::Image> image, float delay) {
    if (!image) co_return;
    if (delay > 0) co_await tl::Wait(delay);
    if (!image) co_return;
    tl::Transform* t = image->transform();
    t->SetAnchoredPosition(kMarkerFrom);
    Show(image.get(), true);
    while (image && (t->anchoredPosition() - kMarkerTo).SqrMagnitude() > 1e-6f) {
        t->SetAnchoredPosition(
            StepTowards(t->anchoredPosition(), kMarkerTo, kMarkerSpeed * tl::Time::deltaTime));
        co_await tl::NextFrame();
    }
    if (!image) co_return;
    Show(image.get(), false);
    t->SetAnchoredPosition(kMarkerFrom);
}

// ---- the hold slot's highlight ----

void ShapeRotationControl::OnSetHighlightBoxSave(bool isShow) {
    if (objBoxSaveHighlight && objBoxSaveHighlight->activeSelf() != isShow)
        objBoxSaveHighlight->SetActive(isShow);
    if (imgSaveBox && arrSprSaveBox.size() >= 2) {
        const SpriteRef& frame = arrSprSaveBox[isShow ? 1 : 0];
        if (imgSaveBox->sprite() != frame) imgSaveBox->SetSprite(frame);
    }
}

// ---- buttons ----

void ShapeRotationControl::PlayClick() const {
    AudioManager::Instance()->PlayButtonClickSound();
}

void ShapeRotationControl::ShowOffer(bool show) {
    if (popupBuy) {
        // Over whatever the game object built after it (effects, notices).
        if (show) popupBuy->transform()->SetAsLastSibling();
        popupBuy->Run(show, 0);
    } else
        Debug::LogWarning("ShapeRotationControl: no offer popup");
}

void ShapeRotationControl::OnClick_Rotation() {
    if (!isEnable) return;
    if (HelpNewControl* help = helpNewControl.get();
        help && !help->IsShowHelpNew() && help->IsRotationStep() && !help->IsClickedBtnRotation())
        help->OnDoneBtnRotation();
    PlayClick();
    if (NumberRotation() == 0) {
        ShowOffer(true);
        return;
    }
    SetRotaionEnable(!RotaitonEnable());
    if (!RotaitonEnable()) RestoreTurnedShapes();
    if (BlockShapeSpawner* sp = Spawner()) sp->CheckOnBoardShapeStatus();
}

void ShapeRotationControl::OnClick_OpenBuy() {
    if (!isEnable) return;
    PlayClick();
    ShowOffer(true);
}

void ShapeRotationControl::OnClick_CloseBuy() {
    if (!isEnable) return;
    PlayClick();
    ShowOffer(false);
}

void ShapeRotationControl::OnClick_Buy() {
    if (!isEnable || !IsOfferShown()) return;
    PlayClick();
    tl::Ref<ShapeRotationControl> self(this);
    AdsControl::Instance()->ShowRewardAds(kBuyPlacement, [self](bool earned) {
        if (self) self->OnComplete_RewardAds(earned);
    });
}

void ShapeRotationControl::OnComplete_RewardAds(bool isSuccess) {
    if (isSuccess) Number_Add_1(0.3f);
    ShowOffer(false);
}
