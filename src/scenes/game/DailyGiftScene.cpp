/*
 * Lays out the seven gift tiles, the claim buttons and the confirmation card in code, and hands
 * each built piece to the component that runs it. The gift table feeds both sides: a tile gets its
 * day's counts, icon and label from it, and the confirmation gets the same amounts as text.
 * BuildDailyGift creates the calendar first, then the confirmation on the same parent, then the
 * watcher, which holds the calendar. Button handlers keep a Ref to their component and test it
 * first, so a tap after the component is gone does nothing.
 */
#include "scenes/game/DailyGiftScene.h"

#include <array>
#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "rewards/ItemDailyGift.h"
#include "rewards/PopupClaimDailySuccess.h"
#include "rewards/PopupDailyGift.h"
#include "rewards/PopupEndGame.h"
#include "rewards/TimeDailyGift.h"
#include "services/AdsControl.h"
#include "ui/ButtonAnim.h"
#include "ui/LocalizedText.h"
#include "ui/UiBuild.h"

using namespace tl;
using namespace UiBuild;

namespace {

// Each day's gift: turns on days 1, 3, 5 and 7, double-score boosters on days 2, 4 and 6,
// growing over the week so that coming back every day pays.
struct DayGift {
    int rotations;
    int boosters;
};
// Index 0 is day 1. The last entry gets the wide tile and also sets indexDayDailyGift, but
// BuildDailyGift places indices 0 to 6 by hand, so a longer or shorter week needs its layout
// changed too.
constexpr std::array<DayGift, 7> kGifts{{{2, 0}, {0, 1}, {3, 0}, {0, 2}, {5, 0}, {0, 3}, {10, 0}}};

constexpr const char* kRotationIcon = "art/gift/icon_rotation.svg";
constexpr const char* kBoosterIcon = "art/gift/icon_booster.svg";

// Expects a day to give one kind only, as every row above does: {3, 0} yields 3 and {0, 2} yields
// 2. With both set, just the turns would be counted.
int Amount(const DayGift& g) {
    return g.rotations > 0 ? g.rotations : g.boosters;
}

// The border is set on the sprite, not on the image, so the image must already have its art;
// without a sprite only the type changes.
Image* Sliced(Image* img, float border) {
    img->SetType(Image::Type::Sliced);
    if (auto s = img->sprite()) s->SetBorder({border, border, border, border});
    return img;
}

Button* MakeButton(Image* img, std::function<void()> onClick) {
    img->SetRaycastTarget(true);
    auto* button = img->gameObject()->AddComponent<Button>();
    button->SetTargetGraphic(img);
    button->onClick.AddListener(std::move(onClick));
    return button;
}

// A pill button with an optional icon left of its caption.
Button* Pill(const char* name, Transform* parent, Vector2 pos, Vector2 size, const char* art,
             const char* icon, const std::string& caption, std::function<void()> onClick) {
    Image* img = Picture(name, parent, art, pos, size);
    Button* button = MakeButton(img, std::move(onClick));
    float captionX = 0;
    if (icon) {
        MirrorForRtl(Picture("Icon", img->transform(), icon, {-size.x / 2 + 80, 8}, {78, 78})->gameObject());
        captionX = 40;
    }
    // With an icon the caption moves 40 right and loses 80 of width to make room: a 370 wide pill
    // leaves 370 - 80 - 60 = 230 for the words, against 310 without one.
    Text* text = Localize(Label("Caption", img->transform(), {captionX, 8}, {size.x - 2 * captionX - 60, 110},
                                "", 60, Color::white()),
                          caption);
    // Mirrored like the icon, or the two would land on the same side in a right-to-left language.
    MirrorForRtl(text->gameObject());
    text->SetOutlineWidth(2);
    // One line: a long caption shrinks instead.
    text->SetWrap(false);
    text->SetResizeTextMaxSize(60);
    text->SetResizeTextMinSize(40);
    text->SetResizeTextForBestFit(true);
    return button;
}

// Children draw in the order they are made, so the sequence below is the stacking: frame, icon and
// words, then the tick's backing and the tick on top.
ItemDailyGift* BuildDay(Transform* list, PopupDailyGift* pop, int day, Vector2 pos, Vector2 size) {
    const DayGift& gift = kGifts[day];
    bool last = day == static_cast<int>(kGifts.size()) - 1;
    std::string name = "GiftDay" + std::to_string(day + 1);
    Image* tile = Sliced(
        Picture(name.c_str(), list, last ? "art/gift/item_day_big.svg" : "art/gift/item_day.svg", pos, size),
        50);
    auto* item = tile->gameObject()->AddComponent<ItemDailyGift>();
    item->popupDailyGift = pop;
    item->indexRotationTurn = gift.rotations;
    item->indexDoubleScoreBooster = gift.boosters;
    Ref<ItemDailyGift> ref = item;
    item->btnClick = MakeButton(tile, [ref] {
        if (ref) ref->OnclikItemDailyGift();
    });
    Transform* t = tile->transform();
    // 13 units wider than the tile on each side: a 235 x 285 day gets a 261 x 311 frame.
    item->imgFrameNextDay =
        Sliced(Picture("FrameNextDay", t, "art/gift/frame_next.svg", {0, 0}, {size.x + 26, size.y + 26}), 56);
    const char* icon = gift.rotations > 0 ? kRotationIcon : kBoosterIcon;
    const std::vector<std::string> dayNumber{std::to_string(day + 1)};
    std::string amount = "x" + std::to_string(Amount(gift));
    if (last) {
        // The week's big gift: wide, its icon beside the words, a gift box at the far end.
        Picture("Box", t, "art/gift/gift_box.svg", {size.x / 2 - 120, 6}, {170, 170});
        item->imgIcon = Picture("Icon", t, icon, {-size.x / 2 + 130, 0}, {150, 150});
        Localize(Label("Day", t, {-20, 44}, {360, 70}, "", 50, kGold), "txt-day", dayNumber);
        Label("Amount", t, {-20, -38}, {360, 100}, amount, 72, Color::white())->SetOutlineWidth(3);
    } else {
        Localize(Label("Day", t, {0, size.y / 2 - 42}, {size.x - 20, 60}, "", 42, kGold), "txt-day",
                 dayNumber);
        item->imgIcon = Picture("Icon", t, icon, {0, 6}, {120, 120});
        Label("Amount", t, {0, -size.y / 2 + 46}, {size.x - 20, 70}, amount, 54, Color::white())
            ->SetOutlineWidth(2);
    }
    item->imgBGTick = Sliced(Picture("TickBG", t, "art/gift/tick_bg.svg", {0, 0}, size), 50);
    item->imgTick = Picture("Tick", t, "art/gift/tick.svg", {0, 0}, {110, 110});
    // Comes after the rest because the item's counts, images and place in the list are set by now.
    item->CheckInfo();
    MirrorForRtl(tile->gameObject());  // the week reads from the right in a right-to-left language
    return item;
}

PopupClaimDailySuccess* BuildClaimSuccess(Transform* parent, PopupEndGame* endGame) {
    auto [root, card] = MakePopup("PopupClaimDailySuccess", parent, {760, 900});
    auto* pop = root->AddComponent<PopupClaimDailySuccess>();
    pop->popupEndGame = endGame;
    // One text per day in calendar order: 2, 1, 3, 2, 5, 3, 10.
    for (const DayGift& g : kGifts)
        pop->lstStringValueItem.push_back(std::to_string(Amount(g)));
    Localize(PopupTitle(card, "", 76, kGold), "txt-gift-claimed")->SetOutlineWidth(3);
    Transform* light = CardClip("LightClip", card, BandCentre(card) - kBandHeight / 2);
    Picture("Light", light, "art/popup/rays.svg", {0, 110}, {640, 640});
    // Both icons share one spot, so they are meant to be seen one at a time. Each caption below is
    // a child of its icon and is hidden along with it.
    pop->imgItemRotation = Picture("ItemRotation", card, kRotationIcon, {0, 150}, {250, 250});
    pop->imgItemX2Point = Picture("ItemBooster", card, kBoosterIcon, {0, 150}, {250, 250});
    // What the amount counts, shown with its icon.
    Localize(Label("Kind", pop->imgItemRotation->transform(), {0, -320}, {600, 70}, "", 50, kSoftWhite),
             "txt-rotations");
    Localize(Label("Kind", pop->imgItemX2Point->transform(), {0, -320}, {600, 70}, "", 46, kSoftWhite),
             "txt-boosters");
    pop->txtValueItem = Label("Value", card, {0, -70}, {600, 140}, "+0", 120, kGold);
    pop->txtValueItem->SetOutlineWidth(4);
    Ref<PopupClaimDailySuccess> ref = pop;
    Pill("ClaimSuccessOk", card, {0, -320}, {480, 160}, "art/popup/button_green.svg", nullptr, "OK", [ref] {
        // A tap while the card is not shown makes no sound and does not hide it again.
        if (!ref || !ref->IsShow()) return;
        ref->_OnclickButtonSound();
        ref->Hide();
    });
    return pop;
}

}  // namespace

