// Dropdown: shows the chosen option in a caption Text; a click opens a list of every
// option above all other UI (its own Canvas with an overriding sort order) with a
// full-screen blocker below it. Choosing an item sets value (onValueChanged) and closes
// the list; a click anywhere outside it closes it too.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Button.h"

namespace tl {

class Text;

class Dropdown : public Selectable, public IPointerClickHandler {
  public:
    Event<int> onValueChanged;

    const std::vector<std::string>& options() const { return options_; }
    void SetOptions(std::vector<std::string> options);
    void AddOptions(const std::vector<std::string>& options);
    void ClearOptions();

    int value() const { return value_; }
    // Clamped to the options; raises onValueChanged when it changes.
    void SetValue(int index);
    void SetValueWithoutNotify(int index);
    void RefreshShownValue();

    Text* captionText() const { return caption_.get(); }
    void SetCaptionText(Text* t);

    // Look of the opened list (set before Show).
    std::string listSprite;  // sliced background ("" = plain colour)
    Color listColor = Color::FromRGBA8(40, 36, 86);
    Color itemColor = Color::clear();
    Color selectedItemColor = Color::FromRGBA8(255, 255, 255, 40);
    Color itemTextColor = Color::white();
    float itemHeight = 0;  // layout units; 0: the dropdown's own height
    float listPadding = 8;
    int sortingOrder = 30000;  // of the list; the blocker sits one below

    bool IsExpanded() const { return list_.get() != nullptr; }
    void Show();
    void Hide();
    // The opened list's item objects, in option order (empty while closed).
    const std::vector<Ref<GameObject>>& items() const { return items_; }

    void OnDisable() override;
    void OnDestroy() override;
    void OnPointerClick(PointerEventData& eventData) override;

  private:
    friend class DropdownItem;
    void Apply(int index, bool notify);
    void Choose(int index);
    std::vector<std::string> options_;
    int value_ = 0;
    Ref<Text> caption_;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    std::vector<Ref<GameObject>> items_;
};

}  // namespace tl
