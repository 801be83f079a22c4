// The stored keys the puzzle reads and writes, and the bool encoding (true only when 1).
#pragma once

#include <string>

#include "platform/store/PlayerPrefs.h"

namespace PuzzlePrefs {

inline constexpr const char* KEY_SCORE = "Score";
inline constexpr const char* KEY_BEST_SCORE_PREFIX = "BestScore_";
inline constexpr const char* KEY_IS_START = "IsStart";
inline constexpr const char* KEY_INDEX_SHAPE_BLOCK_ID_PREFIX = "IndexShapeBlockID";
inline constexpr const char* KEY_BLOCK_ID_PREFIX = "blockID";
inline constexpr const char* KEY_IS_FILLED_PREFIX = "IsFilled";
inline constexpr const char* KEY_IS_SHOW_HELP_NEW = "IsShowHelpNew";
inline constexpr const char* KEY_SHAPE_ID_DATA = "ShapeIDData";
inline constexpr const char* KEY_BLOCK_SPAWNER = "Block Spawner";
inline constexpr const char* KEY_IS_SET_FADE = "IsSetFade";
inline constexpr const char* KEY_IS_REPLAY = "IsReplay";
inline constexpr const char* KEY_IS_SCORE_BOOSTER_X2 = "isScoreBoosterX2";
inline constexpr const char* KEY_IS_TUTORIAL_MUSIC = "isTutorialMusic";

inline int GetInt(const std::string& key, int def) {
    return tl::PlayerPrefs::GetInt(key, def);
}
inline void SetInt(const std::string& key, int v) {
    tl::PlayerPrefs::SetInt(key, v);
}
inline bool GetBool(const std::string& key, bool def = false) {
    return tl::PlayerPrefs::GetInt(key, def ? 1 : 0) == 1;
}
inline void SetBool(const std::string& key, bool v) {
    tl::PlayerPrefs::SetInt(key, v ? 1 : 0);
}

// "IsShowHelpNew" = 1: the first-play tutorial is finished.
inline bool IsShowHelp() {
    return tl::PlayerPrefs::GetInt(KEY_IS_SHOW_HELP_NEW, 0) == 1;
}
// A new game is due after a faded (lost) board or a replay request.
inline bool IsNewGameDue() {
    return GetBool(KEY_IS_SET_FADE) || GetBool(KEY_IS_REPLAY);
}

}  // namespace PuzzlePrefs
