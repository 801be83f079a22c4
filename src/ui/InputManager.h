// InputManager: the input gate of the screen buttons (never of the board's handlers). While
// the gate is shut the scene's event system is off, so no button takes a press; a button
// handler that asks canInput(delay, true) acts once and shuts the gate for `delay` seconds,
// so a quick second press is refused. The back key (Escape) is passed on as
// OnBackButtonPressedEvent; the game screen gives it no listener.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

class InputManager : public tl::Component {
  public:
    // Process-wide: the gate is open. Starts open.
    static inline bool isTouchAvailable = true;
    // Raised for every back-key press while a manager is enabled.
    static inline tl::Event<> OnBackButtonPressedEvent;

    static InputManager* Instance();

    // Whether a button may act now; an open gate with disableOnAvailable also shuts it for
    // `delay` seconds of real time (callers pass 0.25 s).
    bool canInput(float delay = 0.25f, bool disableOnAvailable = true);
    // Shuts the gate and switches the event system off, until EnableTouch.
    void DisableTouch();
    void EnableTouch();
    // Shuts the gate and opens it again after `delay` seconds; a later call restarts the wait.
    void DisableTouchForDelay(float delay);

    void OnEnable() override;
    void OnDisable() override;

  private:
    tl::Routine EnbaleTouchAfterDelay(float delay);
    static void SetEventSystemEnabled(bool on);
    int backListener_ = 0;
    bool reopenPending_ = false;
};
