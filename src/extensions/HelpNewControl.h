// First version of the first-play tutorial controller: only its progress state, which
// the game controller consults. Its steps, hand and overlay come with the tutorial; until
// then the flow marks the tutorial finished before the first game.
#pragma once

#include "platform/core/Object.h"

class HelpNewControl : public tl::Component {
  public:
    int stepIndex = 0;
    bool isHelpDone = true;
    bool isTutClickRotation = false;
    bool isClickedRotation = false;

    bool IsShowHelpNew() const;
    bool IsHelpDone() const { return isHelpDone; }
    int StepIndex() const { return stepIndex; }
};
