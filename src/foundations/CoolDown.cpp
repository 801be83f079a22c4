/*
 * Drives one persisted timer and sends its time left to txtTime as text on every frame.
 * StartCoolDown and Init both set the key before building the timer, since Key() reads that field
 * to name it.
 */
#include "foundations/CoolDown.h"

#include "platform/core/Log.h"

const char* ToString(COOL_DOWN_KEY key) {
    switch (key) {
        case COOL_DOWN_KEY::NONE:
            return "NONE";
        case COOL_DOWN_KEY::COIN_PACK_REWARD:
            return "COIN_PACK_REWARD";
        case COOL_DOWN_KEY::FREE_SPIN:
            return "FREE_SPIN";
    }
    // Reached only by a value outside the enum.
    return "NONE";
}

void CoolDown::StartCoolDown(COOL_DOWN_KEY _key, float _duration, Quill::Utilities::TimeType _timeType,
                             std::function<void()> _onCompleted) {
    key = _key;
    // The timer counts in seconds: 2 with TimeType::Minutes becomes 120.
    duration = static_cast<float>(
        Quill::Utilities::QuillUtils::Convert(_duration, _timeType, Quill::Utilities::TimeType::Seconds));
    Debug::Log("=====> cool down duration: {0}", duration);
    onCompleted = std::move(_onCompleted);
    timer = std::make_unique<Core::Timer::TimerOrvel>(Key());
    timer->Start(duration, onCompleted);
}

void CoolDown::Init(COOL_DOWN_KEY _key, std::function<void()> _onCompleted) {
    key = _key;
    onCompleted = std::move(_onCompleted);
    timer = std::make_unique<Core::Timer::TimerOrvel>(Key());
    timer->Init(onCompleted);
}

bool CoolDown::IsHasKey() {
    // A query may come before any start; the timer is then built from the current key,
    // "CoolDownNONE" by default, without a callback.
    if (!timer) timer = std::make_unique<Core::Timer::TimerOrvel>(Key());
    return timer->IsHasKey();
}

void CoolDown::Update() {
    if (timer && txtTime) txtTime(Quill::Utilities::QuillUtils::ToDDHHMMSS(timer->GetTimeLeft()));
}
