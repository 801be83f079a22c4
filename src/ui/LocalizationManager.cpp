/*
 * Holds one language's tag-to-text table in memory and serves texts, fonts and pictures from it.
 * The instance lookups pass through EnsureLoaded, which picks the first language and loads its
 * table once, so they work even before Awake has run. SetLanguage replaces the table, stores the
 * code and then raises the event that makes displays refresh. The static shortcuts and the display
 * helpers at the end go through the scene's manager.
 */
#include "ui/LocalizationManager.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

#include "foundations/PrefKeys.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Singleton.h"
#include "platform/device/Device.h"
#include "platform/render/Sprite.h"
#include "platform/store/PlayerPrefs.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace tl;

tl::Event<const std::string&> LocalizationManager::OnLanguageChangedEvent;

namespace {

// A function-local static is built on first use and belongs to no manager, so the code can be set
// before any scene or manager exists.
std::string& StartLanguage() {
    static std::string code;
    return code;
}

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string ResourceName(const std::string& pattern, const std::string& code) {
    std::string name = pattern;
    // "strings-{0}" with "FR" gives "strings-fr"; a pattern without the placeholder comes back
    // unchanged.
    if (auto at = name.find("{0}"); at != std::string::npos) name.replace(at, 3, Lower(code));
    return name;
}

// The table's tags and texts in document order; false when it is not well formed.
bool ParseTable(const std::string& xml, const std::string& source,
                std::vector<std::pair<std::string, std::string>>& out) {
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size());
    if (!result) {
        Debug::LogError("Localization: '{0}' is not well-formed XML: {1}", source, result.description());
        return false;
    }
    pugi::xml_node root = doc.child("Resources");
    if (!root) {
        Debug::LogError("Localization: '{0}' has no Resources element", source);
        return false;
    }
    for (pugi::xpath_node node : root.select_nodes(".//string")) {
        pugi::xml_node e = node.node();
        pugi::xml_attribute name = e.attribute("name"), text = e.attribute("text");
        if (!name || !text) {
            Debug::LogError("Localization: a string in '{0}' lacks its name or text", source);
            // One bad entry is logged and dropped; the rest of the table still loads.
            continue;
        }
        out.emplace_back(name.value(), text.value());
    }
    return true;
}

}  // namespace

LocalizationManager* LocalizationManager::Instance() {
    return Singleton<LocalizationManager>::Instance();
}

std::vector<Langauge> LocalizationManager::DefaultLanguageList() {
    // Latin-script languages keep the interface's rounded face (it covers their letters); the
    // others take the Noto family of their script. "zh" is Traditional Chinese.
    const std::string latin = "Quicksand";
    return {
        {"English", "en", latin, "", true},
        {"Français", "fr", latin, "", true},
        {"Deutsch", "de", latin, "", true},
        {"Español", "es", latin, "", true},
        {"Português", "pt", latin, "", true},
        {"Italiano", "it", latin, "", true},
        {"Bahasa Indonesia", "id", latin, "", true},
        {"Türkçe", "tr", latin, "", true},
        {"Tiếng Việt", "vn", latin, "", true},
        {"Русский", "ru", "ru", "", true},
        {"日本語", "ja", "ja", "", true},
        {"한국어", "ko", "ko", "", true},
        {"繁體中文", "zh", "zh-TW", "", true},
        {"العربية", "ar", "ar", "", true},
    };
}

std::vector<std::string> LocalizationManager::TableCodes() {
    std::vector<std::string> codes;
    for (const Langauge& l : DefaultLanguageList())
        codes.push_back(l.LangaugeCode);
    return codes;
}

void LocalizationManager::SetStartLanguage(std::string code) {
    StartLanguage() = Lower(std::move(code));
}

void LocalizationManager::Awake() {
    EnsureLoaded();
}

void LocalizationManager::EnsureLoaded() {
    if (loaded_) return;
    // Set before the load, so a table that fails to load is not tried and logged again at every
    // lookup.
    loaded_ = true;
    std::string code;
    if (!StartLanguage().empty())
        code = StartLanguage();
    else if (PlayerPrefs::HasKey(PrefKeys::KEY_CURRENT_LANG_CODE))
        code = PlayerPrefs::GetString(PrefKeys::KEY_CURRENT_LANG_CODE, defaultLangCode);
    else
        code = GetSystemLanguageCode();
    // The code is kept even when LoadInto falls back to the default table, so the current code can
    // name a language whose texts are not the ones shown.
    currentLangCode = code;
    LoadInto(code);
}

std::vector<std::pair<std::string, std::string>> LocalizationManager::LoadTable(const std::string& langCode) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::string name = ResourceName("strings-{0}", langCode);
    auto text = Resources::LoadText(name);
    // Unlike LoadInto, there is no fallback to English here, so a caller can tell that a language
    // has no table.
    if (!text || !ParseTable(*text, name, entries)) return {};
    return entries;
}

