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
    QuillPlayerPrefs::DeleteKey(key + std::string(STARTTIME));
    QuillPlayerPrefs::DeleteKey(key + std::string(FINISHTIME));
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
    // Unsubscribe first, so a handler that starts the timer again is not undone by Stop.
    auto callback = timeOvercallback;
    Unsubscribe();
    if (callback) callback();
    if (!IsRunning()) {
        QuillPlayerPrefs::DeleteKey(key + std::string(STARTTIME));
        QuillPlayerPrefs::DeleteKey(key + std::string(FINISHTIME));
    }
}

}  // namespace Core::Timer
