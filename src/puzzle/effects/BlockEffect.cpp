/*
 * Plays the burst of one cell by running up to four particle systems together: the one on its own
 * object and three referenced ones. Play activates the object, recolours the systems and starts
 * them. LateUpdate then polls IsPlaying and deactivates the object once none is running, which is
 * why Play starts by activating it.
 */
#include "puzzle/effects/BlockEffect.h"

#include "platform/particles/ParticleSystem.h"

tl::ParticleSystem* BlockEffect::Particle() {
    if (!particle_) particle_ = GetComponent<tl::ParticleSystem>();
    return particle_.get();
}

tl::ParticleSystem* BlockEffect::Render() {
    return Particle();
}

void BlockEffect::Play(std::shared_ptr<tl::Sprite> effectMaterial, tl::Color effectClose) {
    if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
    if (tl::ParticleSystem* render = Render()) {
        if (effectMaterial) render->SetMaterial(std::move(effectMaterial));
        render->trailColor = effectClose;
    }
    // These three take the colour for particles and trails alike; the fragments take it on their
    // trails only and keep their own start colour.
    for (auto* ref : {&particleRing, &particleSparkles, &particleRay}) {
        if (tl::ParticleSystem* ps = ref->get()) {
            ps->startColor = effectClose;
            ps->trailColor = effectClose;
        }
    }
    // Played together, as a system plays its children.
    if (tl::ParticleSystem* ps = Particle()) ps->Play();
    for (auto* ref : {&particleRing, &particleSparkles, &particleRay})
        if (tl::ParticleSystem* ps = ref->get()) ps->Play();
}

bool BlockEffect::IsPlaying() {
    if (tl::ParticleSystem* ps = Particle(); ps && ps->isPlaying()) return true;
    for (auto* ref : {&particleRing, &particleSparkles, &particleRay})
        if (tl::ParticleSystem* ps = ref->get(); ps && ps->isPlaying()) return true;
    return false;
}

void BlockEffect::LateUpdate() {
    if (!IsPlaying()) gameObject()->SetActive(false);
}
