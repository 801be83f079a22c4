/*
 * Fits the play area into the canvas once per arrangement, keeps the fit with the larger scale,
 * and places the controls to match. Awake must record the riders' offsets before Apply first moves
 * the rotation button, since Apply places them from those offsets. LateUpdate lays out again only
 * when the root's size differs from the one Apply last used.
 */
#include "scenes/game/GamePlayLayout.h"

#include <algorithm>
#include <cmath>

using namespace tl;

namespace {

// Half the space between the caption "BEST" and the best score's digits, in layout units.
constexpr float kBestGap = 8;

// The tighter axis decides the scale. An empty box or negative space gives 0, which Apply takes as
// nothing to lay out.
float Fit(Vector2 space, const Rect& box, float maxScale) {
    if (box.width <= 0 || box.height <= 0) return 0;
    return std::max(0.0f, std::min({space.x / box.width, space.y / box.height, maxScale}));
}

}  // namespace

GamePlayLayout::Choice GamePlayLayout::Choose(const Numbers& n, Vector2 canvas) {
    Choice portrait;
    Vector2 zone{canvas.x, canvas.y - n.topBand - n.bottomMargin};
    portrait.scale = Fit(zone, n.portrait.box, n.maxScale);
    Vector2 zoneCentre{0, (n.bottomMargin - n.topBand) / 2};
    // The box is not centred on the board, so its scaled centre is taken off: at scale 1.8, a zone
    // centre of -110 and a box centre of -206.75 put the board at about 262.
    portrait.centre = zoneCentre - n.portrait.box.center() * portrait.scale;

    Choice wide;
    wide.wide = true;
    wide.scale = Fit({canvas.x - 2 * n.sideReserve, canvas.y - 2 * n.wideMargin}, n.wide.box, n.maxScale);
    wide.centre = Vector2{0, 0} - n.wide.box.center() * wide.scale;
    // A tie keeps portrait.
    return wide.scale > portrait.scale ? wide : portrait;
}

void GamePlayLayout::Awake() {
    // A null rider still gets an entry, so the indices match rotationRiders.
    riderOffsets_.clear();
    Vector2 leader = rotationButton ? rotationButton->anchoredPosition() : Vector2{0, 0};
    for (auto& rider : rotationRiders)
        riderOffsets_.push_back(rider ? rider->anchoredPosition() - leader : Vector2{0, 0});
}

void GamePlayLayout::LateUpdate() {
    if (transform()->rect().size() != applied_) Apply();
}

void GamePlayLayout::Apply() {
    Vector2 canvas = transform()->rect().size();
    // Stored before the early return, so a canvas with no room is not tried again each frame.
    applied_ = canvas;
    choice_ = Choose(numbers, canvas);
    const Arrangement& a = choice_.wide ? numbers.wide : numbers.portrait;
    float s = choice_.scale;
    if (s <= 0) return;

    if (playArea) {
        playArea->SetLocalScale({s, s, 1});
        playArea->SetAnchoredPosition(choice_.centre);
    }
    if (holdArea) holdArea->SetAnchoredPosition(a.hold);
    // What was placed on the rotation button (the tutorial's ring and hand) moves with it.
    std::vector<Transform*> onButton;
    if (rotationButton) {
        // The marks are compared with the button's old position, so this must come before the
        // move; the limit is squared, 0.001 units in distance.
        Vector3 was = rotationButton->position();
        for (auto& ref : rotationMarks)
            if (Transform* t = ref.get(); t && (t->position().xy() - was.xy()).SqrMagnitude() < 1e-6f)
                onButton.push_back(t);
        rotationButton->SetAnchoredPosition(a.rotation);
        Vector3 now = rotationButton->position();
        for (Transform* t : onButton)
            t->SetPosition({now.x, now.y, t->position().z});
    }
    for (size_t i = 0; i < rotationRiders.size() && i < riderOffsets_.size(); ++i)
        if (Transform* t = rotationRiders[i].get()) t->SetAnchoredPosition(a.rotation + riderOffsets_[i]);

    // The top bar hangs from the top edge; pause in the top-left corner.
    const Vector2 topLeft{0, 1}, topCentre{0.5f, 1};
    if (pauseButton) {
        pauseButton->SetAnchors(topLeft, topLeft);
        pauseButton->SetAnchoredPosition({numbers.pause.x, -numbers.pause.y});
    }
    auto hang = [](Transform* t, Vector2 anchor, Vector2 pos) {
        if (!t) return;
        t->SetAnchors(anchor, anchor);
        t->SetAnchoredPosition(pos);
    };
    if (choice_.wide) {
        // Centred in the margin left of the play area.
        float margin = canvas.x / 2 + choice_.centre.x + a.box.x * s;
        // With a canvas 3400 wide, scale 2.36 and box.x -500, the margin is 1700 - 1180 = 520, so
        // the texts sit around 260.
        hang(best.get(), topLeft, {margin / 2 + kBestGap, -numbers.wideBestFromTop});
        hang(bestCaption.get(), topLeft, {margin / 2 - kBestGap, -numbers.wideBestFromTop});
        hang(score.get(), topLeft, {margin / 2, -numbers.wideScoreFromTop});
    } else {
        hang(best.get(), topCentre, {kBestGap, -numbers.bestFromTop});
        hang(bestCaption.get(), topCentre, {-kBestGap, -numbers.bestFromTop});
        hang(score.get(), topCentre, {0, -numbers.scoreFromTop});
    }

    // Followers are not scaled by the play area, so they take its scale relative to the reference.
    float k = numbers.referenceScale > 0 ? s / numbers.referenceScale : 1;
    for (auto& ref : boardFollowers)
        if (Transform* t = ref.get()) {
            t->SetAnchoredPosition(choice_.centre);
            t->SetLocalScale({k, k, 1});
        }
    // Centred on the play area's origin, so what is placed on them never moves: large enough
    // to reach the canvas's farthest edges from there.
    Vector2 reach{std::fabs(choice_.centre.x) + canvas.x / 2, std::fabs(choice_.centre.y) + canvas.y / 2};
    // Reach is half the size, in canvas units; dividing by s undoes the parent's scale.
    for (auto& ref : covers)
        if (Transform* t = ref.get()) t->SetSizeDelta(reach * (2 / s) + Vector2{4, 4});
}
