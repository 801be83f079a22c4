// Every key the game keeps in the preference store, named once here so no feature
// retypes a key string. Keys of numbered things are a prefix followed directly by the
// number or member name ("blockID" + 12, "BestScore_" + "CLASSIC"); use the helpers.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace PrefKeys {

using Key = std::string_view;

// Shared state (VariableSystem)
inline constexpr Key KEY_INDEX_DOUBLE_SCORE_BOOSTER = "indexDoubleScoreBooster";
inline constexpr Key KEY_IS_FIRST_SCORE_BOOSTER = "isFirstScoreBooster";
inline constexpr Key KEY_IS_SCORE_BOOSTER_X2 = "isScoreBoosterX2";
inline constexpr Key KEY_DAY_IN_DAILY_GIFT = "DayInDailyGift";
inline constexpr Key KEY_LAST_TIME_LOGIN_DAILY = "LastTimeLoginDaily";
inline constexpr Key KEY_IS_FIRST_SHOW_DAILY_GIFT = "isFirstShowDailyGift";
inline constexpr Key KEY_IS_CLAIM_DAILY = "isClaimDaily";
inline constexpr Key KEY_VALUE_DROP_DOWN_MUSIC = "_ValueDropDownMusic";
inline constexpr Key KEY_IS_SET_FADE = "IsSetFade";

// End-game popup
inline constexpr Key KEY_BEST_SCORE_PREFIX = "BestScore_";  // + game-mode member name
inline constexpr Key KEY_CURRENT_LEVEL = "CurrentLevel";
inline constexpr Key KEY_COIN_BALANCE = "coinBalance";

// Daily gift
inline constexpr Key KEY_IS_SHOW = "isShow";
inline constexpr Key KEY_IS_FIRST_CLICK = "isFirstClick";
inline constexpr Key KEY_IS_TRUE_CLICK_PREFIX = "istrueClick";  // + item index 0..6

// Leaderboard client
inline constexpr Key KEY_LEADERBOARD_PROFILE_NAME = "LeaderboardProfile_Name";
inline constexpr Key KEY_LEADERBOARD_PROFILE_SCORE = "LeaderboardProfile_Score";

// Persisted timers (TimerOrvel): timer key + suffix
inline constexpr Key KEY_START_TIME_SUFFIX = "_start_time";
inline constexpr Key KEY_FINISH_TIME_SUFFIX = "_finish_time";

// Scoring, spawner, board cells
inline constexpr Key KEY_SCORE = "Score";
inline constexpr Key KEY_IS_START = "IsStart";
inline constexpr Key KEY_INDEX_SHAPE_BLOCK_ID_PREFIX = "IndexShapeBlockID";  // + slot id
inline constexpr Key KEY_BLOCK_ID_PREFIX = "blockID";                        // + cell id
inline constexpr Key KEY_IS_FILLED_PREFIX = "IsFilled";                      // + cell id

// Timed and bomb modes: what a resumed game needs beside the cell keys
inline constexpr Key KEY_BOMB_COUNTER_PREFIX = "BombCounter";  // + cell id; absent: no bomb
inline constexpr Key KEY_MODE_TIME_LEFT = "ModeTimeLeft";      // tenths of a second
inline constexpr Key KEY_MODE_MOVE_COUNT = "ModeMoveCount";    // shapes placed, bomb modes

// Tutorial, hold slot, rotation
inline constexpr Key KEY_IS_SHOW_HELP_NEW = "IsShowHelpNew";
inline constexpr Key KEY_SHAPE_ID_DATA = "ShapeIDData";
inline constexpr Key KEY_ROTATION_NUMBER = "Rotation_Number";
inline constexpr Key KEY_ROTATION_DAY_REWARD = "Rotation_DayReward";

// Save and resume, pause popup, game manager, music and sound
inline constexpr Key KEY_GAME_PROGRESS_PREFIX = "GameProgress";  // + game-mode member name
inline constexpr Key KEY_IS_REPLAY = "IsReplay";
inline constexpr Key KEY_IS_NOTIFICAL_BUTTON_MUSIC = "isNotificalButtonMusic";
inline constexpr Key KEY_IS_SOUND_ENABLED = "isSoundEnabled";
inline constexpr Key KEY_IS_MUSIC_ENABLED = "isMusicEnabled";
inline constexpr Key KEY_IS_TUTORIAL_MUSIC = "isTutorialMusic";
inline constexpr Key KEY_IS_CHECK_ALL_MUSIC = "isCheckALlMusic";
inline constexpr Key KEY_IS_TUTORIAL_FIRST_ALL_MUSIC = "isTutorialFirstAllMusic";
inline constexpr Key KEY_IS_CHECK_NONE_MUSIC = "isCheckNoneMusic";
inline constexpr Key KEY_IS_TOGGLE_IS_ON_PREFIX = "isToggleIsOn";  // + toggle id

