/*
 * Keeps an image in step with an on/off flag: a press, an outside set, a language change and
 * enabling all end in UpdateActive.
 */
#include "ui/ButtonSwitch.h"

#include "platform/ui/Image.h"

void ButtonSwitch::SetIsActive(bool value) {
    isActive = value;
    UpdateActive();
}

void ButtonSwitch::UpdateActive() {
    tl::Image* img = imgAvatar ? imgAvatar.get() : GetComponent<tl::Image>();
    if (!img) return;
    const auto& face = isActive ? avatarActive : avatarDeactive;
    if (img->sprite() != face) img->SetSprite(face);
}

void ButtonSwitch::OnClick_ChangeState() {
    isActive = !isActive;
    UpdateActive();
    // Raised last, so a listener already sees the new state and face.
    OnClick.Invoke();
}

void ButtonSwitch::OnLanguageChangedEvent(const std::string& /*langCode*/) {
    UpdateActive();
}

void ButtonSwitch::OnEnable() {
    UpdateActive();
}

bool ButtonSwitch::ShowsActiveFace() const {
    const tl::Image* img = imgAvatar.get();
    return img && img->sprite() && img->sprite() == avatarActive;
}
