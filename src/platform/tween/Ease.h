// Easing functions: map normalised time in [0, 1] to progress. Every built-in ease
// returns exactly 0 at t <= 0 and exactly 1 at t >= 1, so a finished tween lands on
// its end value; Back and Elastic overshoot in between.
#pragma once

namespace tl {

enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,  // the default of every tween (sequences default to Linear)
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

// overshoot: Back's overshoot and Elastic's amplitude (1.70158 as in the usual tween
// libraries); period: Elastic's period in normalised time.
constexpr float kDefaultOvershoot = 1.70158f;
constexpr float kDefaultElasticPeriod = 0.3f;

float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot,
                   float period = kDefaultElasticPeriod);

}  // namespace tl
