/*
 * Animates buttons in three ways: a pulse through a list of scales, a wobble about the resting
 * angle, and a slide that restarts from its first point. Each Update hands its frame time to Step,
 * which sits out any rest and then moves towards the current target. The pulse and the wobble
 * share ButtonAnimTiming, draw a speed for each target and finish a cycle on the value found at
 * Start. Step does nothing until Start has set rect.
 */
#include "ui/ButtonAnim.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Random.h"
#include "platform/core/Time.h"

using namespace tl;

namespace {
// As a plain distance this is 0.00001.
constexpr float kArrived = 1e-10f;      // squared distance under which a scale has arrived
// Compared with the cosine of half the difference, so angles within about 0.16 degrees count as
// equal.
constexpr double kSameTurn = 0.999999;  // quaternion dot product of two equal rotations
}  // namespace

// ---- shared timing ----

void ButtonAnimTiming::RadnomDelay() {
    if (isDelay)
        delay = isRandomDelay ? Random::Range(minDelay, maxDelay) : minDelay;
    else
        delay = 0;
    // Restarts the rest: Step waits while timeDelay is below delay, so a delay of 0 means no wait.
    timeDelay = 0;
}

void ButtonAnimTiming::DrawVelocity() {
    velocity = isRandomVelocity ? Random::Range(minVelocity, maxVelocity) : minVelocity;
}

float ButtonAnimTiming::FrameTime() const {
    return unScaleTime ? Time::unscaledDeltaTime : Time::deltaTime;
}

namespace {
// The minimum is settled first because the maximum is raised to it: with a floor of 0.01, a random
// range of 0 to -1 becomes 0.01 to 0.01. Without randomness the maximum simply follows the
// minimum.
void ValidateTiming(ButtonAnimTiming& t, float minVelocityFloor) {
    t.minVelocity = std::max(t.minVelocity, minVelocityFloor);
    t.maxVelocity = t.isRandomVelocity ? std::max(t.minVelocity, t.maxVelocity) : t.minVelocity;
    t.minDelay = std::max(t.minDelay, 0.0f);
    t.maxDelay = t.isRandomDelay ? std::max(t.minDelay, t.maxDelay) : t.minDelay;
}
}  // namespace

// ---- heartbeat ----

void ButtonHeartBeat::OnValidate() {
    // The floor keeps the pulse moving; at speed 0 it would never reach a target.
    ValidateTiming(timing, 0.01f);
    if (!timing.isDelay) timing.minDelay = timing.maxDelay = 0;
}

void ButtonHeartBeat::Start() {
    rect = transform();
    defaultScale = rect->localScale();
    timing.RadnomDelay();
}

void ButtonHeartBeat::Update() {
    Step(timing.FrameTime());
}

void ButtonHeartBeat::Step(float dt) {
    if (partScale.empty() || !rect) return;
    // The frame that completes the rest only adds its time; movement begins on the next one.
    if (timing.timeDelay < timing.delay) {
        timing.timeDelay += dt;
        return;
    }
    Vector3 scale = rect->localScale();
    // With scales 1.1 and 0.9, index 0 aims at 1.1, 1 at 0.9 and 2 at defaultScale. Index 3 aims
    // at defaultScale again, and as that is already reached, the next step goes back to index 0
    // and draws a new rest, spent at the default scale.
    if (partIndex < 0 || (scale - tagetScale).SqrMagnitude() < kArrived) {
        timing.DrawVelocity();
        int count = static_cast<int>(partScale.size());
        if (partIndex < 0 || partIndex > count) {
            partIndex = 0;
            tagetScale = {partScale[0], partScale[0], 1};
            timing.RadnomDelay();
            return;
        }
        ++partIndex;
        tagetScale =
            partIndex < count ? Vector3{partScale[partIndex], partScale[partIndex], 1} : defaultScale;
    }
    Vector3 next = Vector3::MoveTowards(scale, tagetScale, timing.velocity * dt);
    if (!(next == scale)) rect->SetLocalScale(next);
}

// ---- vibration ----

void ButtonVibrate::OnValidate() {
    ValidateTiming(timing, 0.0f);
}

void ButtonVibrate::Start() {
    rect = transform();
    defaultAngle = rect->localRotation();
    // For a resting angle of 0 and an angle of 10 this gives 10, -10, 10, -10. It is computed
    // once, so changing angle after Start has no effect on the swings.
    partAngle = {defaultAngle + angle, defaultAngle - angle, defaultAngle + angle, defaultAngle - angle};
    timing.RadnomDelay();
}

void ButtonVibrate::Update() {
    Step(timing.FrameTime());
}