PopupDailyGift* BuildDailyGift(Transform* parent, AdsControl* ads, PopupEndGame* endGame) {
    auto [root, card] = MakePopup("PopupDailyGift", parent, {880, 1400});
    auto* pop = root->AddComponent<PopupDailyGift>();
    pop->adsControl = ads;
    pop->popupEndGame = endGame;
    // A zero-based day index: 7 gifts give 6.
    pop->indexDayDailyGift = static_cast<int>(kGifts.size()) - 1;
    Ref<PopupDailyGift> ref = pop;

    Localize(PopupTitle(card, "", 84, kGold, kBandInset, kCloseRoom), "txt-daily-gift")->SetOutlineWidth(3);
    MakeButton(PopupClose("DailyGiftClose", card), [ref] {
        if (ref) ref->_OnclickBtnClose();
    });
    Localize(Label("Hint", card, {0, 495}, {780, 70}, "", 44, kSoftWhite), "txt-gift-hint");

    // The days are the list's only children: a day's place among them is its ID.
    GameObject* list = GameObject::Create("List", card);
    list->transform()->SetSizeDelta({800, 860});
    list->transform()->SetAnchoredPosition({0, 40});
    const Vector2 tile{235, 285};
    // Three columns 262 apart and two rows 305 apart: index 4 lands at x = 0, y = -50. The outer
    // edges are 2 * 262 + 235 = 759 apart, which is the width of the seventh tile below.
    for (int day = 0; day < 6; ++day) {
        float x = (day % 3 - 1) * 262.0f;
        float y = day < 3 ? 255.0f : -50.0f;
        pop->lstItemDaily.push_back(BuildDay(list->transform(), pop, day, {x, y}, tile));
    }
    pop->lstItemDaily.push_back(BuildDay(list->transform(), pop, 6, {0, -330}, {759, 230}));

    pop->btnClaimDaily = Pill("ClaimDaily", card, {-200, -530}, {370, 160}, "art/popup/button_green.svg",
                              nullptr, "txt-claim", [ref] {
                                  if (ref) ref->_OnclickClaim();
                              });
    AddHeartBeat(pop->btnClaimDaily->gameObject(), {1.07f, 0.98f}, 0.5f, 1.4f);
    pop->btnClaimX2Daily = Pill("ClaimX2Daily", card, {200, -530}, {370, 160}, "art/pause/button_orange.svg",
                                "art/popup/icon_video.svg", "txt-claim-x2", [ref] {
                                    if (ref) ref->_OnclickClaimX2();
                                });
    // Pill mirrors only what is inside a button; this makes the two buttons swap sides as well.
    MirrorForRtl(pop->btnClaimDaily->gameObject());
    MirrorForRtl(pop->btnClaimX2Daily->gameObject());

    // Built after the calendar, so it draws over it.
    pop->popupClaimDailySuccess = BuildClaimSuccess(parent, endGame);

    // Made without a parent, so switching off the calendar's object does not switch the watcher
    // off with it.
    auto* watcher = GameObject::Create("TimeDailyGift")->AddComponent<TimeDailyGift>();
    watcher->popupDailyGift = pop;
    return pop;
}
