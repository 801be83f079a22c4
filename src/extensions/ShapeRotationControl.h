// First version of the rotation feature: the stored stock of turns, the rotation mode
// (off at the start of every game, and no button to switch it on yet) and the hold-slot
// highlight. The rotation button, its offer popup and the daily top-up come with the
// rotation feature itself.
#pragma once

#include <vector>

#include "platform/core/Object.h"

class ShapeParent;
namespace tl {
class Image;
}

class ShapeRotationControl : public tl::Component {
  public:
    std::vector<tl::Ref<ShapeParent>> shapeParents;  // the tray slots
    tl::Ref<tl::GameObject> objBoxSaveHighlight;     // frame around the hold slot
    bool isEnable = true;
    bool rotationMode = false;  // the mode-on indicator's state in the template

    bool IsEnable() const { return isEnable; }
    bool RotaitonEnable() const { return rotationMode; }
    int NumberRotation() const;
    void SetNumberRotation(int v);

    void SetEnable(bool enable);
    void SetRotaionEnable(bool enable);
    void Number_Minus_1(float delay);
    void OnSetHighlightBoxSave(bool isShow);
};
