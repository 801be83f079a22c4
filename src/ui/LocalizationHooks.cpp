/*
 * Lets a test script change the interface language and read back the result. The command goes
 * through the same SetLanguage call that stores the choice and tells listeners, while the dump
 * field reads the manager, the stored preference and the language popup.
 */
#include "ui/LocalizationHooks.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>

#include "foundations/PrefKeys.h"
#include "platform/core/Scene.h"
#include "platform/core/Singleton.h"
#include "platform/script/Dump.h"
#include "platform/script/ScriptRunner.h"
#include "platform/store/PlayerPrefs.h"
#include "ui/LocalizationManager.h"
#include "ui/PopupLanguage.h"

namespace {

using Json = nlohmann::json;

// An exact, case-sensitive match against the default list: "fr" is known, "FR" is not.
bool KnownCode(const std::string& code) {
    auto codes = LocalizationManager::TableCodes();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

void RegisterLocalizationHooks() {
    using tl::script::CommandResult;
    using tl::script::ScriptCall;
    using tl::script::ScriptRunner;
    // The player's choice, as a tap in the language popup makes it (stored, every text refreshed).
    ScriptRunner::RegisterCommand(
        "language", {"s",
                     [](const ScriptCall& c) {
                         LocalizationManager::Instance()->SetLanguage(c.Str(0));
                         return CommandResult::Done();
                     },
                     [](const ScriptCall& c) -> std::string {
                         // An empty string means the argument is accepted; otherwise the text is
                         // the complaint.
                         return KnownCode(c.Str(0)) ? ""
                                                    : "language: a code with a table (en, fr, ar, vn...)";
                     }});
    tl::script::Dump::RegisterField("language", []() -> Json {
        // Instance() creates a manager when the scene has none, so this test keeps a dump from
        // adding one.
        if (!tl::Singleton<LocalizationManager>::Exists()) return nullptr;
        LocalizationManager* m = LocalizationManager::Instance();
        Json out = {{"code", m->getCurrentLanguageCode()},
                    {"font", m->GetLocalizedFont()},
                    {"rtl", m->IsRightToLeft()},
                    {"system", LocalizationManager::GetSystemLanguageCode()}};
        // Null here tells a language taken from the system or the command line from one the player
        // chose.
        out["stored"] = tl::PlayerPrefs::HasKey(PrefKeys::KEY_CURRENT_LANG_CODE)
                            ? Json(tl::PlayerPrefs::GetString(PrefKeys::KEY_CURRENT_LANG_CODE))
                            : Json();
        if (PopupLanguage* pop = tl::FindObjectOfType<PopupLanguage>(true)) {
            Json buttons = Json::array();
            for (auto& b : pop->buttonLanguages)
                if (b) buttons.push_back({{"code", b->LanguageCode()}, {"selected", b->IsSelected()}});
            // The key is present just when a popup was found, so a script can tell no popup from
            // an empty list.
            out["buttons"] = buttons;
        }
        return out;
    });
}
