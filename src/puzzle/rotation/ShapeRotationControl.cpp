/*
 * Keeps the stock of turns, the rotation mode, and the turning of tray shapes in step with one
 * another. Each change of the stock ends in ShowStock, which redraws the counter and switches the
 * mode off at zero; SetRotaionEnable passes the mode on to the slots. A tap goes through
 * IsTurningTap and Turn, which replaces the shape object but leaves the slot's dealt record alone.
 * PayForPlacement later compares that record with the placed shape to decide whether a turn is
 * spent, and RestoreTurnedShapes uses it to undo unpaid turns.
 */
#include "puzzle/rotation/ShapeRotationControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "flow/AudioManager.h"
#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rules/BoardRules.h"
#include "puzzle/rules/PuzzleRules.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tray/ShapeInfo.h"
#include "services/AdsControl.h"
#include "ui/MenuAnim.h"

namespace {

void Enable(tl::Image* img, bool on) {
    if (img && img->enabled() != on) img->SetEnabled(on);
}

void Show(tl::Component* c, bool on) {
    if (c && c->gameObject()->activeSelf() != on) c->gameObject()->SetActive(on);
}

// MoveTowards stops at the target, so a long frame cannot overshoot it.
tl::Vector2 StepTowards(tl::Vector2 from, tl::Vector2 to, float maxStep) {
    tl::Vector3 v = tl::Vector3::MoveTowards({from.x, from.y, 0}, {to.x, to.y, 0}, maxStep);
    return {v.x, v.y};
}

// Counts from zero, and the integer division drops the time of day: any hour of 1 January gives 0,
// and 1 February gives 31.
int DayOfYear(const tl::DateTime& t) {
    tl::DateTime jan1 = tl::DateTime::FromParts(t.Year(), 1, 1);
    return int((t.ticks - jan1.ticks) / tl::DateTime::TicksPerDay);
}

}  // namespace

// ---- the stock ----

int ShapeRotationControl::StoredRotation() const {
    return std::max(0, ZorbPlayerPrefs::GetInt(PrefKeys::KEY_ROTATION_NUMBER, 0));
}

int ShapeRotationControl::NumberRotation() const {
    return StoredRotation() + lentTurns_;
}

// Takes the stored part only, without lent turns: with one turn lent, a value of 3 stores 3 and
// shows 4.
void ShapeRotationControl::SetNumberRotation(int v) {
    ZorbPlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, std::max(0, v));
    ShowStock(NumberRotation());
}

void ShapeRotationControl::LendTurn() {
    ++lentTurns_;
    ShowStock(NumberRotation());
}

// Expects the total, lent turns included. Zero also switches the mode off here, but the slots are
// not told; callers do that through SetRotaionEnable or SetSlotsEnable.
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
    std::string text = ZorbPlayerPrefs::GetString(PrefKeys::KEY_ROTATION_DAY_REWARD, "");
    // The earliest date counts as an earlier day in IsNewDay, so a first game, or one with
    // unreadable text, can get the top-up.
    if (text.empty()) return tl::DateTime::MinValue();
    auto t = tl::CultureDateTime::Parse(text);
    return t ? *t : tl::DateTime::MinValue();
}

void ShapeRotationControl::SetDayReward(const tl::DateTime& t) {
    // Culture text, not the binary date form: the stored value keeps its text format.
    ZorbPlayerPrefs::SetString(PrefKeys::KEY_ROTATION_DAY_REWARD, tl::CultureDateTime::Format(t), true);
}