// Localization, themes
inline constexpr Key KEY_CURRENT_LANG_CODE = "currentLangCode";
inline constexpr Key KEY_IS_DARK_THEME_ENABLED = "isDarkThemeEnabled";

// Ads, remote configuration, analytics, store prompts
inline constexpr Key KEY_MATCH_PLAY_NUMBER = "MatchPlayNumber";
inline constexpr Key KEY_FIRST_PLAY = "FirstPlay";
inline constexpr Key KEY_SC_REMOTE_CONFIG = "sc_remote_config";
inline constexpr Key KEY_IS_OPEN_PUSH_LOG = "keyIsOpenPushLog";
inline constexpr Key KEY_SHOW_INTER_COUNT = "ShowInterCount";
inline constexpr Key KEY_SHOW_RV_COUNT = "ShowRVCount";
// Events not yet taken by the server (JSON list), and the number the next one gets.
inline constexpr Key KEY_EVENT_QUEUE = "sc_event_queue";
inline constexpr Key KEY_EVENT_NEXT_ID = "sc_event_next_id";
inline constexpr Key KEY_RATE_APP = "RateApp";
inline constexpr Key KEY_PUSH_GAME_LINK_FORMAT = "PushGame_Link: {0}";  // {0}: the download link

// Debug panel
inline constexpr Key KEY_IS_HACK_ACTIVE = "IsHackActive";
inline constexpr Key KEY_BLOCK_SPAWNER = "Block Spawner";
inline constexpr Key KEY_REMOVE_ADS = "REMOVE ADS";
inline constexpr Key KEY_CAPTURE_SCREEN = "CaptureScreen";
inline constexpr Key KEY_SHOW_FPS = "ShowFps";
inline constexpr Key KEY_HACK_DEBUG = "HackDebug";
inline constexpr Key KEY_IS_SHOW_MEDIATION_DEBUG = "ISShowMediationDebug";
inline constexpr Key KEY_HACK_GAME_MODE = "HackGameMode";  // mode member name chosen in the panel

// Builds a numbered key: prefix followed directly by the number or member name.
std::string Join(Key prefix, std::string_view suffix);
std::string Join(Key prefix, int number);
inline std::string BestScore(std::string_view modeMemberName) {
    return Join(KEY_BEST_SCORE_PREFIX, modeMemberName);
}
inline std::string GameProgress(std::string_view modeMemberName) {
    return Join(KEY_GAME_PROGRESS_PREFIX, modeMemberName);
}
inline std::string BlockID(int cell) {
    return Join(KEY_BLOCK_ID_PREFIX, cell);
}
inline std::string IsFilled(int cell) {
    return Join(KEY_IS_FILLED_PREFIX, cell);
}
inline std::string BombCounter(int cell) {
    return Join(KEY_BOMB_COUNTER_PREFIX, cell);
}
inline std::string IndexShapeBlockID(int slot) {
    return Join(KEY_INDEX_SHAPE_BLOCK_ID_PREFIX, slot);
}
inline std::string IsTrueClick(int item) {
    return Join(KEY_IS_TRUE_CLICK_PREFIX, item);
}
inline std::string IsToggleIsOn(int toggle) {
    return Join(KEY_IS_TOGGLE_IS_ON_PREFIX, toggle);
}
inline std::string TimerStart(std::string_view timerKey) {
    return Join(timerKey, KEY_START_TIME_SUFFIX);
}
inline std::string TimerFinish(std::string_view timerKey) {
    return Join(timerKey, KEY_FINISH_TIME_SUFFIX);
}
// Empty for an empty link: nothing is stored then.
std::string PushGameLink(std::string_view link);

// One catalogue entry: the key (or prefix), how it is stored, its owner.
struct Entry {
    Key key;
    bool isPrefix;     // built as key + suffix (or timer key + key for the timer suffixes)
    const char* type;  // "int", "bool", "text", "datetime"
    const char* owner;
};
std::span<const Entry> Catalogue();

}  // namespace PrefKeys
