// Resolution fitting of a screen-space UI root: FixResolutionCanvas picks its scaler's
// width/height blend from an authored table of screen ratios (width / height), the row nearest
// the screen's, and picks again whenever the screen's pixel size changes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class CanvasScaler;
}

// One row of the table: a screen ratio (width / height) and the blend to use near it.
struct ResolutionFactor {
    std::string name;
    float screenRatio = 0;
    float match = 0;

    float ScreenRatio() const { return screenRatio; }
    float Match() const { return match; }
};

class FixResolutionCanvas : public tl::Component {
  public:
    // Configuration: rows in ascending order of screenRatio.
    std::vector<ResolutionFactor> factors;

    bool isInit = false;
    int indexFactor = -1;  // the row in use; -1 for none
    tl::Ref<tl::CanvasScaler> thisCanvasScaler;
    ResolutionFactor defaultFactor;  // with no rows: the scaler's blend as it was
    tl::Vector2 currentScreenSize;   // pixels, at the last choice

    // The most recently created instance.
    static FixResolutionCanvas* instance() { return instance_.get(); }

    // The row for a screen of ratio r: the first equal row; else the nearer of the two rows
    // around r, the greater one on a tie; the first row below every ratio, the last above.
    // -1 when there are no rows.
    static int ChooseFactor(const std::vector<ResolutionFactor>& rows, float r);

    // The row in use, or defaultFactor without one (initialising first if needed).
    const ResolutionFactor& CurrentFactor();
    // Chooses the row for the camera's pixel size now and gives its blend to the scaler.
    void SetWindowAspectRatio();
    void Init();

    void Awake() override;
    void Update() override;

  private:
    tl::CanvasScaler* Scaler();
    static inline tl::Ref<FixResolutionCanvas> instance_;
};

// A one-off rule for very tall screens: when the root starts and the screen is taller than
// `tallAspect` (height / width), its scaler matches the reference width.
class CanvasScaleSetter : public tl::Component {
  public:
    static constexpr float kDefaultAspect = 1.775f;  // until the game has measured the screen
    float tallAspect = 1.86f;
    // Height / width of the screen as the game measured it; unset: measured here and now.
    std::function<float()> screenAspect;

    void Start() override;
};
