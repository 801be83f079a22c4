// Dump fields of the game flow: what the number fonts show, every popup's state and
// every stored preference.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "flow/GameManager.h"
#include "flow/PopupLoadScene.h"
#include "platform/core/Scene.h"
#include "platform/script/Dump.h"
#include "platform/store/PlayerPrefs.h"
#include "scenes/game/GameScene.h"
#include "ui/NumberFont.h"
#include "ui/Popup.h"

using namespace tl;

namespace {

// Gives the bare class name that keys a popup in the dump, so a::b::Foo becomes Foo.
// __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; if it fails, the raw
// type name is used.
std::string ClassName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    std::string s = status == 0 && name ? name.get() : type.name();
    if (auto colon = s.rfind("::"); colon != std::string::npos) s = s.substr(colon + 2);
    return s;
}

// The score header's number font named `name` inside the current game-play object.
nlohmann::json Shown(const char* name) {
    GameManager* gm = FindObjectOfType<GameManager>(true);
    GameObject* gp = gm ? gm->currentGamePlay.get() : nullptr;
    // No current game, or no font of that name, gives a JSON null, which a reader can tell from a
    // real score of 0.
    if (!gp) return nullptr;
    for (NumberFont* font : gp->GetComponentsInChildren<NumberFont>(true))
        if (font->gameObject()->name == name) return font->Number();
    return nullptr;
}

}  // namespace

void RegisterGameDumpFields() {
    // The fields are registered as callbacks, so each value is looked up when it is asked for.
    script::Dump::RegisterField("shownScore", [] { return Shown("Score"); });
    script::Dump::RegisterField("shownBest", [] { return Shown("Best"); });
    script::Dump::RegisterField("popups", [] {
        nlohmann::json out = nlohmann::json::object();
        // typeid of the dereferenced pointer names the object's actual class, not Popup. Two
        // popups of one class share a key, and the later one wins.
        for (Popup* p : FindObjectsOfType<Popup>(true))
            out[ClassName(typeid(*p))] = p->IsShow();
        for (PopupLoadScene* p : FindObjectsOfType<PopupLoadScene>(true))
            out["PopupLoadScene"] = p->IsShow();
        return out;
    });
    script::Dump::RegisterField("prefs", [] {
        nlohmann::json out = nlohmann::json::object();
        for (const std::string& key : PlayerPrefs::Keys()) {
            // Integers become JSON numbers; other values are read as strings.
            if (PlayerPrefs::IsInt(key))
                out[key] = PlayerPrefs::GetInt(key);
            else
                out[key] = PlayerPrefs::GetString(key);
        }
        return out;
    });
}
