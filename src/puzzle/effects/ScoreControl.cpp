/*
 * Places a score number near the pointer, lets it rise, grow and fade, and destroys its object
 * when the animation ends. SetScore measures the number at its final size, asks KeepInside for a
 * start and a rise that fit the bounds and miss the avoided rectangle, then builds one tween
 * sequence from the answer. Because SetScore ends in destruction, a template is never shown
 * itself: Copy makes the instance to show and passes on the placement settings.
 */
#include "puzzle/effects/ScoreControl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Camera.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "ui/NumberFont.h"

namespace {

// The world rectangle a transform covers (axis-aligned around its corners).
tl::Rect WorldRect(const tl::Transform* t) {
    tl::Vector3 c[4];
    t->GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    // Taking the extremes of all four corners keeps width and height non-negative even for a
    // rotated or mirrored transform.
    for (const tl::Vector3& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

// Looks at direct children only, and at their own active flag rather than that of their parents.
bool AnyChildShown(const tl::Transform* t) {
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->gameObject()->activeSelf()) return true;
    return false;
}

}  // namespace

ScoreControl::Path ScoreControl::KeepInside(tl::Vector2 at, float rise, tl::Vector2 half, tl::Rect inside,
                                            tl::Rect away) {
    Path path;
    float x0 = inside.x + half.x, x1 = inside.x + inside.width - half.x;
    // A number wider than the rectangle has no valid range to clamp to, so it is centred.
    path.start.x = x0 <= x1 ? std::clamp(at.x, x0, x1) : inside.center().x;
    // The bands a number may travel in: the whole height, or above and below what it avoids.
    struct Band {
        float lo, hi;
    };
    Band bands[2] = {{inside.y, inside.y + inside.height}, {0, 0}};
    int count = 1;
    // Tested with the clamped x, since the number only moves vertically from there. An empty
    // rectangle or one that merely touches an edge does not split the height.
    bool across = away.width > 0 && away.height > 0 && path.start.x + half.x > away.x &&
                  path.start.x - half.x < away.x + away.width && away.y < inside.y + inside.height &&
                  away.y + away.height > inside.y;
    if (across) {
        bands[0] = {inside.y, std::max(inside.y, away.y)};
        bands[1] = {std::min(inside.y + inside.height, away.y + away.height), inside.y + inside.height};
        count = 2;
    }
    float bestDistance = INFINITY;
    const Band* tallest = &bands[0];
    for (int i = 0; i < count; ++i) {
        const Band& b = bands[i];
        if (b.hi - b.lo > tallest->hi - tallest->lo) tallest = &b;
        // Vertical travel left in the band once the number's full height is taken off; negative
        // means it does not fit even standing still.
        float room = b.hi - b.lo - 2 * half.y;
        if (room < 0) continue;
        float r = std::min(rise, room);
        // The upper limit leaves space for the rise as well. With inside from 0 to 10, away from 4
        // to 6, half.y 0.5, rise 1.5 and at.y 3.5, the lower band gives y 2 (1.5 off) and the
        // upper one 6.5 (3 off). The lower wins, and the number ends at 3.5 with its top edge at
        // 4.
        float y = std::clamp(at.y, b.lo + half.y, b.hi - half.y - r);
        if (std::fabs(y - at.y) < bestDistance) {
            bestDistance = std::fabs(y - at.y);
            path.start.y = y;
            path.rise = r;
        }
    }
    if (bestDistance == INFINITY) {
        // Too tight anywhere: the middle of the widest room, without rising.
        path.start.y = (tallest->lo + tallest->hi) / 2;
        path.rise = 0;
    }
    return path;
}

ScoreControl* ScoreControl::Copy() const {
    if (templatePath.empty()) {
        Debug::LogError("ScoreControl: '{0}' has no template path", gameObject()->name);
        return nullptr;
    }
    tl::GameObject* go = tl::Resources::Instantiate(templatePath, transform()->parent());
    ScoreControl* copy = go ? go->GetComponent<ScoreControl>() : nullptr;
    // An instance without the component is of no use to the caller, so it is destroyed rather than
    // left in the scene.
    if (go && !copy) {
        Debug::LogError("ScoreControl: template '{0}' has no ScoreControl", templatePath);
        tl::Destroy(go);
    }
    if (copy) {
        copy->bounds = bounds;
        copy->avoid = avoid;
        copy->avoidAlways = avoidAlways;
    }
    return copy;
}

void ScoreControl::SetScore(int score) {
    tl::Transform* t = transform();
    tl::Vector2 finger = tl::Camera::PixelToWorld(tl::Input::pointerPixel);
    tl::Vector2 wish{finger.x, finger.y + kRaise};
    float rise = kRise;
    NumberFont* number = txtAnimatedText.get();
    if (number) number->SetNumber(score);
    if (bounds) {
        // The number's half-size at its full scale, in world units.
        tl::Vector2 half{0, 0};
        if (number) {
            // Half the text size times the final scale times the world scale: a width of 100 at
            // scale 1 under a world scale of 0.01 gives 0.5.
            tl::Vector3 up = t->lossyScale();
            half = {number->TextWidth() / 2 * std::fabs(scaleTaget.x * up.x),
                    float(number->TextHight()) / 2 * std::fabs(scaleTaget.y * up.y)};
        }
        tl::Rect away{};
        if (avoid && (avoidAlways || AnyChildShown(avoid.get()))) away = WorldRect(avoid.get());
        Path path = KeepInside(wish, kRise, half, WorldRect(bounds.get()), away);
        wish = path.start;
        rise = path.rise;
    }
    tl::Vector3 at{wish.x, wish.y, 0};
    t->SetPosition(at);
    // Starts at a fifth of its size, yet the path above was fitted to the full scale, so growing
    // does not push it over the edge.
    if (number) number->transform()->SetLocalScale({0.2f, 0.2f, 1});
    gameObject()->SetActive(true);

    tl::Sequence s = tl::Sequence::Create();
    s.Insert(0, tl::Tween::Move(t, {at.x, at.y + rise, 0}, 0.5f));
    if (number) {
        s.Insert(0, tl::Tween::Scale(number->transform(), scaleTaget, 0.7f));
        for (const auto& ref : number->imgTexts()) {
            tl::Image* digit = ref.get();
            if (!digit || !digit->gameObject()->activeSelf()) continue;
            digit->SetColor(tl::Color::white());
            // The fade starts as the growth ends at 0.7 s and takes 0.5 s, which adds up to the
            // 1.2 s of kLifetime.
            s.Insert(0.7f, tl::Tween::Fade(digit, 0, 0.5f));
        }
    }
    tl::Ref<tl::GameObject> self(gameObject());
    s.SetTarget(t).OnComplete([self] {
        if (self) tl::Destroy(self.get());
    });
}
