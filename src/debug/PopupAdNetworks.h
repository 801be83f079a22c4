// PopupAdNetworks: the testers' screen of the ad networks' state (loaded, requests, failed
// loads, retries, fill), read from AdNetworkStates and refreshed while it shows. It opens at
// the start while the debug panel's mediation switch is on.
#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "ui/Popup.h"

namespace tl {
class Text;
}

namespace Tessaloom::UI::Hack {

class PopupAdNetworks : public Popup {
  public:
    std::vector<tl::Ref<tl::Text>> rows;  // one label per shown network row

    void Show();
    void Hide();
    void OnClick_Close();
    void Refresh();

    void Start() override;
    void Update() override;

  private:
    float refresh_ = 0;
};

}  // namespace Tessaloom::UI::Hack
