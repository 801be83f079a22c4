// PopupClaimDailySuccess: confirms a collected daily gift with its icon and amount.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Ref.h"
#include "ui/Popup.h"

namespace tl {
class Image;
class Text;
}  // namespace tl
class PopupEndGame;

class PopupClaimDailySuccess : public Popup {
  public:
    // Configuration.
    tl::Ref<PopupEndGame> popupEndGame;
    std::vector<std::string> lstStringValueItem;  // per day: the amount shown, digits only
    tl::Ref<tl::Text> txtValueItem;
    tl::Ref<tl::Image> imgItemRotation;
    tl::Ref<tl::Image> imgItemX2Point;
    int valueFake = 0;

    static PopupClaimDailySuccess* Instance();

    void Show();
    void Hide();
    void ShowTutorial();
    // The icon and "+amount" of day `_index`: rotations on days 1, 3, 5 and 7, boosters on
    // days 2, 4 and 6.
    void UpdateImageItem(int _index);
    // The amount day `_index` shows, as a number (0 when there is none).
    int ValueFake(int _index) const;
    void _OnclickButtonSound();

    // The text the amount shows now.
    std::string ShownValue() const;
    bool ShowsRotationIcon() const;
    bool ShowsBoosterIcon() const;
};
