/*
 * Steps animation items toward their show or hide state, one step per frame. MenuAnim::Run records
 * the direction, hands it to the items and starts a routine that waits out the delay and then
 * updates the items that are not yet complete. The routine compares its own direction with
 * isShow_, so a later Run or SetState the other way ends it. SetState skips the routine and places
 * the items directly.
 */
#include "ui/MenuAnim.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

using namespace tl;

// ---- Active ----

bool MenuAnimItemActive::IsRunComplete() const {
    return gameObject()->activeSelf() == isShow;
}

void MenuAnimItemActive::SetState(bool show) {
    isShow = show;
    runDelay = 0;
    gameObject()->SetActive(show);
}

void MenuAnimItemActive::Run(bool show) {
    isShow = show;
    runDelay = show ? showDelayTime : hideDelayTime;
}

// The step that uses up the delay still returns, so the switch comes one step later: 0.05 with
// steps of 0.02 goes to 0.03, 0.01, -0.01, and the fourth step sets the object.
void MenuAnimItemActive::RunUpdate(float deltaTime) {
    if (runDelay > 0) {
        runDelay -= deltaTime;
        return;
    }
    gameObject()->SetActive(isShow);
}

// ---- Move / Scale / Size ----

bool MenuAnimItemVector::IsRunComplete() const {
    return (Current() - Target()).SqrMagnitude() < kMenuAnimArrived;
}

void MenuAnimItemVector::SetState(bool show) {
    isShow = show;
    runDelay = 0;
    runVelocity = 0;
    Apply(Target());
    gameObject()->SetActive(show);
}

void MenuAnimItemVector::Run(bool show) {
    isShow = show;
    runDelay = show ? showDelayTime : hideDelayTime;
    float duration = show ? showTime : hideTime;
    // A duration of zero or less counts as one second, which keeps the division below defined. A
    // distance of 300 in 0.5 seconds gives a speed of 600.
    if (duration <= 0) duration = 1;
    runVelocity = (showValue - hideValue).Magnitude() / duration;
    // A part being shown is switched on now, before its delay, and waits at its current value.
    if (show) gameObject()->SetActive(true);
}

void MenuAnimItemVector::RunUpdate(float deltaTime) {
    if (runDelay > 0) {
        runDelay -= deltaTime;
        return;
    }
    Vector2 current = Current();
    Vector2 target = Target();
    Vector2 d = target - current;
    float remaining = d.Magnitude();
    float step = runVelocity * deltaTime;
    // Landing exactly on the target when the rest is no longer than the step prevents overshoot,
    // and the zero test prevents dividing by zero. At speed 600 and 0.02 seconds the step is 12,
    // so 5 remaining units end on the target.
    Vector2 next = (remaining == 0 || remaining <= step) ? target : current + d / remaining * step;
    Apply(next);
    // Switching off must happen in the arriving step: IsRunComplete uses the same threshold, so
    // RunAnim does not update the item again.
    if (!isShow && (next - target).SqrMagnitude() < kMenuAnimArrived) gameObject()->SetActive(false);
}

Vector2 MenuAnimItemMove::Current() const {
    return transform()->anchoredPosition();
}
void MenuAnimItemMove::Apply(Vector2 value) {
    transform()->SetAnchoredPosition(value);
}

Vector2 MenuAnimItemScale::Current() const {
    Vector3 s = transform()->localScale();
    return {s.x, s.y};
}
void MenuAnimItemScale::Apply(Vector2 value) {
    transform()->SetLocalScale({value.x, value.y, 1});
}

Vector2 MenuAnimItemSize::Current() const {
    return transform()->sizeDelta();
}
void MenuAnimItemSize::Apply(Vector2 value) {
    transform()->SetSizeDelta(value);
}

// ---- MenuAnim ----

float MenuAnim::FrameTime() const {
    return unScaleTime ? Time::unscaledDeltaTime : Time::deltaTime;
}

void MenuAnim::Run(bool isShow, float delay) {
    isShow_ = isShow;
    if (!gameObject()->activeInHierarchy()) {
        // A routine cannot run on an inactive root; land on the state instead.
        Debug::LogWarning("MenuAnim on inactive '{0}': state set without animation", gameObject()->name);
        SetState(isShow);
        return;
    }
    StartRoutine(RunAnim(isShow, delay));
}

void MenuAnim::SetState(bool isShow) {
    isShow_ = isShow;
    for (auto& item : items)
        if (item) item->SetState(isShow);
}

Routine MenuAnim::RunAnim(bool isShow, float delay) {
    for (auto& item : items) {
        if (!item) {
            Debug::LogError("MenuAnim '{0}': missing animation item", gameObject()->name);
            continue;
        }
        item->Run(isShow);
    }
    // On scaled time with a time scale of 0, FrameTime is 0 and this wait does not advance.
    while (delay > 0) {
        delay -= FrameTime();
        co_await EndOfFrame();
    }
    for (;;) {
        if (isShow_ != isShow) co_return;
        float dt = FrameTime();
        bool running = false;
        for (auto& item : items) {
            if (!item || item->IsRunComplete()) continue;
            item->RunUpdate(dt);
            running = true;
        }
        if (!running) co_return;
        co_await EndOfFrame();
    }
}
