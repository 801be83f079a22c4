// Colour themes. A theme (UITheme) is a data asset under resources/themes/ that maps colour tags
// to colours and the interface's authored art to this theme's art. UIThemeManager, one per
// scene, holds the current theme and the dark/light flag and announces every switch; the
// tagged elements follow it: UIFontColor (a text), UIImageColor (an image's tint), UIImageSprite
// (an image's art) and UINumberFontArt (a digit font's images). ThemeButton is the switch.
//
// "UI Theme-1" is the dark theme (the authored look), "UI Theme-2" the light one. The store
// keeps the flag inverted under "isDarkThemeEnabled": 0 means dark, so a fresh store is dark.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"

namespace tl {
class Button;
class Image;
class Sprite;
class Text;
}  // namespace tl
class NumberFont;

struct UIThemeTag {
    std::string tagName;
    tl::Color UIColor;
};

struct UITheme {
    std::string name;
    std::vector<UIThemeTag> UIStyle;
    // Authored art path -> this theme's art (a path not listed is drawn as authored).
    std::vector<std::pair<std::string, std::string>> art;

    // The first entry of UIStyle with this tag; null when there is none.
    const UIThemeTag* Find(const std::string& tag) const;
    // This theme's art for an authored path.
    const std::string& ArtFor(const std::string& authored) const;

    // Reads a theme from its JSON text; nullopt-like empty theme (name kept) with a logged error
    // when the text is not a theme.
    static UITheme Parse(const std::string& name, const std::string& json);
    // The theme asset "themes/" + name, read once per run.
    static const UITheme& Load(const std::string& name);
};

class UIThemeManager : public tl::Component {
  public:
    static constexpr const char* kDarkTheme = "UI Theme-1";
    static constexpr const char* kLightTheme = "UI Theme-2";

    static UIThemeManager* Instance();
    // The enabled manager of the scene, or null (tagged elements then keep their colours).
    static UIThemeManager* Active();

    const UITheme* currentUITheme = nullptr;
    bool isDarkThemeEnabled = true;

    // Raised with the new flag on every switch (and at start when the light theme is stored).
    static inline tl::Event<bool> OnUIThemeChangedEvent;

    void initThemeStatus();
    void ToggleThemeStatus();

    void OnEnable() override;
    void OnDisable() override;

    // Every authored art path some theme draws differently (what the tagging looks for).
    static const std::vector<std::string>& ThemedArt();
    // The art for an authored path in the current theme (authored when no manager is enabled).
    static std::string ArtFor(const std::string& authored);
    // The sprite of ArtFor(authored), keeping the authored sprite's 9-slice borders.
    static std::shared_ptr<tl::Sprite> SpriteFor(const std::string& authored);

  private:
    void LoadTheme();
};

// Shared by the tagged elements: subscribe while enabled, update at once and again 0.1 s of
// game time after being enabled, and at every switch.
class UIThemeElement : public tl::Component {
  public:
    void OnEnable() override;
    void OnDisable() override;
    // Applies the current theme; nothing without a manager or a target.
    virtual void UpdateTheme() = 0;
};

class UIFontColor : public UIThemeElement {
  public:
    tl::Ref<tl::Text> currentText;
    std::string UIColorTag;
    void Awake() override;
    void UpdateTheme() override;
};

class UIImageColor : public UIThemeElement {
  public:
    tl::Ref<tl::Image> currentImage;
    std::string UIColorTag;
    void Awake() override;
    void UpdateTheme() override;
};

// An image's art: the authored path, drawn as the current theme draws it. Art the game swaps in
// at run time (another face) is left alone.
class UIImageSprite : public UIThemeElement {
  public:
    tl::Ref<tl::Image> currentImage;
    std::string authoredArt;
    void Awake() override;
    void UpdateTheme() override;

  private:
    std::string shown_;
};

// A digit font's ten images, drawn as the current theme draws them.
class UINumberFontArt : public UIThemeElement {
  public:
    tl::Ref<NumberFont> font;
    std::array<std::string, 10> authoredArt;
    void Awake() override;
    void UpdateTheme() override;
};

// Calls back on every theme switch (and when enabled): for art a component keeps as sprites
// of its own (the faces it swaps between).
class UIThemeCallback : public UIThemeElement {
  public:
    std::function<void()> onTheme;
    void UpdateTheme() override;
};

// The theme switch: one press toggles the theme while input is allowed; its face shows the
// theme in use.
class ThemeButton : public tl::Component {
  public:
    tl::Ref<tl::Button> btnTheme;
    tl::Ref<tl::Image> btnThemeImage;
    std::shared_ptr<tl::Sprite> nightModeOnSprite;
    std::shared_ptr<tl::Sprite> nightModeOffSprite;
    // Played on a press (the scene gives the click sound).
    std::function<void()> onClickSound;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnClick_Theme();
    // The face for a flag.
    void ShowFace(bool isDarkThemeEnabled);
};

namespace ThemeTags {
// Tags every text, image and digit font under root (inactive ones too) that the themes colour:
// texts in the look's soft white and gold, the popups' dimmer, and art a theme draws otherwise.
// Elements already tagged are left as they are. Returns how many were tagged.
int TagTree(tl::GameObject* root);
// Elements of the loaded scenes still drawn as the other theme draws them (names), for tests.
std::vector<std::string> Stale();
}  // namespace ThemeTags

// Registers the `theme` dump field and script command.
void RegisterThemeHooks();
