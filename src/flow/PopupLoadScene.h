// PopupLoadScene: the loading screen. A filled bar with a percentage label; at the
// start of the scene it fills itself over timeAutoRun seconds, during a scene reload
// it follows the load progress written into Proccess.
#pragma once

#include <functional>
#include <string>

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace tl {
class Image;
class Text;
}  // namespace tl

class PopupLoadScene : public tl::Component {
  public:
    // Configuration.
    tl::Ref<tl::GameObject> panelMenu;  // switched on and off
    tl::Ref<tl::Image> imgProccess;     // its fill amount is the progress
    tl::Ref<tl::Text> txtProccess;      // "{0} %"
    float timeAutoRun = 2.0f;
    // Opens the daily gift; the scene sets it (the flow knows no rewards).
    std::function<void()> showDailyGift;

    // Raised when the self-filling bar completes (after the completion call).
    static inline tl::Event<> LoadingDone;

    bool isAutoRun() const { return isAutoRun_; }
    bool IsShow() const;

    float Proccess() const;
    // Clamped to 0..1; the label shows it with two decimals.
    void SetProccess(float value);

    void Show(bool isAutoRun, std::function<void()> complete);
    // Switches the panel off; once the daily gift has been introduced, it opens while no gift
    // has been collected through it since the last date change.
    void Hide();

    // The label for a fill amount: fill x 100 rounded half to even to `decimals`.
    static std::string FormatPercent(float fill, int decimals);

    void LateUpdate() override;

  private:
    tl::Routine AutoFill(std::function<void()> complete);
    void SetLabel(const std::string& text);
    std::string label_;  // last text written, so an unchanged label costs nothing
    bool isAutoRun_ = false;
    uint64_t fillRoutine_ = 0;
};
