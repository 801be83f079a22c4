// A floating score: the points of a drop rise from where the finger let go, grow in
// and fade away, then the pop-up removes itself. The score manager keeps two inactive
// templates (plain drops, clears) and shows each score on a fresh copy of one. The number
// stays inside the board for its whole rise and clear of the praise banners' band.
#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class NumberFont;

class ScoreControl : public tl::Component {
  public:
    // Configuration (the template sets them).
    tl::Ref<NumberFont> txtAnimatedText;  // its children are the digit images
    tl::Vector3 scaleTaget{1, 1, 1};      // the number's final scale
    std::string templatePath;             // what Copy builds
    tl::Ref<tl::Transform> bounds;        // the number stays inside this rectangle (the board)
    tl::Ref<tl::Transform> avoid;         // and out of this one (the banners' band)...
    bool avoidAlways = false;             // ...always, or only while one of its children shows

    // World units above the finger the pop-up appears, and how far it then rises.
    static constexpr float kRaise = 0.5f;
    static constexpr float kRise = 1.5f;
    // Seconds from SetScore until the pop-up is gone.
    static constexpr float kLifetime = 1.2f;

    // Where a number of half-size `half` starting at `at` and rising `rise` starts and how far
    // it rises so that it stays inside `inside` and out of `away` (empty: nothing to avoid),
    // as near its wish as it can. World units, y up.
    struct Path {
        tl::Vector2 start;
        float rise = 0;
    };
    static Path KeepInside(tl::Vector2 at, float rise, tl::Vector2 half, tl::Rect inside, tl::Rect away);

    // A fresh copy of this template beside it (same parent, same bounds), or null (logged).
    ScoreControl* Copy() const;
    // Shows score at the pointer and animates; the object destroys itself at the end.
    void SetScore(int score);
};
