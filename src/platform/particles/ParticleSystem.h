// A burst emitter: particles start at the emitter with a start colour, speed, size and
// lifetime, fall under gravity, and draw as rotated translucent quads of a swappable
// material sprite, each followed by a short trail in the trail colour.
//
// Particles live in world space (moving the emitter leaves them behind). With
// scaleWithHierarchy the sizes, speeds and gravity are in the emitter's own units
// (layout units under a Canvas) and follow its world scale.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/Renderable.h"
#include "platform/render/Sprite.h"

namespace tl {

struct Particle {
    Vector2 position;    // world units
    Vector2 velocity;    // world units per second
    float rotation = 0;  // degrees, counter-clockwise
    float angularVelocity = 0;
    float size = 1;  // world units
    float lifetime = 1;
    float age = 0;
    Color color = Color::white();
};

struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant reads as one value
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
};

class ParticleSystem : public Renderable {
  public:
    // Emission
    int burstCount = 20;  // particles per Play()
    float rate = 0;       // particles per second while playing (0: bursts only)
    float duration = 1;   // seconds of continuous emission per Play()
    bool playOnAwake = false;
    int maxParticles = 1000;
    float radius = 0;           // start positions within this circle (emitter units)
    float spreadDegrees = 360;  // directions around `direction`
    float direction = 90;       // degrees, counter-clockwise from +x
    bool scaleWithHierarchy = true;

    // Particles
    MinMax startLifetime{0.8f, 1.2f};
    MinMax startSpeed{2, 4};
    MinMax startSize{0.15f, 0.3f};
    MinMax startRotation{0, 360};
    MinMax angularVelocity{-180, 180};
    Color startColor = Color::white();
    float gravity = 1;            // times 9.81 units per second squared, downwards
    bool fadeOut = true;          // alpha falls to 0 over the lifetime
    float endSizeMultiplier = 1;  // size at the end of life, relative to the start

    // Trails: a few fading quads behind each particle along its path.
    bool trails = true;
    Color trailColor = Color::white().WithAlpha(0.5f);
    float trailTime = 0.08f;  // seconds of travel the trail spans
    int trailSegments = 3;

    // The sprite each particle is drawn with; null draws solid squares.
    const std::shared_ptr<Sprite>& material() const { return material_; }
    void SetMaterial(std::shared_ptr<Sprite> sprite);

    // Emits burstCount particles and starts `duration` of continuous emission.
    void Play();
    // Stops emitting; live particles finish their lives.
    void Stop() { emitting_ = false; }
    void Clear();
    void Emit(int count);
    bool isPlaying() const { return emitting_ || !particles_.empty(); }
    bool isEmitting() const { return emitting_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    void SetParticles(std::vector<Particle> particles);
    void SetRandomSeed(uint64_t seed) { rng_ = seed ? seed : 1; }

    // Advances every particle by dt seconds (Update does this with Time::deltaTime).
    void Simulate(float dt);

    void Awake() override;
    void Update() override;
    void Draw(DrawContext& ctx) override;
    // The material at the largest size a particle of this system can be drawn at.
    void Warm(DrawContext& ctx) override;

  private:
    float Rand(MinMax r);
    float Unit();
    float HierarchyScale() const;

    std::vector<Particle> particles_;
    std::shared_ptr<Sprite> material_;
    bool emitting_ = false;
    float emitTime_ = 0;
    float emitDebt_ = 0;
    uint64_t rng_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace tl
