// First version of the hold-slot hint: it records that the hint is due (one shape left,
// no place for it, the hold slot empty) and when it was dismissed. The hand that shows
// the way comes with the hint's own art.
#pragma once

#include "platform/core/Object.h"

class ShapeInfo;

class HelpSaveBlock : public tl::Component {
  public:
    bool isComplete = false;
    bool IsComplete() const { return isComplete; }
    bool IsRunning() const { return running_; }

    void StartTutorial(ShapeInfo* shapeInfo);
    void StopTutorial();

  private:
    bool running_ = false;
};
