/*
 * Builds the images, texts, popup and hint hand of the rotation feature and hands each one to the
 * controller that will drive it. BuildRotationParts is the entry: it finds the play area, builds
 * the button first, then the badges, the hold slot's faces, the offer and the hand. The helpers
 * write straight into the fields of the rotation control, the slot parents and the hint, and later
 * steps read some of those fields back, so their order matters. Clicks travel the other way, from
 * the buttons to the control's OnClick methods.
 */
#include "scenes/game/RotationLayout.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "puzzle/hold/HelpSaveBlock.h"
#include "puzzle/hold/SaveBlockParent.h"
#include "puzzle/rotation/ShapeParent.h"
#include "puzzle/rotation/ShapeRotationControl.h"
#include "ui/LocalizedText.h"
#include "ui/MenuAnim.h"
#include "ui/ThemeManager.h"
#include "ui/UiBuild.h"

using namespace UiBuild;

namespace {

using tl::Color;
using tl::GameObject;
using tl::Image;
using tl::Transform;
using tl::Vector2;

// Play-area units (the play area is scaled up to the screen). The game-play layout places the
// button; the counter rides at its top right, clear of the hold slot beside it.
constexpr float kRing = 150, kFace = 112;
// Added to the button's own position: a button at (0, 0) has its counter at (72, 64), near the
// top-right corner of the 150-unit ring.
constexpr Vector2 kCounterOffset{72, 64};
constexpr Vector2 kCounterSize{76, 48};
constexpr float kBadge = 46;
constexpr float kBadgeInset = 66;  // from the slot's centre, towards its top-right corner

// Turns an image into a button that calls onClick with the control. The listener keeps a Ref and
// tests it at click time, so onClick never receives a null control.
template <typename F>
tl::Button* Clickable(Image* img, ShapeRotationControl* rotation, F onClick) {
    img->SetRaycastTarget(true);
    auto* button = img->gameObject()->AddComponent<tl::Button>();
    button->SetTargetGraphic(img);
    tl::Ref<ShapeRotationControl> ref(rotation);
    button->onClick.AddListener([ref, onClick] {
        if (ref) onClick(ref.get());
    });
    return button;
}

// A marker that floats up from the counter: a pill with its text.
Image* Marker(const char* name, Transform* counter, const char* art, const char* text) {
    // The start position comes from the control's own constant, so the layout and the code that
    // moves the marker agree on it. The marker stays inactive until it is wanted.
    Image* pill = Picture(name, counter, art, ShapeRotationControl::kMarkerFrom, {64, 40});
    Label("Text", pill->transform(), {0, 1}, {64, 40}, text, 26, Color::white());
    pill->gameObject()->SetActive(false);
    return pill;
}

// The pressable area is a separate image with the visible art as its children, so switching a ring
// or changing the face leaves the area that takes presses as it is.
void BuildButton(Transform* area, ShapeRotationControl* rotation, Vector2 at) {
    Image* hit = Picture("RotationButton", area, "", at, {kRing, kRing});
    // Made transparent, not disabled: the image has to stay a raycast target to receive the press.
    hit->SetColor(Color::clear());
    Clickable(hit, rotation, [](ShapeRotationControl* r) { r->OnClick_Rotation(); });
    Image* off = Picture("ModeOff", hit->transform(), "art/rotation/mode-off.svg", {0, 0}, {kRing, kRing});
    // Drawn over the off ring: when adding turns lights both, the button reads as on.
    Image* on = Picture("ModeOn", hit->transform(), "art/rotation/mode-on.svg", {0, 0}, {kRing, kRing});
    on->SetEnabled(false);  // every game starts with the mode off
    // Created after both rings, so it draws on top of them.
    Image* face = Picture("Face", hit->transform(), "art/rotation/button-face.svg", {0, 0}, {kFace, kFace});

    // A child of the play area, not of the button, so moving the button later does not carry the
    // counter along.
    Image* frame =
        Picture("RotationCounter", area, "art/rotation/counter-frame.svg", at + kCounterOffset, kCounterSize);
    tl::Text* number = Label("Number", frame->transform(), {0, 2}, kCounterSize, "0", 30, kGold);

    rotation->btnRotaion = hit;
    rotation->imgRotaionOff = off;
    rotation->imgRotaionOn = on;
    rotation->imgBtnRotation = face;
    // The order matters to whoever indexes this pair: the empty face is first, the normal face,
    // which the image starts with, second.
    rotation->arrSprBtnRotation = {tl::Sprite::Load("art/rotation/button-face-empty.svg"),
                                   tl::Sprite::Load("art/rotation/button-face.svg")};
    rotation->imgFrameNumber = frame;
    rotation->numberFont = number;
    // The amount is read once, here, so numberRotationAdd must have its final value before the
    // layout is built; the offer's texts depend on it in the same way.
    rotation->imgAdd_1 = Marker("Add", frame->transform(), "art/rotation/marker-plus.svg",
                                ("+" + std::to_string(rotation->numberRotationAdd)).c_str());
    rotation->imgMinus_1 = Marker("Minus", frame->transform(), "art/rotation/marker-minus.svg", "-1");
}

// Each badge is a sibling of the slots, placed from the slot's anchored position, so the slots
// must already be in place in the tray. A slot at (-200, 0) gets its badge at (-134, 66).
void BuildBadges(Transform* tray, Transform* holdArea, ShapeRotationControl* rotation,
                 ShapeParent* holdParent) {
    // After the slots, so a badge draws over the corner of its slot's shape.
    for (auto& ref : rotation->shapeParents) {
        ShapeParent* slot = ref.get();
        if (!slot) continue;
        Vector2 at = slot->transform()->anchoredPosition() + Vector2{kBadgeInset, kBadgeInset};
        Image* badge = Picture("Badge", tray, "art/rotation/badge.svg", at, {kBadge, kBadge});
        badge->SetEnabled(false);
        slot->imgRotation = badge;
    }
    // The hold slot's badge sits at a fixed point of the hold area. The control learns of
    // holdParent only in this branch, so it needs both the parent and the area.
    if (holdParent && holdArea) {
        Image* badge = Picture("Badge", holdArea, "art/rotation/badge.svg", {54, 54}, {kBadge, kBadge});
        badge->SetEnabled(false);
        holdParent->imgRotation = badge;
        rotation->holdParent = holdParent;
    }
}

// Title and body are created blank and filled through Localize by key; the body also takes the
// number of turns as its argument. The popup's MenuAnim is what the control keeps to work the
// offer.
void BuildOffer(Transform* root, ShapeRotationControl* rotation) {
    auto [popup, c] = MakePopup("PopupBuyRotation", root, {760, 900});
    Localize(PopupTitle(c, "", 78, kGold, kBandInset, kCloseRoom), "txt-more-turns");
    Picture("Icon", c, "art/rotation/offer-icon.svg", {0, 140}, {280, 280});
    std::string add = std::to_string(rotation->numberRotationAdd);
    Localize(Label("Body", c, {0, -90}, {660, 150}, "", 50, kSoftWhite), "txt-more-turns-body", {add});

    Image* buy = Picture("Buy", c, "art/popup/button_green.svg", {0, -280}, {440, 170});
    Clickable(buy, rotation, [](ShapeRotationControl* r) { r->OnClick_Buy(); });
    // Icon and caption stand side by side on the button, so both are mirrored; mirroring one alone
    // would break the pair.
    MirrorForRtl(
        Picture("Icon", buy->transform(), "art/popup/icon_video.svg", {-100, 8}, {84, 84})->gameObject());
    MirrorForRtl(
        Label("Caption", buy->transform(), {50, 8}, {240, 120}, "+" + add, 76, Color::white())->gameObject());

    Image* close = PopupClose("Close", c);
    Clickable(close, rotation, [](ShapeRotationControl* r) { r->OnClick_CloseBuy(); });

    rotation->popupBuy = popup->GetComponent<MenuAnim>();
}

tl::CanvasGroup* BuildHand(Transform* root, HelpSaveBlock* helpSave) {
    // The fingertip of the hand art, at (46, 4) of its 128 x 128, is the point it shows.
    Image* hand = Picture("HoldHintHand", root, "art/tutorial/hand.svg", {0, 0}, {170, 170});
    // Art coordinates count down from the top, the pivot counts up from the bottom, hence the 1 -
    // for y. The result is about (0.36, 0.97), and placing the hand at a point puts its fingertip
    // there.
    hand->transform()->SetPivot({46.0f / 128.0f, 1.0f - 4.0f / 128.0f});
    hand->gameObject()->SetActive(false);
    helpSave->imgHand = hand;
    return hand->gameObject()->AddComponent<tl::CanvasGroup>();
}

}  // namespace

