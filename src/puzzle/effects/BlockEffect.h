// The burst of a cleared board cell: fragments in the look of the shape that filled
// the cell (the burst's own particle system, its material swapped per clear), with an
// expanding ring, sparkles and a flash of rays in the shape's clear colour.
//
// The burst object stays inactive between clears, so idle cells cost the renderer
// nothing; it switches itself off once every particle has died.
#pragma once

#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class ParticleSystem;
class Sprite;
}  // namespace tl

class BlockEffect : public tl::Component {
  public:
    // Configuration (the cell template sets them).
    tl::Ref<tl::ParticleSystem> particleRing;
    tl::Ref<tl::ParticleSystem> particleSparkles;
    tl::Ref<tl::ParticleSystem> particleRay;

    // The burst's own particle system, on this object (found on first use).
    tl::ParticleSystem* Particle();
    // What draws the fragments: the same system, whose material Play swaps.
    tl::ParticleSystem* Render();

    // Plays the burst in the look of a shape: effectMaterial for the fragments (null
    // keeps the last one), effectClose for the trails, the ring, sparkles and rays.
    void Play(std::shared_ptr<tl::Sprite> effectMaterial, tl::Color effectClose);
    bool IsPlaying();

    void LateUpdate() override;

  private:
    tl::Ref<tl::ParticleSystem> particle_;
};
