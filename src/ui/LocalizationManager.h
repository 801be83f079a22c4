// LocalizationManager: the scene-wide keeper of the interface language. It loads the string
// table "strings-" + code from resources/ (an XML "Resources" document of "string" elements with
// "name" and "text"), answers lookups by tag and announces every change of language. The
// player's choice is stored under "currentLangCode"; before any choice the system language
// decides (and is not stored).
//
// LocalizedText and LocalizedImage (LocalizedText.h) keep a text or an image in the current
// language; PopupLanguage (PopupLanguage.h) lets the player choose.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Object.h"

namespace tl {
class Text;
class Image;
class Sprite;
}  // namespace tl

// One language the game offers.
struct Langauge {
    std::string LanguageName;  // shown in the language list, in the language itself
    std::string LangaugeCode;  // "en", "vn", "zh"...
    std::string font;          // font key for texts in that language (see tl::Text::SetFont)
    std::string imgFlag;       // flag art (the older list only)
    bool isAvailable = true;   // offered in the language popup
};

class LocalizationManager : public tl::Component {
  public:
    // The scene's manager, created with the default list when the scene has none.
    static LocalizationManager* Instance();

    // Configuration.
    std::string languagePath = "strings-{0}";
    std::string defaultLanguagePath = "strings-en";
    std::string defaultLangCode = "en";
    std::vector<Langauge> LanguageList = DefaultLanguageList();

    // The game's fourteen languages in the order the popup lists them.
    static std::vector<Langauge> DefaultLanguageList();
    // The codes a string table exists for (every entry of the default list).
    static std::vector<std::string> TableCodes();

    // The text for a tag in the current language; nullopt when the tag is missing or no table
    // is loaded.
    std::optional<std::string> GetLocalizedTextForTag(std::string_view tag);
    // The font key of the current language (the first entry's when it is not listed).
    std::string GetLocalizedFont();
    // The picture "LocalizedImages/" + CODE + "/" + tag, or null when there is none.
    std::shared_ptr<tl::Sprite> GetLocalizedImageForTag(std::string_view tag);
    // Loads the table of langCode (English when it has none), stores the choice, and raises
    // OnLanguageChangedEvent.
    void SetLanguage(const std::string& langCode);
    const std::string& getCurrentLanguageCode();
    // The code for the device's system language.
    static std::string GetSystemLanguageCode();
    // The code for a system language name as tl::Device::SystemLanguage gives it ("French",
    // "ChineseTraditional"...): "en" for every language without its own table.
    static std::string CodeForSystemLanguage(std::string_view languageName);
    // The tags and texts of a language's table in document order (the first of a repeated tag
    // only); empty when the table is missing or not well formed.
    static std::vector<std::pair<std::string, std::string>> LoadTable(const std::string& langCode);

    // True when the current language reads right to left (layouts mirror).
    bool IsRightToLeft();

    // Raised with the new code after every successful change.
    static tl::Event<const std::string&> OnLanguageChangedEvent;

    // Shortcuts on the scene's manager: the tag's text (empty when missing) and the font.
    static std::string Text(std::string_view tag);
    static std::string Font();
    static bool RightToLeft();

    // A language forced for this run (command line): it decides before the stored choice
    // and the system, and is not stored until the player chooses.
    static void SetStartLanguage(std::string code);

    void Awake() override;

  private:
    void EnsureLoaded();
    bool LoadInto(const std::string& langCode);

    bool loaded_ = false;
    std::string currentLangCode = "en";
    std::unordered_map<std::string, std::string> table_;  // tag -> text, first occurrence
};

// Display helpers: set a text element to a tag's text (empty when missing) in the language's
// font; show a tag's localized picture when there is one.
namespace LocalizationExtention {
void SetLocalizedTextForTag(tl::Text* txt, std::string_view tag);
void SetLocalizedImageForTag(tl::Image* image, std::string_view tag);
}  // namespace LocalizationExtention
