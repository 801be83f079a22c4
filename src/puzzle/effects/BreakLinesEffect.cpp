#include "puzzle/effects/BreakLinesEffect.h"

#include <cmath>

#include "flow/AudioManager.h"
#include "platform/core/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"

namespace {

tl::Tween FadeGroup(tl::CanvasGroup* group, float alpha, float duration) {
    return tl::Tween::To([group] { return group->alpha(); }, [group](float a) { group->SetAlpha(a); }, alpha,
                         duration, group);
}

// A scale shake that keeps the banner's proportions (a free shake per axis squashes the
// word): ten wobbles a second around 1, fading out.
tl::Tween ShakeUniform(tl::Transform* t, float duration) {
    constexpr float kStrength = 0.3f, kVibrato = 10;
    return tl::Tween::To([] { return 0.0f; },
                         [t, duration](float p) {
                             float k =
                                 1 + kStrength * (1 - p) * std::sin(p * duration * kVibrato * 2 * tl::kPi);
                             t->SetLocalScale({k, k, 1});
                         },
                         1.0f, duration, t)
        .SetEase(tl::Ease::Linear);
}

}  // namespace

int BreakLinesEffect::EntryFor(int totalBreak, bool secondOfPair) {
    if (totalBreak < 2) return -1;
    if (totalBreak == 2) return secondOfPair ? 1 : 0;
    if (totalBreak == 3) return secondOfPair ? 3 : 2;
    return 4;
}

void BreakLinesEffect::BreakLine(int totalBreak) {
    int entry = EntryFor(totalBreak, tl::Random::Range(0, 2) == 1);
    if (entry < 0) return;
    tl::CanvasGroup* banner = img_BreakLines[entry].get();
    if (!banner) return;
    if (const tl::AudioClipPtr& clip = clip_BreakLines[entry]) AudioManager::Instance()->PlaySound(clip);

    // A banner still on screen from the clear before gives way to this one.
    running_.Kill();
    for (auto& other : img_BreakLines)
        if (tl::CanvasGroup* g = other.get(); g && g != banner) g->gameObject()->SetActive(false);

    tl::Transform* t = banner->transform();
    tl::Transform* art = t->childCount() > 0 ? t->GetChild(0) : t;
    banner->gameObject()->SetActive(true);
    banner->SetAlpha(0);
    t->SetLocalScale({0, 0, 1});
    t->SetAnchoredPosition({0, 0});
    art->SetLocalScale({1, 1, 1});
    shownEntry = entry;

    tl::Image* dim = img_effect_background.get();
    tl::Vector3 shown{showScale.x, showScale.y, 1};
    shookScale = tl::Random::Range(0, 2) == 1;
    // Both variants: fade in, dim and grow during the first half second, hold 0.3 s after
    // the shake, then fade out, undim and shrink together. The scale shake runs on the
    // art, so the grow keeps its end value.
    float out = shookScale ? 1.1f : 0.8f;
    tl::Sequence s = tl::Sequence::Create();
    s.Insert(0, FadeGroup(banner, 1, 0.5f));
    if (dim) s.Insert(0, tl::Tween::Fade(dim, 0.3f, 0.5f));
    s.Insert(0, tl::Tween::Scale(t, shown, 0.5f));
    if (shookScale)
        s.Insert(0.3f, ShakeUniform(art, 0.5f));
    else
        s.Insert(0, tl::Tween::ShakePosition(t, 0.5f, 100.0f, 10, 90, true));
    s.Insert(out, FadeGroup(banner, 0, 0.3f));
    if (dim) s.Insert(out, tl::Tween::Fade(dim, 0, 0.3f));
    s.Insert(out, tl::Tween::Scale(t, tl::Vector3{0, 0, 1}, 0.3f));
    tl::Ref<tl::CanvasGroup> ref(banner);
    s.SetTarget(banner).OnComplete([ref] {
        if (ref) ref->gameObject()->SetActive(false);
    });
    running_ = s;
}
