#include "foundations/TimerOrvel.h"

#include "foundations/QuillPlayerPrefs.h"
#include "foundations/Sheduler.h"

namespace Core::Timer {

using Quill::Tools::QuillPlayerPrefs;

TimerOrvel::TimerOrvel(std::string timeKey)
    : key(std::move(timeKey)), self_(std::make_shared<TimerOrvel*>(this)) {}

TimerOrvel::~TimerOrvel() {
    Unsubscribe();
    *self_ = nullptr;
}

void TimerOrvel::Start(float duration, std::function<void()> callback) {
    tl::DateTime now = tl::Clock::Now();
    QuillPlayerPrefs::SetDateTime(key + std::string(STARTTIME), now);
    QuillPlayerPrefs::SetDateTime(key + std::string(FINISHTIME), now.AddSeconds(duration));
    timeOvercallback = std::move(callback);
    Subscribe();
}

void TimerOrvel::Init(std::function<void()> callback) {
    if (!IsHasKey()) return;
    timeOvercallback = std::move(callback);
    Subscribe();
}

void TimerOrvel::Stop() {
    Unsubscribe();
    DeleteKeys(key);
}

bool TimerOrvel::IsHasKey() const {
    return QuillPlayerPrefs::HasKey(key + std::string(STARTTIME)) &&
           QuillPlayerPrefs::HasKey(key + std::string(FINISHTIME));
}

tl::DateTime TimerOrvel::GetFinishTime() const {
    return QuillPlayerPrefs::GetDateTime(key + std::string(FINISHTIME), tl::Clock::Now());
}

tl::TimeSpan TimerOrvel::GetTimeLeft() const {
    return GetFinishTime() - tl::Clock::Now();
}

bool TimerOrvel::IsTimeOver() const {
    return GetTimeLeft().TotalSeconds() < 0;
}

void TimerOrvel::Subscribe() {
    // Subscribing twice would run the callback twice.
    if (subscription_) return;
    subscription_ = Sheduler::OnUpdate.Add([self = self_] {
        if (*self) (*self)->Check();
    });
}

void TimerOrvel::Unsubscribe() {
    if (!subscription_) return;
    Sheduler::OnUpdate.Remove(subscription_);
    subscription_ = 0;
}

void TimerOrvel::Check() {
    if (GetTimeLeft().TotalSeconds() >= 0) return;
    // The action may start this countdown again, on this timer or on a new one under the
    // same key, and may free this timer: so after it only locals and the store are read.
    std::shared_ptr<TimerOrvel*> self = self_;
    std::function<void()> callback = timeOvercallback;
    const std::string timeKey = key;
    const std::optional<int64_t> ended = StoredFinish(timeKey);
    // Unsubscribe first, so a handler that starts the timer again is not undone by Stop.
    Unsubscribe();
    if (callback) callback();
    const bool restartedHere = *self && (*self)->IsRunning();
    const bool restartedAnew = StoredFinish(timeKey) != ended;
    if (!restartedHere && !restartedAnew) DeleteKeys(timeKey);
}

std::optional<int64_t> TimerOrvel::StoredFinish(const std::string& timeKey) {
    std::string finish = timeKey + std::string(FINISHTIME);
    if (!QuillPlayerPrefs::HasKey(finish)) return std::nullopt;
    return QuillPlayerPrefs::GetDateTime(finish, {}).ticks;
}

void TimerOrvel::DeleteKeys(const std::string& timeKey) {
    QuillPlayerPrefs::DeleteKey(timeKey + std::string(STARTTIME));
    QuillPlayerPrefs::DeleteKey(timeKey + std::string(FINISHTIME));
}

}  // namespace Core::Timer
