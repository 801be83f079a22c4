/*
 * Sets a canvas scaler's width/height blend from the shape of the screen. Init runs once, from
 * Awake or from an earlier CurrentFactor call, and either chooses a table row or records the
 * scaler's own blend as the default. Update then compares pixel sizes and chooses again on a
 * change.
 */
#include "ui/FixResolutionCanvas.h"

#include "platform/core/Camera.h"
#include "platform/ui/Canvas.h"

using namespace tl;

int FixResolutionCanvas::ChooseFactor(const std::vector<ResolutionFactor>& rows, float r) {
    for (size_t i = 0; i < rows.size(); ++i) {
        float here = rows[i].ScreenRatio();
        if (here == r) return static_cast<int>(i);
        if (here > r) {
            if (i == 0) return 0;
            float previous = rows[i - 1].ScreenRatio();
            // With rows 0.5 and 0.75, r = 0.6 is 0.1 from the first and 0.15 from the second, so
            // the first wins.
            return r - previous < here - r ? static_cast<int>(i) - 1 : static_cast<int>(i);
        }
    }
    return static_cast<int>(rows.size()) - 1;
}

CanvasScaler* FixResolutionCanvas::Scaler() {
    if (!thisCanvasScaler) thisCanvasScaler = GetComponent<CanvasScaler>();
    return thisCanvasScaler.get();
}

void FixResolutionCanvas::Awake() {
    instance_ = this;
    if (!isInit) Init();
}

void FixResolutionCanvas::Init() {
    isInit = true;
    if (!factors.empty()) {
        SetWindowAspectRatio();
        return;
    }
    indexFactor = -1;
    CanvasScaler* scaler = Scaler();
    float ratio = Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 0;
    defaultFactor = {"Default Factor", ratio, scaler ? scaler->matchWidthOrHeight() : 0};
}

const ResolutionFactor& FixResolutionCanvas::CurrentFactor() {
    if (!isInit) Init();
    if (indexFactor < 0 || indexFactor >= static_cast<int>(factors.size())) return defaultFactor;
    return factors[static_cast<size_t>(indexFactor)];
}

void FixResolutionCanvas::SetWindowAspectRatio() {
    // Stored before the early returns, so a screen of no height is not tried again each frame.
    currentScreenSize = {float(Screen::width), float(Screen::height)};
    if (Screen::height <= 0) return;
    float r = float(Screen::width) / float(Screen::height);
    indexFactor = ChooseFactor(factors, r);
    if (indexFactor < 0) return;
    if (CanvasScaler* scaler = Scaler()) scaler->SetMatchWidthOrHeight(factors[size_t(indexFactor)].Match());
}

void FixResolutionCanvas::Update() {
    if (factors.empty()) return;
    if (float(Screen::width) != currentScreenSize.x || float(Screen::height) != currentScreenSize.y)
        SetWindowAspectRatio();
}

void CanvasScaleSetter::Start() {
    float aspect = kDefaultAspect;
    if (screenAspect)
        aspect = screenAspect();
    else if (Screen::width > 0)
        aspect = float(Screen::height) / float(Screen::width);
    // The default of 1.775 stays below the 1.86 limit, so an unmeasured screen leaves the scaler
    // alone; 2400 / 1080 = 2.22 passes it.
    if (aspect <= tallAspect) return;
    if (auto* scaler = GetComponent<CanvasScaler>()) scaler->SetMatchWidthOrHeight(0);
}
