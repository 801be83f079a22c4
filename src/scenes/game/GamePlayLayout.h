// Lays the game-play screen out for the canvas it is on, and again whenever the canvas changes
// size: the pause button and the score anchored to the top edge, the play area (board, tray,
// hold slot, rotation button) scaled as large as fits the space left and centred in it.
//
// Two arrangements. Portrait: the hold slot and the rotation button in a row under the tray, the
// score centred above the board; tall screens give the extra height to the margins, squat ones
// to the sides. Wide: the hold slot and the rotation button either side of the tray, the score in
// the left margin under the pause button, so the board takes the whole height. The wide one is
// used when it gives the larger board.
#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

class GamePlayLayout : public tl::Component {
  public:
    struct Arrangement {
        tl::Rect box;                // what must show, in play-area units around the board's centre
        tl::Vector2 hold, rotation;  // the hold slot's and the rotation button's centres, play-area units
    };
    struct Numbers {
        float referenceScale = 1;  // play-area scale of the reference layout (followers' scale 1)
        float maxScale = 3;
        Arrangement portrait, wide;
        // Layout units of the canvas.
        float topBand = 0;       // portrait: kept for the top bar above the play area
        float bottomMargin = 0;  // portrait: kept free below the play area
        float wideMargin = 0;    // wide: kept free above and below the play area
        float sideReserve = 0;   // wide: the least width of each side margin (the score goes left)
        tl::Vector2 pause;       // the pause button's centre from the top-left corner (x right, y down)
        float bestFromTop = 0, scoreFromTop = 0;          // portrait: centred
        float wideBestFromTop = 0, wideScoreFromTop = 0;  // wide: centred in the left margin
    };

    // Configuration (the template sets them).
    Numbers numbers;
    tl::Ref<tl::Transform> playArea, pauseButton, best, score, holdArea, rotationButton;
    tl::Ref<tl::Transform> bestCaption;  // "BEST", ending where the best score's digits start
    // Keep their offset from the rotation button as it moves (its counter).
    std::vector<tl::Ref<tl::Transform>> rotationRiders;
    // Centred on the board in the root's units and scaled with the play area against the
    // reference (the failure notice, the praise banners).
    std::vector<tl::Ref<tl::Transform>> boardFollowers;
    // Children of the play area kept covering the whole canvas (the tutorial's dimming overlay).
    std::vector<tl::Ref<tl::Transform>> covers;
    // Placed on the rotation button when it moves (the tutorial's ring and pointing hand): they
    // move with it.
    std::vector<tl::Ref<tl::Transform>> rotationMarks;

    // Which arrangement and play-area scale suit a canvas of this size (layout units).
    struct Choice {
        bool wide = false;
        float scale = 0;
        tl::Vector2 centre;  // where the board's centre goes, root units from the canvas centre
    };
    static Choice Choose(const Numbers& n, tl::Vector2 canvas);

    bool isWide() const { return choice_.wide; }
    float playScale() const { return choice_.scale; }
    // Lays everything out for the root's size now.
    void Apply();

    void Awake() override;
    void OnEnable() override { Apply(); }
    void LateUpdate() override;

  private:
    Choice choice_;
    tl::Vector2 applied_{-1, -1};
    std::vector<tl::Vector2> riderOffsets_;
};
