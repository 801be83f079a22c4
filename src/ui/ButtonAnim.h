// Button animations: small components that give a button or a hint a life of its own, with no
// code calling them. ButtonHeartBeat beats an element's scale through a list of scales and
// back, ButtonVibrate wobbles its rotation left and right, ButtonRepeat slides it from a start
// point to an end point over and over. Each moves at constant speed toward one target at a
// time; the first two rest (a fixed or random pause) between cycles, so an idle screen is
// redrawn only while a beat or a wobble runs. With unScaleTime they run on real time and keep
// moving while the game's time scale is 0.
#pragma once

#include <array>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"

// The pause and speed settings the heartbeat and the vibration share.
struct ButtonAnimTiming {
    bool isDelay = false;
    bool isRandomDelay = false;
    float minDelay = 0, maxDelay = 0;
    bool isRandomVelocity = false;
    float minVelocity = 0, maxVelocity = 1;
    bool unScaleTime = false;

    // State of the current cycle.
    float delay = 0;
    float velocity = 0;
    float timeDelay = 0;

    // A new pause: the fixed or random delay when isDelay, else none; the wait starts over.
    void RadnomDelay();
    // The speed toward the next target: fixed, or random in its range.
    void DrawVelocity();
    // The frame time this animation runs on.
    float FrameTime() const;
};

class ButtonHeartBeat : public tl::Component {
  public:
    // Configuration: the uniform scales of one beat, in order (empty: the component does nothing).
    std::vector<float> partScale;
    ButtonAnimTiming timing;

    tl::RectTransform* rect = nullptr;
    tl::Vector3 defaultScale{1, 1, 1};
    tl::Vector3 tagetScale{0, 0, 0};
    int partIndex = -1;

    // Brings the settings into their bounds (minVelocity at least 0.01, maxima not below minima,
    // no delays without isDelay).
    void OnValidate();
    void Start() override;
    void Update() override;
    // One step of dt seconds (Update's body).
    void Step(float dt);
};

class ButtonVibrate : public tl::Component {
  public:
    // Configuration: the swing either side of the start rotation, in degrees.
    float angle = 10;
    ButtonAnimTiming timing = [] {
        ButtonAnimTiming t;
        t.isDelay = true;
        t.maxDelay = 1;
        t.maxVelocity = 1;
        return t;
    }();

    tl::RectTransform* rect = nullptr;
    float defaultAngle = 0;
    float tagetAngle = 0;
    std::array<float, 4> partAngle{};
    int partIndex = -1;

    void OnValidate();
    void Start() override;
    void Update() override;
    void Step(float dt);

    // Whether rotation `current` has reached `target` (both about z, degrees). A rotation and
    // its turn by 360 degrees are the same, though their quaternions are opposite, so the test
    // is on the dot product's magnitude.
    static bool Reached(float current, float target);
    // The rotation `maxDegrees` nearer target along the shorter way, target itself when in reach.
    static float RotateTowards(float current, float target, float maxDegrees);
};

class ButtonRepeat : public tl::Component {
  public:
    // Configuration: positions relative to the anchors, the speed in layout units per second.
    tl::Vector2 StartPoint{0, 0};
    tl::Vector2 EndPoint{0, 0};
    float velocity = 1;
    bool unScaleTime = false;
    // A rest at the start point after each run, in seconds (0: straight on, as ever).
    float restTime = 0;

    tl::RectTransform* rect = nullptr;

    void OnValidate();
    void Start() override;
    void Update() override;
    void Step(float dt);

  private:
    float rested_ = 0;
};

// The scenes' authored set-ups, on real time (they keep moving over a frozen game).
// A beat through `scales` at `velocity` scale units a second, resting `rest` seconds between.
ButtonHeartBeat* AddHeartBeat(tl::GameObject* go, std::vector<float> scales, float velocity, float rest);
// A wobble of `angle` degrees at `velocity` degrees a second, resting from minRest to maxRest.
ButtonVibrate* AddVibrate(tl::GameObject* go, float angle, float velocity, float minRest, float maxRest);
// A slide from `from` to `to` at `velocity` units a second, resting `rest` seconds at the start.
ButtonRepeat* AddRepeat(tl::GameObject* go, tl::Vector2 from, tl::Vector2 to, float velocity, float rest);
