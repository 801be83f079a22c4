// A countdown whose start and end are kept in the preference store as local date-times,
// so it runs on while the game is closed. Checked every frame through Sheduler::OnUpdate.
// When it ends, the callback runs and then both keys go, unless the callback started a
// new countdown under the same key (on this timer or on another); it may also free this timer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/Clock.h"

namespace Core::Timer {

class TimerOrvel {
  public:
    static constexpr std::string_view STARTTIME = "_start_time";
    static constexpr std::string_view FINISHTIME = "_finish_time";

    std::string key;
    std::function<void()> timeOvercallback;

    explicit TimerOrvel(std::string timeKey);
    ~TimerOrvel();  // unsubscribes; the stored keys stay for a later Init
    TimerOrvel(const TimerOrvel&) = delete;
    TimerOrvel& operator=(const TimerOrvel&) = delete;

    // Writes start = now and end = now + duration seconds, then checks every frame.
    void Start(float duration, std::function<void()> callback);
    // Resumes a stored countdown; does nothing when its keys are not both there.
    void Init(std::function<void()> callback);
    // Ends early without the callback; deletes both keys (each deletion saves the store).
    void Stop();
    bool IsHasKey() const;
    tl::DateTime GetFinishTime() const;
    tl::TimeSpan GetTimeLeft() const;
    bool IsTimeOver() const;
    bool IsRunning() const { return subscription_ != 0; }

  private:
    void Subscribe();
    void Unsubscribe();
    void Check();
    // The stored finish time's ticks, nullopt when the key is absent.
    static std::optional<int64_t> StoredFinish(const std::string& timeKey);
    static void DeleteKeys(const std::string& timeKey);
    // Handlers hold this, not the timer: a timer destroyed while the list is being
    // raised is then simply skipped.
    std::shared_ptr<TimerOrvel*> self_;
    int subscription_ = 0;
};

}  // namespace Core::Timer
