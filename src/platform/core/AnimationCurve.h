// Authored curves: keyframes with in and out tangents, evaluated as cubic Hermite segments.
#pragma once

#include <vector>

namespace tl {

struct Keyframe {
    float time = 0, value = 0, inTangent = 0, outTangent = 0;
};

class AnimationCurve {
  public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // Clamps outside the first and last keys; 0 with no keys.
    float Evaluate(float t) const;
    const std::vector<Keyframe>& keys() const { return keys_; }

  private:
    std::vector<Keyframe> keys_;
};

}  // namespace tl