bool ButtonVibrate::Reached(float current, float target) {
    // Two turns about z: their quaternions' dot product is the cosine of half the difference.
    double half = (static_cast<double>(current) - target) * kDeg2Rad / 2;
    // The absolute value makes full turns equal: 350 and -10 differ by 360, whose half has a
    // cosine of -1.
    return std::abs(std::cos(half)) > kSameTurn;
}

float ButtonVibrate::RotateTowards(float current, float target, float maxDegrees) {
    float delta = std::remainder(target - current, 360.0f);  // the shorter way, -180..180
    if (std::abs(delta) <= maxDegrees) return target;
    // From 350 towards 10 with a limit of 5, delta is 20 and the result 355. The sum is not
    // wrapped, so it runs on through 360 and 365 before landing on 10 itself. A negative limit
    // stands still instead of turning away.
    return current + std::copysign(std::max(maxDegrees, 0.0f), delta);
}

void ButtonVibrate::Step(float dt) {
    if (!rect) return;
    if (timing.timeDelay < timing.delay) {
        timing.timeDelay += dt;
        return;
    }
    float rotation = rect->localRotation();
    if (partIndex < 0 || Reached(rotation, tagetAngle)) {
        timing.DrawVelocity();
        int count = static_cast<int>(partAngle.size());
        if (partIndex < 0 || partIndex > count) {
            partIndex = 0;
            tagetAngle = partAngle[0];
            timing.RadnomDelay();
            return;
        }
        // Runs past the last swing in the same way as the pulse, with defaultAngle as the closing
        // target.
        ++partIndex;
        tagetAngle = partIndex < count ? partAngle[partIndex] : defaultAngle;
    }
    float next = RotateTowards(rotation, tagetAngle, timing.velocity * dt);
    if (next != rotation) rect->SetLocalRotation(next);
}

// ---- repeat ----

void ButtonRepeat::OnValidate() {
    velocity = std::max(velocity, 0.0f);
    restTime = std::max(restTime, 0.0f);
}

void ButtonRepeat::Start() {
    rect = transform();
    rect->SetAnchoredPosition(StartPoint);
    // Counts as already rested, so the first slide starts without a pause.
    rested_ = restTime;
}

void ButtonRepeat::Update() {
    Step(unScaleTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

void ButtonRepeat::Step(float dt) {
    if (!rect || (StartPoint - EndPoint).SqrMagnitude() < kArrived || velocity <= 0) return;
    if (rested_ < restTime) {
        rested_ += dt;
        return;
    }
    Vector2 pos = rect->anchoredPosition();
    Vector2 to = EndPoint - pos;
    float step = velocity * dt;
    float left = to.Magnitude();
    // With a step of 4, 10 units left moves 0.4 of the way, while 3 left lands exactly on
    // EndPoint. The division is never reached with left at 0.
    Vector2 next = left <= step || left == 0 ? EndPoint : pos + to * (step / left);
    // The arriving step writes StartPoint instead, so the rest is spent there and EndPoint itself
    // is never set.
    if (next == EndPoint) {
        next = StartPoint;
        rested_ = 0;
    }
    rect->SetAnchoredPosition(next);
}

// ---- authored set-ups ----

ButtonHeartBeat* AddHeartBeat(GameObject* go, std::vector<float> scales, float velocity, float rest) {
    auto* beat = go->AddComponent<ButtonHeartBeat>();
    beat->partScale = std::move(scales);
    beat->timing.isDelay = rest > 0;
    beat->timing.minDelay = beat->timing.maxDelay = rest;
    beat->timing.minVelocity = beat->timing.maxVelocity = velocity;
    beat->timing.unScaleTime = true;
    // Comes after the fields are filled in, since it clamps what they hold.
    beat->OnValidate();
    return beat;
}

ButtonVibrate* AddVibrate(GameObject* go, float angle, float velocity, float minRest, float maxRest) {
    auto* wobble = go->AddComponent<ButtonVibrate>();
    wobble->angle = angle;
    wobble->timing.isDelay = true;
    // If maxRest is not above minRest the rest is fixed at minRest: 2 and 1 always wait 2 s.
    wobble->timing.isRandomDelay = maxRest > minRest;
    wobble->timing.minDelay = minRest;
    wobble->timing.maxDelay = maxRest;
    wobble->timing.minVelocity = wobble->timing.maxVelocity = velocity;
    wobble->timing.unScaleTime = true;
    wobble->OnValidate();
    return wobble;
}

ButtonRepeat* AddRepeat(GameObject* go, Vector2 from, Vector2 to, float velocity, float rest) {
    auto* repeat = go->AddComponent<ButtonRepeat>();
    repeat->StartPoint = from;
    repeat->EndPoint = to;
    repeat->velocity = velocity;
    repeat->restTime = rest;
    repeat->unScaleTime = true;
    // A negative velocity becomes 0 here, and Step then leaves the button where it is.
    repeat->OnValidate();
    return repeat;
}
