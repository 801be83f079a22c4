/*
 * Emits, moves and draws short-lived quads in world space. Play and Simulate both create particles
 * through Emit; Simulate then ages and moves them and drops the dead, and Draw derives size and
 * alpha from age. Play starts a clock and a debt of fractional particles that Simulate carries
 * until the duration runs out. Changes::Mark is called where the picture may have changed, so that
 * still frames can be skipped.
 */
#include "platform/particles/ParticleSystem.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/DrawContext.h"
#include "platform/render/Sprite.h"

namespace tl {

void ParticleSystem::SetMaterial(std::shared_ptr<Sprite> sprite) {
    if (sprite == material_) return;
    material_ = std::move(sprite);
    // With no live particles the picture does not depend on the material.
    if (!particles_.empty()) Changes::Mark();
}

void ParticleSystem::Awake() {
    // Gives systems with different ids different sequences from the same default seed. A seed set
    // before Awake is mixed as well, so set it afterwards for a sequence that depends on the seed
    // alone.
    rng_ ^= static_cast<uint64_t>(GetInstanceID()) * 0xBF58476D1CE4E5B9ull;
    if (playOnAwake) Play();
}

float ParticleSystem::Unit() {
    // xorshift64*: cheap, and its own, so effects never shift the game's random sequence.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    // The top 24 bits divided by 2^24 give 0 up to but not including 1, and a float holds each
    // such value exactly.
    return static_cast<float>((rng_ * 2685821657736338717ull) >> 40) / static_cast<float>(1 << 24);
}

float ParticleSystem::Rand(MinMax r) {
    return r.min + (r.max - r.min) * Unit();
}

float ParticleSystem::HierarchyScale() const {
    if (!scaleWithHierarchy) return 1;
    Vector3 s = transform()->lossyScale();
    // Only x is used, so the scale is taken as uniform; fabs keeps a mirrored emitter from giving
    // negative sizes.
    return std::fabs(s.x);
}

// Live particles stay, so a second Play adds a burst to them and restarts the emission clock.
void ParticleSystem::Play() {
    emitting_ = rate > 0 && duration > 0;
    emitTime_ = 0;
    emitDebt_ = 0;
    Emit(burstCount);
}

void ParticleSystem::Clear() {
    if (particles_.empty()) return;
    particles_.clear();
    Changes::Mark();
}

void ParticleSystem::Emit(int count) {
    if (count <= 0 || !gameObject()) return;
    float k = HierarchyScale();
    Vector2 origin = transform()->position().xy();
    float rot = transform()->rotation();
    // With a cap of 1000 and 990 alive, a burst of 20 is cut to 10. A full system gives 0 or less,
    // which skips both the loop and the mark.
    count = std::min(count, maxParticles - particleCount());
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Half the spread lies on each side: direction 90 with spread 60 covers 60 to 120 degrees,
        // before the emitter's rotation.
        float a = (direction + rot + (Unit() - 0.5f) * spreadDegrees) * kDeg2Rad;
        Vector2 dir{std::cos(a), std::sin(a)};
        // The square root spreads starts evenly over the disc; Unit() alone would crowd them at
        // the centre.
        float r = radius * std::sqrt(Unit()) * k;
        float b = Unit() * 2 * kPi;
        p.position = origin + Vector2{std::cos(b), std::sin(b)} * r;
        p.velocity = dir * (Rand(startSpeed) * k);
        p.size = Rand(startSize) * k;
        // Kept above zero because Draw divides by it.
        p.lifetime = std::max(1e-3f, Rand(startLifetime));
        p.rotation = Rand(startRotation);
        p.angularVelocity = Rand(angularVelocity);
        p.color = startColor;
        particles_.push_back(p);
    }
    if (count > 0) Changes::Mark();
}

