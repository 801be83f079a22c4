// VerticalLayoutGroup: stacks its active children top to bottom inside padding, with
// spacing and an alignment, optionally setting their widths and heights. It lays out in
// LateUpdate whenever its own size, the number of children or any child's size changed,
// so it costs one cheap signature check per frame otherwise.
//
// LayoutElement gives a child a preferred size (or takes it out of the layout).
// ContentSizeFitter grows an object's height to its layout group's preferred height
// (the content of a scroll list).
#pragma once

#include <cstdint>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"  // TextAnchor

namespace tl {

struct RectOffset {
    float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutElement : public Component {
  public:
    bool ignoreLayout = false;
    float preferredWidth = -1;  // < 0: the child's current width
    float preferredHeight = -1;
    float flexibleHeight = 0;  // share of the height left over when the group expands children
};

class VerticalLayoutGroup : public Component {
  public:
    RectOffset padding;
    float spacing = 0;
    TextAnchor childAlignment = TextAnchor::UpperLeft;
    bool childControlWidth = true;  // set widths (to the inner width, or preferred when not expanding)
    bool childControlHeight = false;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = false;

    // Padding plus every laid-out child's height and the spacing between them.
    float preferredHeight() const;
    // Lays out now (normally left to LateUpdate).
    void Layout();
    // Forces a layout on the next LateUpdate.
    void SetDirty() { signature_ = 0; }

    void OnEnable() override { SetDirty(); }
    void LateUpdate() override;

  private:
    uint64_t Signature() const;
    uint64_t signature_ = 0;
};

class ContentSizeFitter : public Component {
  public:
    enum class FitMode { Unconstrained, PreferredSize };
    FitMode verticalFit = FitMode::PreferredSize;
    // Sets the height now (the layout group on the same object calls it before laying out).
    void Fit();
    void LateUpdate() override { Fit(); }
};

}  // namespace tl
