// ButtonSwitch: an image button with an on face and an off face (the pause popup's
// music and sound switches). A press flips the state, shows the matching face and
// raises OnClick; setting IsActive from outside only changes the face.
#pragma once

#include <memory>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Image;
class Sprite;
}  // namespace tl

class ButtonSwitch : public tl::Component {
  public:
    // Configuration.
    tl::Ref<tl::Image> imgAvatar;
    std::shared_ptr<tl::Sprite> avatarActive;
    std::shared_ptr<tl::Sprite> avatarDeactive;

    bool isActive = true;
    tl::Event<> OnClick;

    bool IsActive() const { return isActive; }
    void SetIsActive(bool value);

    // Face = avatarActive when active, else avatarDeactive.
    void UpdateActive();
    // The on face is what shows now.
    bool ShowsActiveFace() const;
    // The button's press.
    void OnClick_ChangeState();
    // Faces may carry text; a language change redraws them.
    void OnLanguageChangedEvent(const std::string& langCode);

    void OnEnable() override;
};
