// Small builders shared by every screen the game assembles in code: so a popup, a layout and
// the scene agree on how a picture, a caption and the house colours are made.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace UiBuild {

// The one typeface of the interface: rounded and bold. Characters it lacks (Arabic, CJK...)
// come from the family of their script.
inline constexpr const char* kInterfaceFont = "Quicksand";

// The dimming layer behind popups, and the two text colours of the look.
constexpr tl::Color kDim{0.03f, 0.02f, 0.10f, 0.72f};
constexpr tl::Color kGold = tl::Color::FromRGBA8(255, 214, 102);
constexpr tl::Color kSoftWhite = tl::Color::FromRGBA8(222, 226, 255);

// Binds a button's click to a handler of target, which may be gone by the time it is pressed.
template <typename T>
void OnClick(tl::Button* button, T* target, void (T::*handler)()) {
    tl::Ref<T> ref = target;
    button->onClick.AddListener([ref, handler] {
        if (ref) (ref.get()->*handler)();
    });
}

// An object filling its parent's rectangle.
tl::GameObject* Stretched(const char* name, tl::Transform* parent);
// An image at pos (layout units) that takes no pointer hits; no sprite when art is empty.
tl::Image* Picture(const char* name, tl::Transform* parent, const std::string& art, tl::Vector2 pos,
                   tl::Vector2 size);
// A centred bold caption that takes no pointer hits.
tl::Text* Label(const char* name, tl::Transform* parent, tl::Vector2 pos, tl::Vector2 size,
                const std::string& text, float fontSize, tl::Color color);

// A popup root filling parent: a dimmer that takes every touch, and a rounded card that grows
// in, both driven by one MenuAnim on the root (on unscaled time: an interstitial may freeze game
// time meanwhile). The popup's content goes on `card`. The card shrinks to fit a screen too
// small for it, keeping `reach` free above it (art that rises over its top edge, a crown).
struct PopupParts {
    tl::GameObject* root;
    tl::Transform* card;
};
PopupParts MakePopup(const char* name, tl::Transform* parent, tl::Vector2 cardSize, float reach = 0);

// The card's look, in its own units: its art draws the card up to its rectangle's edges but for
// a shadow along the bottom; content keeps kCardRim from the edges. A title sits centred in a
// band across the top, kBandInset below the top edge unless told.
constexpr float kCardShadow = 16;
constexpr float kCardRim = 40;
constexpr float kBandInset = 30, kBandSide = 34, kBandHeight = 130;
// The title band's centre line, from the card's centre.
float BandCentre(tl::Transform* card, float inset = kBandInset);
// A title in its band; `endRoom` stays free at both ends of the band (for a close button).
tl::Text* PopupTitle(tl::Transform* card, const std::string& text, float fontSize, tl::Color color,
                     float inset = kBandInset, float endRoom = 0);
// The close button's picture in the right end of the title band; the caller makes it a button.
// A title beside it keeps kCloseRoom free at both ends of the band.
constexpr float kCloseSize = 96;
constexpr float kCloseRoom = kCloseSize + 44;
tl::Image* PopupClose(const char* name, tl::Transform* card, float inset = kBandInset);
// An object that clips its children to the card, from `top` (card units) down to the shadow;
// its children keep the card's coordinates.
tl::Transform* CardClip(const char* name, tl::Transform* card, float top);

}  // namespace UiBuild
