// Shows the time left of one persisted countdown and starts or resumes it under
// "CoolDown" + the member name of its COOL_DOWN_KEY.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "foundations/QuillUtils.h"
#include "foundations/TimerOrvel.h"
#include "platform/core/Object.h"

enum class COOL_DOWN_KEY { NONE = 0, COIN_PACK_REWARD = 1, FREE_SPIN = 2 };
const char* ToString(COOL_DOWN_KEY key);

class CoolDown : public tl::Component {
  public:
    // Where the time left is shown; empty counts down silently. The scene binds it to
    // its text label (kept as a setter so this folder does not depend on the UI).
    std::function<void(const std::string&)> txtTime;
    COOL_DOWN_KEY key = COOL_DOWN_KEY::NONE;
    std::unique_ptr<Core::Timer::TimerOrvel> timer;
    float duration = 0;
    std::function<void()> onCompleted;
    std::string keyCoolDown = "CoolDown";

    std::string Key() const { return keyCoolDown + ToString(key); }

    void StartCoolDown(COOL_DOWN_KEY _key, float _duration, Quill::Utilities::TimeType _timeType,
                       std::function<void()> _onCompleted);
    void Init(COOL_DOWN_KEY _key, std::function<void()> _onCompleted);
    bool IsHasKey();

    void Update() override;
};
