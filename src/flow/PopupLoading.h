// PopupLoading: the busy spinner shown while a server request is under way. While it shows,
// imgLoading turns by `velocity` degrees a second (negative: clockwise).
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "ui/Popup.h"

class PopupLoading : public Popup {
  public:
    // Configuration.
    tl::Ref<tl::Transform> imgLoading;
    float velocity = -50;

    void Show();
    void Hide();

  private:
    tl::Routine Spin();
};
