#include "ui/InputManager.h"

#include "platform/core/Singleton.h"
#include "platform/ui/EventSystem.h"

using namespace tl;

InputManager* InputManager::Instance() {
    return Singleton<InputManager>::Instance();
}

bool InputManager::canInput(float delay, bool disableOnAvailable) {
    const bool available = isTouchAvailable;
    if (available && disableOnAvailable) DisableTouchForDelay(delay);
    return available;
}

void InputManager::SetEventSystemEnabled(bool on) {
    if (EventSystem* system = EventSystem::current()) system->SetEnabled(on);
}

void InputManager::DisableTouch() {
    isTouchAvailable = false;
    SetEventSystemEnabled(false);
}

void InputManager::EnableTouch() {
    isTouchAvailable = true;
    SetEventSystemEnabled(true);
}

void InputManager::DisableTouchForDelay(float delay) {
    DisableTouch();
    StopAllRoutines();
    reopenPending_ = true;
    StartRoutine(EnbaleTouchAfterDelay(delay));
}

Routine InputManager::EnbaleTouchAfterDelay(float delay) {
    // Real time: the gate must reopen while an advertisement holds game time at 0.
    co_await WaitRealtime(delay);
    reopenPending_ = false;
    EnableTouch();
}

void InputManager::OnEnable() {
    backListener_ = EventSystem::onBack.AddListener([] {
        if (!OnBackButtonPressedEvent.empty()) OnBackButtonPressedEvent.Invoke();
    });
}

void InputManager::OnDisable() {
    EventSystem::onBack.RemoveListener(backListener_);
    backListener_ = 0;
    // The routine that would reopen the gate ends here: reopen now, or the flag, which
    // outlives the scene, would refuse every press for good.
    if (reopenPending_) {
        reopenPending_ = false;
        EnableTouch();
    }
}
