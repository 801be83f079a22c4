// HackCode: the invisible button of the game screen that unlocks the debug panel. A quick
// series of taps unlocks it ("IsHackActive", remembered); from then on a tap opens the panel.
#pragma once

#include "foundations/PrefKeys.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Image;
}

namespace Tessaloom::UI::Hack {

class PopupHack;

class HackCode : public tl::Component {
  public:
    static constexpr PrefKeys::Key KEY_HACK_ACTIVE = PrefKeys::KEY_IS_HACK_ACTIVE;
    // Ten taps within four seconds: a deliberate drumming on an empty corner, not a tap a
    // player makes by chance. The least the component accepts: five taps, a quarter second each.
    static constexpr int kClickCount = 10;
    static constexpr float kClickTime = 4.0f;
    static constexpr int kMinClickCount = 5;
    static constexpr float kMinSecondsPerClick = 0.25f;

    // Configuration.
    tl::Ref<PopupHack> hackControl;
    tl::Ref<tl::Image> imgHackCode;
    int clickCount = kClickCount;
    float clickTime = kClickTime;

    // State.
    int clickNumber = 0;
    float time = 0;

    static bool IsHackActive();
    static void SetIsHackActive(bool value);

    void OnClick_HackCode();
    void OnClick_DeactiveHack();

    void Awake() override;
    void Update() override;
};

}  // namespace Tessaloom::UI::Hack