void ParticleSystem::SetParticles(std::vector<Particle> particles) {
    particles_ = std::move(particles);
    Changes::Mark();
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0) return;
    if (emitting_) {
        emitTime_ += dt;
        // Only the part of the step inside the duration emits: with duration 1, 0.9 s gone and dt
        // 0.3, the span is 0.1.
        float span = std::min(dt, std::max(0.0f, duration - (emitTime_ - dt)));
        emitDebt_ += rate * span;
        // The fraction carries over: at 10 per second and steps of 0.25 s, the debt of 2.5 emits
        // 2, and the 0.5 left makes the next step emit 3.
        int n = static_cast<int>(emitDebt_);
        emitDebt_ -= static_cast<float>(n);
        Emit(n);
        if (emitTime_ >= duration) emitting_ = false;
    }
    if (particles_.empty()) return;
    float g = 9.81f * gravity * HierarchyScale();
    // Ageing alone is invisible without fading or resizing: a still burst lets frames be skipped.
    bool changed = fadeOut || endSizeMultiplier != 1;
    size_t live = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.lifetime) {
            changed = true;
            continue;
        }
        p.velocity.y -= g * dt;
        changed = changed || p.velocity.x != 0 || p.velocity.y != 0 || p.angularVelocity != 0;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        // Survivors slide down over the dead in their old order; live never passes the particle
        // being read, so no unread one is overwritten.
        particles_[live++] = p;
    }
    particles_.resize(live);
    if (changed) Changes::Mark();
}

void ParticleSystem::Update() {
    if (isPlaying()) Simulate(Time::deltaTime);
}

void ParticleSystem::Warm(DrawContext& ctx) {
    if (!material_) return;
    // What Draw asks for when a particle of the largest start size is drawn.
    const float largest =
        startSize.max * HierarchyScale() * std::max(1.0f, endSizeMultiplier) * ctx.viewMatrix().ScaleX();
    if (largest > 0) ctx.textures().KeepNear(*material_, largest, largest);
}

void ParticleSystem::Draw(DrawContext& ctx) {
    if (particles_.empty()) return;
    const Matrix2D& view = ctx.viewMatrix();
    float ppu = view.ScaleX();
    SDL_Texture* tex = nullptr;
    if (material_) {
        float largest = 0;
        for (const Particle& p : particles_)
            largest = std::max(largest, p.size * std::max(1.0f, endSizeMultiplier));
        // One texture at the largest size: particles only ever shrink it.
        if (auto* e = ctx.textures().GetNear(*material_, largest * ppu, largest * ppu)) tex = e->texture;
        // Drawing on with a null texture would show solid squares in place of the material.
        if (!tex) return;
    }
    for (const Particle& p : particles_) {
        float t = p.age / p.lifetime;
        // A size of 10 with an end multiplier of 0.5 is 7.5 at half its life, before ppu turns it
        // into pixels.
        float size = p.size * Mathf::LerpUnclamped(1, endSizeMultiplier, t) * ppu;
        Color c = p.color;
        float fade = fadeOut ? 1 - t : 1;
        c.a *= fade;  // the context adds the groups' alpha
        if (trails && trailSegments > 0 && trailTime > 0) {
            Color tc = trailColor;
            // Runs from the far end so that nearer quads cover farther ones. With 3 segments f is
            // 0.75, 0.5, 0.25; at 0.75 the quad has a quarter of the trail's alpha and 0.625 of
            // the size.
            for (int s = trailSegments; s >= 1; --s) {
                float f = static_cast<float>(s) / static_cast<float>(trailSegments + 1);
                Vector2 at = view.Apply(p.position - p.velocity * (trailTime * f));
                Color sc = tc.WithAlpha(tc.a * (1 - f) * fade);
                ctx.DrawQuad(tex, at, {size * (1 - f * 0.5f), size * (1 - f * 0.5f)}, -p.rotation, sc);
            }
        }
        ctx.DrawQuad(tex, view.Apply(p.position), {size, size}, -p.rotation, c);
    }
}

}  // namespace tl
