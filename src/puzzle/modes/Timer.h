// The time bar of the timed modes: counts down in steps of 0.1 s, shows what is left as the
// bar's fill and the whole seconds, takes seconds back for cleared lines and rescues, and
// fails the game once when it runs out. It stands still while paused, and while something
// covers the game (a full-screen advertisement, or what the scene's holdWhile names).
// What is left is stored as it runs, so a resumed game goes on with it.
#pragma once

#include <functional>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Image;
class Text;
}  // namespace tl
class GamePlay;

class Timer : public tl::Component {
  public:
    // Configuration.
    int MaxTimeCounter = 60;
    tl::Ref<tl::Image> imageProgress;  // fill amount = timeRemaining / MaxTimeCounter
    tl::Ref<tl::Text> txtSeconds;      // whole seconds left (rounded up)
    tl::Ref<GamePlay> gamePlay;        // told when the time is over
    // The scene's covers the time must not run under (the pause popup, the loading screen).
    std::function<bool()> holdWhile;

    float timeRemaining = 60;

    // Starts the bar for a game: what a stored game left, else the full time; then ticks.
    void StartTimer();
    void ElapseTimer();
    void SetTimeSlider(float timeRemaining);
    void AddSeconds(float secondsToAdd);
    void PauseTimer();
    void ResumeTimer();
    int GetRemainingTime() const;
    void SetTime(float seconds);
    bool IsTicking() const { return ticking_; }
    // Whether a tick now would stand still.
    bool IsHeld() const;

    // Forgets the stored time (a new game starts with a full bar).
    static void ClearStored();

  private:
    void Show();
    void Store(bool always);
    bool ticking_ = false;
    int storedTenths_ = -1;
};