// Without a play area or a rotation control, nothing is built and every returned pointer is null.
// The other pieces are optional: a missing tray, hold area or hint only leaves out what belongs to
// it, so callers must expect null members.
RotationParts BuildRotationParts(Transform* root, ShapeRotationControl* rotation, HelpSaveBlock* helpSave,
                                 ShapeParent* holdParent, Vector2 buttonAt) {
    RotationParts parts;
    Transform* area = root ? root->Find("PlayArea") : nullptr;
    if (!area || !rotation) {
        Debug::LogError("Rotation layout: no play area or rotation controller");
        return parts;
    }
    Transform* tray = area->Find("Tray");
    Transform* holdArea = area->Find("HoldArea");
    // Must come before the next two lines, which read the button and the counter frame it stores
    // in the control.
    BuildButton(area, rotation, buttonAt);
    parts.button = rotation->btnRotaion ? rotation->btnRotaion->gameObject() : nullptr;
    parts.counter = rotation->imgFrameNumber ? rotation->imgFrameNumber->transform() : nullptr;
    // The hold slot's badge is made in there too, so without a tray it is left out along with the
    // others.
    if (tray) BuildBadges(tray, holdArea, rotation, holdParent);
    if (holdArea) {
        if (Transform* frame = holdArea->Find("HoldFrame"))
            rotation->imgSaveBox = frame->gameObject()->GetComponent<Image>();
        // Plain face first, lit face second; the theme callback below must keep this order.
        // Loading the pair here gives the control usable sprites before any callback has run.
        rotation->arrSprSaveBox = {tl::Sprite::Load("art/blocks/hold-slot.svg"),
                                   tl::Sprite::Load("art/blocks/hold-slot-lit.svg")};
        // Both faces in the theme's art, whichever theme is in use or comes.
        tl::Ref<ShapeRotationControl> ref = rotation;
        // The callback belongs to the hold area's object, not to the control, so it holds a Ref
        // and checks it before writing.
        holdArea->gameObject()->AddComponent<UIThemeCallback>()->onTheme = [ref] {
            if (ref)
                ref->arrSprSaveBox = {UIThemeManager::SpriteFor("art/blocks/hold-slot.svg"),
                                      UIThemeManager::SpriteFor("art/blocks/hold-slot-lit.svg")};
        };
    }
    BuildOffer(root, rotation);
    if (helpSave) {
        parts.hand = BuildHand(root, helpSave);
        // Copied only when set, so a link the hint already has is not replaced by null.
        if (holdParent && holdParent->saveBlockParent)
            helpSave->saveBlockParent = holdParent->saveBlockParent;
    }
    return parts;
}
