/*
 * Builds the composed preference keys and lists the whole key set as data. The header's inline
 * helpers, such as BlockID and TimerStart, all go through Join, so the joining rule lives in one
 * place. Changing that rule or a key constant would leave values saved under the old spelling
 * unread. The catalogue stands beside this and pairs each constant with its storage form and
 * owner. Nothing here reads or writes the store itself.
 */
#include "foundations/PrefKeys.h"

#include <array>

#include "platform/core/Log.h"

namespace PrefKeys {

// Adds no separator; one that is wanted must be part of the constant. For timers the constant is
// the second argument: "CoolDownFREE_SPIN" and "_start_time" give "CoolDownFREE_SPIN_start_time".
// An empty suffix gives the prefix alone.
std::string Join(Key prefix, std::string_view suffix) {
    std::string out;
    out.reserve(prefix.size() + suffix.size());
    out.append(prefix).append(suffix);
    return out;
}

// The number is written without padding, so toggle 3 gives "isToggleIsOn3" and toggle 12 gives
// "isToggleIsOn12".
std::string Join(Key prefix, int number) {
    return Join(prefix, std::to_string(number));
}

std::string PushGameLink(std::string_view link) {
    if (link.empty()) return {};
    // This key takes its variable part through a format placeholder instead of by appending, so it
    // cannot go through Join: the link "abc" gives "PushGame_Link: abc".
    return Debug::FormatIndexed(KEY_PUSH_GAME_LINK_FORMAT, {std::string(link)});
}

// A constant added to the header needs its own row here; the compiler does not report one that is
// left out. The type column is the guide to how a value is stored, not the constant's name:
// KEY_IS_SOUND_ENABLED is listed as "int", while KEY_IS_REPLAY is a "bool".
std::span<const Entry> Catalogue() {
    // Static storage keeps the rows alive after the call, which the returned span relies on; a
    // plain local array would leave it dangling. The element count is deduced from the rows. Rows
    // marked true hold only a part of a stored key, so looking up such a constant by itself would
    // not find the numbered or named entries.
    static constexpr std::array entries = {
        Entry{KEY_INDEX_DOUBLE_SCORE_BOOSTER, false, "int", "VariableSystem"},
        Entry{KEY_IS_FIRST_SCORE_BOOSTER, false, "bool", "VariableSystem"},
        Entry{KEY_IS_SCORE_BOOSTER_X2, false, "bool", "VariableSystem"},
        Entry{KEY_DAY_IN_DAILY_GIFT, false, "int", "VariableSystem"},
        Entry{KEY_LAST_TIME_LOGIN_DAILY, false, "text", "VariableSystem"},
        Entry{KEY_IS_FIRST_SHOW_DAILY_GIFT, false, "bool", "VariableSystem"},
        Entry{KEY_IS_CLAIM_DAILY, false, "bool", "VariableSystem"},
        Entry{KEY_VALUE_DROP_DOWN_MUSIC, false, "int", "VariableSystem"},
        Entry{KEY_IS_SET_FADE, false, "bool", "VariableSystem"},
        Entry{KEY_BEST_SCORE_PREFIX, true, "int", "PopupEndGame"},
        Entry{KEY_CURRENT_LEVEL, false, "int", "PopupEndGame"},
        Entry{KEY_COIN_BALANCE, false, "int", "PopupEndGame"},
        Entry{KEY_IS_SHOW, false, "bool", "PopupDailyGift"},
        Entry{KEY_IS_FIRST_CLICK, false, "bool", "PopupDailyGift"},
        Entry{KEY_IS_TRUE_CLICK_PREFIX, true, "bool", "ItemDailyGift"},
        Entry{KEY_LEADERBOARD_PROFILE_NAME, false, "text", "Leaderboard"},
        Entry{KEY_LEADERBOARD_PROFILE_SCORE, false, "int", "Leaderboard"},
        Entry{KEY_START_TIME_SUFFIX, true, "datetime", "TimerOrvel"},
        Entry{KEY_FINISH_TIME_SUFFIX, true, "datetime", "TimerOrvel"},
        Entry{KEY_SCORE, false, "int", "ScoreManager"},
        Entry{KEY_IS_START, false, "bool", "ShapeSpawner"},
        Entry{KEY_INDEX_SHAPE_BLOCK_ID_PREFIX, true, "int", "ShapeSpawner"},
        Entry{KEY_BLOCK_ID_PREFIX, true, "int", "Block"},
        Entry{KEY_IS_FILLED_PREFIX, true, "bool", "Block"},
        Entry{KEY_BOMB_COUNTER_PREFIX, true, "int", "Block"},
        Entry{KEY_MODE_TIME_LEFT, false, "int", "Timer"},
        Entry{KEY_MODE_MOVE_COUNT, false, "int", "GamePlay"},
        Entry{KEY_IS_SHOW_HELP_NEW, false, "bool", "HelpNewControl"},
        Entry{KEY_SHAPE_ID_DATA, false, "int", "SaveBlockParent"},
        Entry{KEY_ROTATION_NUMBER, false, "int", "ShapeRotationControl"},
        Entry{KEY_ROTATION_DAY_REWARD, false, "text", "ShapeRotationControl"},
        Entry{KEY_GAME_PROGRESS_PREFIX, true, "text", "GameProgress"},
        Entry{KEY_IS_REPLAY, false, "bool", "GameProgress"},
        Entry{KEY_IS_NOTIFICAL_BUTTON_MUSIC, false, "bool", "PopupPause"},
        Entry{KEY_IS_SOUND_ENABLED, false, "int", "AudioManager"},
        Entry{KEY_IS_MUSIC_ENABLED, false, "int", "AudioManager"},
        Entry{KEY_IS_TUTORIAL_MUSIC, false, "bool", "GameManager"},
        Entry{KEY_IS_CHECK_ALL_MUSIC, false, "bool", "PopupMusic"},
        Entry{KEY_IS_TUTORIAL_FIRST_ALL_MUSIC, false, "bool", "PopupMusic"},
        Entry{KEY_IS_CHECK_NONE_MUSIC, false, "bool", "PopupMusic"},
        Entry{KEY_IS_TOGGLE_IS_ON_PREFIX, true, "bool", "PopupMusic"},
        Entry{KEY_CURRENT_LANG_CODE, false, "text", "LocalizationManager"},
        Entry{KEY_IS_DARK_THEME_ENABLED, false, "int", "ThemeManager"},
        Entry{KEY_MATCH_PLAY_NUMBER, false, "int", "AdsControl"},
        Entry{KEY_FIRST_PLAY, false, "int", "AdsControl"},
        Entry{KEY_SC_REMOTE_CONFIG, false, "text", "RemoteConfigManager"},
        Entry{KEY_IS_OPEN_PUSH_LOG, false, "int", "RemoteConfigManager"},
        Entry{KEY_SHOW_INTER_COUNT, false, "int", "LogManager"},
        Entry{KEY_SHOW_RV_COUNT, false, "int", "LogManager"},
        Entry{KEY_EVENT_QUEUE, false, "text", "LogManager"},
        Entry{KEY_EVENT_NEXT_ID, false, "int", "LogManager"},
        Entry{KEY_RATE_APP, false, "bool", "RatePopup"},
        Entry{KEY_PUSH_GAME_LINK_FORMAT, true, "bool", "PushGame"},
        Entry{KEY_IS_HACK_ACTIVE, false, "bool", "DebugPanel"},
        Entry{KEY_BLOCK_SPAWNER, false, "int", "DebugPanel"},
        Entry{KEY_REMOVE_ADS, false, "bool", "DebugPanel"},
        Entry{KEY_CAPTURE_SCREEN, false, "bool", "DebugPanel"},
        Entry{KEY_SHOW_FPS, false, "bool", "DebugPanel"},
        Entry{KEY_HACK_DEBUG, false, "bool", "DebugPanel"},
        Entry{KEY_IS_SHOW_MEDIATION_DEBUG, false, "bool", "DebugPanel"},
        Entry{KEY_HACK_GAME_MODE, false, "text", "DebugPanel"},
    };
    return entries;
}

}  // namespace PrefKeys