bool LocalizationManager::LoadInto(const std::string& langCode) {
    std::string name = ResourceName(languagePath, langCode);
    auto text = Resources::LoadText(name);
    // The default table stands in just for a missing file. A file that exists but does not parse
    // makes the load fail.
    if (!text) {
        name = defaultLanguagePath;
        text = Resources::LoadText(name);
    }
    // Parsed into a separate list first, so a failed load leaves the table in use as it was.
    std::vector<std::pair<std::string, std::string>> entries;
    if (!text || !ParseTable(*text, name, entries)) {
        if (!text) Debug::LogError("Localization: no string table for '{0}'", langCode);
        return false;
    }
    table_.clear();
    for (auto& [tag, value] : entries)
        table_.emplace(std::move(tag), std::move(value));  // the first occurrence stays
    return true;
}

std::optional<std::string> LocalizationManager::GetLocalizedTextForTag(std::string_view tag) {
    EnsureLoaded();
    auto it = table_.find(std::string(tag));
    if (it == table_.end()) return std::nullopt;
    return it->second;
}

std::string LocalizationManager::GetLocalizedFont() {
    EnsureLoaded();
    // The font key need not equal the code: in the default list "zh" gives "zh-TW". An unlisted
    // code gets the first entry's font.
    for (const Langauge& l : LanguageList)
        if (l.LangaugeCode == currentLangCode) return l.font;
    return LanguageList.empty() ? std::string() : LanguageList.front().font;
}

std::shared_ptr<Sprite> LocalizationManager::GetLocalizedImageForTag(std::string_view tag) {
    EnsureLoaded();
    // The folder is in upper case and the tag is used as it stands: "fr" with tag "title" looks
    // for LocalizedImages/FR/title, then the same with .svg, then .png.
    std::string base = "LocalizedImages/" + Upper(currentLangCode) + "/" + std::string(tag);
    for (const char* ext : {"", ".svg", ".png"}) {
        std::string path = base + ext;
        // With an error code the file test does not throw on a file system error; that path just
        // counts as absent.
        std::error_code ec;
        if (std::filesystem::is_regular_file(Resources::PathOf(path), ec)) return Sprite::Load(path);
    }
    return nullptr;
}

void LocalizationManager::SetLanguage(const std::string& langCode) {
    EnsureLoaded();
    // On failure nothing changes: the stored choice, the current code and the old texts stay, and
    // no event is raised.
    if (!LoadInto(langCode)) return;
    PlayerPrefs::SetString(PrefKeys::KEY_CURRENT_LANG_CODE, langCode);
    currentLangCode = langCode;
    StartLanguage().clear();  // a language the player chose outlasts the run's first one
    Debug::Log("Localization: language {0}", langCode);
    // Raised last, because listeners read texts and fonts back from the manager and must find the
    // new table and code. Choosing the current language again also reloads and raises it.
    OnLanguageChangedEvent.Invoke(langCode);
}

const std::string& LocalizationManager::getCurrentLanguageCode() {
    EnsureLoaded();
    return currentLangCode;
}

std::string LocalizationManager::CodeForSystemLanguage(std::string_view name) {
    static const std::pair<const char*, const char*> codes[] = {
        {"Arabic", "ar"},
        {"French", "fr"},
        {"German", "de"},
        {"Indonesian", "id"},
        {"Italian", "it"},
        {"Japanese", "ja"},
        {"Korean", "ko"},
        {"Portuguese", "pt"},
        {"Russian", "ru"},
        {"Spanish", "es"},
        {"Turkish", "tr"},
        {"Vietnamese", "vn"},
        {"ChineseTraditional", "zh"},
    };
    // The names must match exactly; one that is not in the list, such as plain "Chinese", falls
    // through to English.
    for (auto& [language, code] : codes)
        if (name == language) return code;
    return "en";
}

std::string LocalizationManager::GetSystemLanguageCode() {
    return CodeForSystemLanguage(Device::SystemLanguage());
}

bool LocalizationManager::IsRightToLeft() {
    EnsureLoaded();
    return currentLangCode == "ar";
}

std::string LocalizationManager::Text(std::string_view tag) {
    return Instance()->GetLocalizedTextForTag(tag).value_or(std::string());
}

std::string LocalizationManager::Font() {
    return Instance()->GetLocalizedFont();
}

bool LocalizationManager::RightToLeft() {
    return Instance()->IsRightToLeft();
}

namespace LocalizationExtention {

void SetLocalizedTextForTag(tl::Text* txt, std::string_view tag) {
    if (!txt) return;
    LocalizationManager* manager = LocalizationManager::Instance();
    // Text and font change together, since the new language may need another script's font. A
    // missing tag blanks the element.
    txt->SetText(manager->GetLocalizedTextForTag(tag).value_or(std::string()));
    txt->SetFont(manager->GetLocalizedFont());
}

void SetLocalizedImageForTag(tl::Image* image, std::string_view tag) {
    if (!image) return;
    // A missing picture leaves the present sprite in place, so the scene's own art serves as the
    // fallback.
    if (auto sprite = LocalizationManager::Instance()->GetLocalizedImageForTag(tag)) image->SetSprite(sprite);
}

}  // namespace LocalizationExtention
