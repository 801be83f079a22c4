#include "flow/PopupLoadScene.h"

#include <cfenv>
#include <cmath>
#include <cstdio>

#include "foundations/PrefKeys.h"
#include "foundations/VariableSystem.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace tl;

std::string PopupLoadScene::FormatPercent(float fill, int decimals) {
    double scale = std::pow(10.0, decimals);
    // nearbyint rounds half to even in the default rounding mode.
    double v = std::nearbyint(static_cast<double>(fill) * 100.0 * scale) / scale;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Shortest form, as a number prints: 50.00 -> 50, 12.50 -> 12.5.
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return Debug::FormatIndexed("{0} %", {s});
}

bool PopupLoadScene::IsShow() const {
    return panelMenu && panelMenu->activeSelf();
}

float PopupLoadScene::Proccess() const {
    return imgProccess ? imgProccess->fillAmount() : 0.0f;
}

void PopupLoadScene::SetLabel(const std::string& text) {
    if (text == label_) return;
    label_ = text;
    if (txtProccess) txtProccess->SetText(text);
}

void PopupLoadScene::SetProccess(float value) {
    value = Mathf::Clamp01(value);
    if (imgProccess) imgProccess->SetFillAmount(value);
    SetLabel(FormatPercent(value, 2));
}

void PopupLoadScene::Show(bool isAutoRun, std::function<void()> complete) {
    SetProccess(0);
    if (panelMenu) panelMenu->SetActive(true);
    isAutoRun_ = isAutoRun;
    if (fillRoutine_) StopRoutine(fillRoutine_);
    fillRoutine_ = 0;
    if (isAutoRun) fillRoutine_ = StartRoutine(AutoFill(std::move(complete)));
}

// A linear fill from where the bar stands to full over timeAutoRun seconds.
Routine PopupLoadScene::AutoFill(std::function<void()> complete) {
    float from = Proccess();
    float duration = timeAutoRun;
    float elapsed = 0;
    while (duration > 0 && elapsed < duration) {
        co_await NextFrame();
        elapsed += Time::deltaTime;
        if (imgProccess) imgProccess->SetFillAmount(Mathf::Lerp(from, 1.0f, elapsed / duration));
    }
    // Full reads "100 %": the whole-percent label of the last frame must not stay behind.
    SetProccess(1.0f);
    fillRoutine_ = 0;
    if (complete) complete();
    if (!LoadingDone.empty()) LoadingDone.Invoke();
}

void PopupLoadScene::Hide() {
    if (panelMenu) panelMenu->SetActive(false);
    if (showDailyGift && VariableSystem::isFirstShowDailyGift() &&
        !ZorbPlayerPrefs::GetBool(PrefKeys::KEY_IS_SHOW, false))
        showDailyGift();
}

void PopupLoadScene::LateUpdate() {
    // After routines and tweens, so the label matches this frame's bar. While loading, whole percentages; 0
    // and 1 keep what the last write put there.
    float fill = Proccess();
    if (fill > 0 && fill < 1) SetLabel(FormatPercent(fill, 0));
}
