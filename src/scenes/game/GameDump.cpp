// Dump fields of the game flow: what the number fonts show, every popup's state and
// the stored preferences.
#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "app/script/Dump.h"
#include "flow/GameManager.h"
#include "flow/PopupLoadScene.h"
#include "foundations/PrefKeys.h"
#include "platform/core/Scene.h"
#include "platform/store/PlayerPrefs.h"
#include "scenes/game/GameScene.h"
#include "ui/NumberFont.h"
#include "ui/Popup.h"

using namespace tl;

namespace {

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
    if (!gp) return nullptr;
    for (NumberFont* font : gp->GetComponentsInChildren<NumberFont>(true))
        if (font->gameObject()->name == name) return font->Number();
    return nullptr;
}

void AddPref(nlohmann::json& out, const std::string& key) {
    if (!PlayerPrefs::HasKey(key)) return;
    // A key holds an int or text; the int read with two defaults tells which.
    int32_t a = PlayerPrefs::GetInt(key, 0), b = PlayerPrefs::GetInt(key, 1);
    if (a == b)
        out[key] = a;
    else
        out[key] = PlayerPrefs::GetString(key);
}

}  // namespace

void RegisterGameDumpFields() {
    app::Dump::RegisterField("shownScore", [] { return Shown("Score"); });
    app::Dump::RegisterField("shownBest", [] { return Shown("Best"); });
    app::Dump::RegisterField("popups", [] {
        nlohmann::json out = nlohmann::json::object();
        for (Popup* p : FindObjectsOfType<Popup>(true))
            out[ClassName(typeid(*p))] = p->IsShow();
        for (PopupLoadScene* p : FindObjectsOfType<PopupLoadScene>(true))
            out["PopupLoadScene"] = p->IsShow();
        return out;
    });
    app::Dump::RegisterField("prefs", [] {
        // The store cannot list its keys, so walk the catalogue and the numbered keys.
        using namespace PrefKeys;
        nlohmann::json out = nlohmann::json::object();
        for (Key k : {KEY_INDEX_DOUBLE_SCORE_BOOSTER,
                      KEY_IS_FIRST_SCORE_BOOSTER,
                      KEY_IS_SCORE_BOOSTER_X2,
                      KEY_DAY_IN_DAILY_GIFT,
                      KEY_LAST_TIME_LOGIN_DAILY,
                      KEY_IS_FIRST_SHOW_DAILY_GIFT,
                      KEY_IS_CLAIM_DAILY,
                      KEY_VALUE_DROP_DOWN_MUSIC,
                      KEY_IS_SET_FADE,
                      KEY_CURRENT_LEVEL,
                      KEY_COIN_BALANCE,
                      KEY_IS_SHOW,
                      KEY_IS_FIRST_CLICK,
                      KEY_LEADERBOARD_PROFILE_NAME,
                      KEY_LEADERBOARD_PROFILE_SCORE,
                      KEY_SCORE,
                      KEY_IS_START,
                      KEY_IS_SHOW_HELP_NEW,
                      KEY_SHAPE_ID_DATA,
                      KEY_ROTATION_NUMBER,
                      KEY_ROTATION_DAY_REWARD,
                      KEY_IS_REPLAY,
                      KEY_IS_NOTIFICAL_BUTTON_MUSIC,
                      KEY_IS_SOUND_ENABLED,
                      KEY_IS_MUSIC_ENABLED,
                      KEY_IS_TUTORIAL_MUSIC,
                      KEY_IS_CHECK_ALL_MUSIC,
                      KEY_IS_TUTORIAL_FIRST_ALL_MUSIC,
                      KEY_IS_CHECK_NONE_MUSIC,
                      KEY_CURRENT_LANG_CODE,
                      KEY_IS_DARK_THEME_ENABLED,
                      KEY_MATCH_PLAY_NUMBER,
                      KEY_FIRST_PLAY,
                      KEY_SC_REMOTE_CONFIG,
                      KEY_IS_OPEN_PUSH_LOG,
                      KEY_SHOW_INTER_COUNT,
                      KEY_SHOW_RV_COUNT,
                      KEY_RATE_APP,
                      KEY_IS_HACK_ACTIVE,
                      KEY_BLOCK_SPAWNER,
                      KEY_REMOVE_ADS,
                      KEY_CAPTURE_SCREEN,
                      KEY_SHOW_FPS,
                      KEY_HACK_DEBUG,
                      KEY_IS_SHOW_MEDIATION_DEBUG})
            AddPref(out, std::string(k));
        for (const char* mode : {"CLASSIC", "TIMED", "BLAST", "ADVANCE", "CHALLENGE"}) {
            AddPref(out, BestScore(mode));
            AddPref(out, GameProgress(mode));
        }
        for (int cell = 0; cell < 256; ++cell) {
            AddPref(out, BlockID(cell));
            AddPref(out, IsFilled(cell));
        }
        for (int slot = 0; slot < 8; ++slot)
            AddPref(out, IndexShapeBlockID(slot));
        for (int i = 0; i < 7; ++i)
            AddPref(out, IsTrueClick(i));
        for (int i = 0; i < 32; ++i)
            AddPref(out, IsToggleIsOn(i));
        return out;
    });
}