// The year decides first, because day numbers restart: from 31 December to 1 January the day falls
// from 364 or 365 to 0, yet it is a new day.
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
    // Fills the stock up to the default rather than adding to it: 3 becomes 5, while 7 stays 7.
    // The day is recorded only when a top-up is given, so a player who starts the day with 7 can
    // still be topped up in a later game that day.
    if (IsNewDay(DayReward(), now) && stock < defaultRotation) {
        SetDayReward(now);
        stock = defaultRotation;
        ZorbPlayerPrefs::SetInt(PrefKeys::KEY_ROTATION_NUMBER, stock);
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
    // With no turns left the mode cannot be switched on. The indicators are left as ShowStock set
    // them, and only the slots are updated.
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
        // The indicator alternates between two rest angles: from about 0 it turns to -180, and
        // from anywhere else back to 0. The running tween is killed so that two do not drive the
        // same transform.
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

// Compares each slot's dealt record with the shape now in it. A slot recorded as 4 that holds a 5
// gets a new 4, passed with 4 as its record too. Slots with record -1 are skipped, as are shapes
// already as dealt.
void ShapeRotationControl::RestoreTurnedShapes() {
    BlockShapeSpawner* sp = Spawner();
    if (!sp) return;
    for (auto& ref : shapeParents) {
        ShapeParent* p = ref.get();
        if (!p || p->shapeID == -1) continue;
        ShapeInfo* s = BlockShapeSpawner::ShapeIn(p->transform());
        if (!s || s->ShapeID == p->shapeID) continue;
        // The old shape is removed only once its replacement exists, so a failed creation leaves
        // the slot filled.
        if (ShapeInfo* back = sp->CreateShapeWithID(p->transform(), p->shapeID, p->shapeID)) {
            back->transform()->SetAsFirstSibling();
            tl::Tween::Complete(s->transform());
            tl::Destroy(s->gameObject());
        }
    }
}

// ---- turning and paying ----

bool ShapeRotationControl::CanTurnNow() const {
    return RotaitonEnable() && NumberRotation() > 0;
}

bool ShapeRotationControl::IsTurningTap(ShapeInfo* shape, float distance, float heldSeconds) const {
    ShapeParent* slot = ShapeParent::Of(shape);
    return CanTurnNow() && PuzzleRules::IsTap(distance, heldSeconds) && slot && slot->IsRotaion() &&
           !slot->rotating;
}

// The visible turn takes 0.3 s and the swap comes at 0.35 s, so the old shape has finished
// spinning before it is replaced. Until then the slot's rotating flag makes IsTurningTap refuse
// another tap.
void ShapeRotationControl::Turn(ShapeInfo* shape) {
    ShapeParent* slot = ShapeParent::Of(shape);
    if (!shape || !slot) return;
    onTurnStarted.Invoke(shape);
    shape->turnTween.Kill();
    shape->turnTween = tl::Tween::LocalRotate(shape->transform(), -90, 0.3f, tl::RotateMode::FastBeyond360);
    // The callback runs later from the slot's Update, when the shape or this control may be gone,
    // so it holds references it can test instead of raw pointers.
    tl::Ref<ShapeRotationControl> self(this);
    tl::Ref<ShapeInfo> old(shape);
    tl::Ref<ShapeParent> slotRef(slot);
    slot->SetRotating(0.35f, [self, old, slotRef] {
        ShapeInfo* o = old.get();
        BlockShapeSpawner* sp = self ? self->Spawner() : nullptr;
        if (!o || !slotRef || !sp) return;
        ShapeInfo* next = o->NextRotationShapeInfo();
        if (!next) return;
        // The new kind goes in with the old record: a shape dealt as 4 whose next kind is 5 is
        // created as 5 but recorded as 4, which is how its placement is later known to cost a
        // turn.
        ShapeInfo* turned = sp->CreateShapeWithID(slotRef->transform(), next->ShapeID, slotRef->shapeID);
        if (turned) {
            turned->transform()->SetAsFirstSibling();
            tl::Tween::Complete(o->transform());
            tl::Destroy(o->gameObject());
        }
        sp->CheckOnBoardShapeStatus();
        if (turned) self->onTurned.Invoke(turned);
    });
}

void ShapeRotationControl::PayForPlacement(ShapeInfo* shape) {
    ShapeParent* slot = ShapeParent::Of(shape);
    if (!shape || !slot) return;
    // The cost has to be read before SetDefault, which resets the slot's record to -1. Clearing
    // the record also makes RestoreTurnedShapes below pass over this slot, so the shape being
    // placed is not created again.
    int cost = BoardRules::PlacementCost(slot->shapeID, shape->ShapeID, true);
    slot->SetDefault();
    if (cost == 0) return;
    Number_Minus_1(0);
    // The last turn is gone and Number_Minus_1 has switched the mode off, so the other turned
    // shapes could no longer be paid for and go back to their dealt kinds.
    if (NumberRotation() > 0) return;
    RestoreTurnedShapes();
    if (BlockShapeSpawner* sp = Spawner()) sp->CheckOnBoardShapeStatus();
}

void ShapeRotationControl::OnShapeDragged(ShapeInfo* shape, bool stillATap) {
    // Passing the tap limit hides the badge; OnShapeReleased brings it back.
    if (ShapeParent* slot = ShapeParent::Of(shape); slot && !stillATap) slot->SetShowImgRotation(false);
}

void ShapeRotationControl::OnShapeReleased(ShapeInfo* shape) {
    if (ShapeParent* slot = ShapeParent::Of(shape)) slot->SetShowImgRotation(true);
    OnSetHighlightBoxSave(false);
}

// ---- changes of the stock ----

void ShapeRotationControl::Number_Minus_1(float delay) {
    // A lent turn goes first: the stored stock only pays for turns the player owns.
    if (lentTurns_ > 0) {
        --lentTurns_;
        ShowStock(NumberRotation());
    } else {
        SetNumberRotation(StoredRotation() - 1);
    }
    // A marker still floating from an earlier spend is stopped, so that only one routine moves the
    // image.
    if (minusRoutine_) StopRoutine(minusRoutine_);
    minusRoutine_ = StartRoutine(AnimNumber(imgMinus_1, delay));
    if (NumberRotation() == 0) SetRotaionEnable(false);
}

// Adds numberRotationAdd turns, not one. The stock rises at once, and delay only holds back the
// floating marker.
void ShapeRotationControl::Number_Add_1(float delay) {
    SetNumberRotation(StoredRotation() + numberRotationAdd);
    int v = NumberRotation();
    Enable(imgRotaionOff.get(), true);
    if (addRoutine_) StopRoutine(addRoutine_);
    addRoutine_ = StartRoutine(AnimNumber(imgAdd_1, delay));
    // If the mode is on, the slots are enabled again so their badges match the new stock.
    if (RotaitonEnable() && v > 0) SetSlotsEnable(true);
}

// Here index is the number of turns to add; delay is unused and no marker floats.
void ShapeRotationControl::Number_Add_RotationTurn(float /*delay*/, int index) {
    SetNumberRotation(StoredRotation() + index);
    Enable(imgRotaionOff.get(), true);
}

// Floats a marker from kMarkerFrom to kMarkerTo, 70 units at 150 per second, or about 0.47 s, then
// hides it and puts it back. The image is tested again after each wait because it may be destroyed
// while the routine is suspended.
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
    onModeButton.Invoke();
    PlayClick();
    // An empty stock opens the offer instead of switching the mode.
    if (NumberRotation() == 0) {
        ShowOffer(true);
        return;
    }
    SetRotaionEnable(!RotaitonEnable());
    // Leaving the mode undoes turns that were not paid for, at no cost. The spawner's check comes
    // last so that it sees the shapes finally in the slots.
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
    // The video may outlast this game, so the callback checks that the control still exists.
    tl::Ref<ShapeRotationControl> self(this);
    AdsControl::Instance()->ShowRewardAds(kBuyPlacement, [self](bool earned) {
        if (self) self->OnComplete_RewardAds(earned);
    });
}

// The offer closes whether or not the reward was earned; only a success adds turns.
void ShapeRotationControl::OnComplete_RewardAds(bool isSuccess) {
    if (isSuccess) Number_Add_1(0.3f);
    ShowOffer(false);
}
