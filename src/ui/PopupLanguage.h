// PopupLanguage: the language list, opened from the pause popup. The first Show fills it with a
// button per offered language (two columns, in the list's order; the first column on the
// right for a right-to-left language); a tap changes the language at once and the popup stays
// open. ButtonLanguage: one entry, its name written in its own language and font.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "ui/Popup.h"

namespace tl {
class Image;
class Text;
class Transform;
}  // namespace tl

class ButtonLanguage : public tl::Component {
  public:
    tl::Ref<tl::GameObject> imgSelect;  // the selection mark
    tl::Ref<tl::Text> txtLanguage;
    tl::Event<ButtonLanguage*> OnSelect;

    const std::string& LanguageName() const;
    const std::string& LanguageCode() const { return languageCode; }

    void Init(const std::string& languageName, const std::string& code, bool isSelect,
              const std::string& font);
    void SetSelect(bool isSelect);
    bool IsSelected() const { return selected_; }
    void OnClick_Select();

    std::string languageCode;

  private:
    bool selected_ = false;
};

class PopupLanguage : public Popup {
  public:
    // Configuration: where the buttons go, how one is made, the click sound.
    tl::Ref<tl::Transform> layoutGroup;
    std::function<ButtonLanguage*(tl::Transform* parent)> buttonTemplate;
    std::function<void()> playClickSound;
    tl::Vector2 cellSize{360, 120};
    tl::Vector2 cellStep{390, 136};

    bool isInit = false;
    std::vector<tl::Ref<ButtonLanguage>> buttonLanguages;

    void Show();
    void Hide();
    void Init();
    void OnClick_SelectLanguage(ButtonLanguage* buttonLanguage);
    void OnClick_Close();

  private:
    void Place();
    int listener_ = 0;
    void Awake() override;
    void OnDestroy() override;
};
