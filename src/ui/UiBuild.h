// Small builders shared by every screen the game assembles in code: so a popup, a layout and
// the scene agree on how a picture, a caption and the house colours are made.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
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
// time meanwhile). The popup's content goes on `card`.
struct PopupParts {
    tl::GameObject* root;
    tl::Transform* card;
};
PopupParts MakePopup(const char* name, tl::Transform* parent, tl::Vector2 cardSize);

}  // namespace UiBuild
