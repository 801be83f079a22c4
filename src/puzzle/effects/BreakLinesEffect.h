// The praise banner of a multi-line clear: two lines show one of two banners, three
// lines one of two others, four or more the biggest, each with its own chime, over a
// soft dimming of the game. One line shows nothing.
#pragma once

#include <array>

#include "platform/audio/AudioClip.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

namespace tl {
class Image;
class CanvasGroup;
}  // namespace tl

class BreakLinesEffect : public tl::Component {
  public:
    static constexpr int kBanners = 5;

    // Configuration (the game-play template sets them).
    tl::Ref<tl::Image> img_effect_background;  // dimming layer behind the banner
    // The banners: [0], [1] two lines; [2], [3] three lines; [4] four or more. Each root
    // fades through its group; its first child carries the art and takes the scale shake.
    std::array<tl::Ref<tl::CanvasGroup>, kBanners> img_BreakLines{};
    std::array<tl::AudioClipPtr, kBanners> clip_BreakLines{};
    tl::Vector2 showScale{1, 1};

    // The entry for a clear of totalBreak lines given a coin toss; -1 below two lines.
    static int EntryFor(int totalBreak, bool secondOfPair);
    // Called by the line clear with the rows plus columns one placement cleared.
    void BreakLine(int totalBreak);

    // The banner shown by the last call (-1: none), and whether it shook its scale.
    int shownEntry = -1;
    bool shookScale = false;

  private:
    tl::Sequence running_;
};
