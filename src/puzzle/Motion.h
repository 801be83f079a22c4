// Small per-object animations for the puzzle pieces: one running animation per channel
// (position, scale, rotation, fade...), advanced every frame on game time. Starting a
// channel replaces what ran on it; Complete jumps to the end, Kill stops where it is.
#pragma once

#include <array>
#include <functional>

#include "platform/core/Object.h"

namespace tl {
class Graphic;
}

enum class Ease { Linear, OutQuad, InOutQuad, OutBack };

class Motion : public tl::Component {
  public:
    enum Channel { Position, Scale, Rotation, Alpha, Alpha2, Size, Custom, kChannels };

    // The object's Motion, added on first use.
    static Motion* Of(tl::GameObject* go);

    // apply(t) gets the eased progress 0..1 every frame, then done() once at the end.
    void Play(Channel ch, float duration, std::function<void(float)> apply, std::function<void()> done = {},
              float delay = 0, Ease ease = Ease::OutQuad);
    bool IsPlaying(Channel ch) const { return slots_[ch].active; }
    bool IsPlaying() const;
    void Complete(Channel ch);
    void Kill(Channel ch);
    void CompleteAll();
    void KillAll();

    void Update() override;

  private:
    struct Slot {
        bool active = false;
        float elapsed = 0, delay = 0, duration = 0;
        Ease ease = Ease::Linear;
        std::function<void(float)> apply;
        std::function<void()> done;
        unsigned generation = 0;
    };
    void Finish(Channel ch);
    std::array<Slot, kChannels> slots_;
};

float Eased(Ease ease, float t);

// The usual animations on top of Motion.
namespace Anim {
void LocalMoveTo(tl::Transform* t, tl::Vector3 target, float duration, std::function<void()> done = {},
                 float delay = 0);
void MoveTo(tl::Transform* t, tl::Vector3 worldTarget, float duration, std::function<void()> done = {});
void ScaleTo(tl::Transform* t, tl::Vector3 target, float duration, std::function<void()> done = {},
             float delay = 0, Ease ease = Ease::OutQuad);
void RotateTo(tl::Transform* t, float degrees, float duration, std::function<void()> done = {});
// Fades a graphic's alpha; `second` uses another channel so two graphics of one object fade together.
void FadeTo(tl::Graphic* g, float alpha, float duration, float delay = 0, std::function<void()> done = {},
            bool second = false);
void SizeTo(tl::Transform* t, tl::Vector2 target, float duration, float delay = 0);
}  // namespace Anim
