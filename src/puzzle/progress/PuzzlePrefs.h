// The stored keys the puzzle reads and writes, and the bool encoding (true only when 1).
#pragma once

#include <string>

#include "foundations/PrefKeys.h"
#include "platform/store/PlayerPrefs.h"

namespace PuzzlePrefs {

// The catalogue's keys (literal string views, so .data() is their NUL-terminated text).

inline constexpr const char* KEY_SCORE = PrefKeys::KEY_SCORE.data();
inline constexpr const char* KEY_BEST_SCORE_PREFIX = PrefKeys::KEY_BEST_SCORE_PREFIX.data();
inline constexpr const char* KEY_IS_START = PrefKeys::KEY_IS_START.data();
inline constexpr const char* KEY_INDEX_SHAPE_BLOCK_ID_PREFIX =
    PrefKeys::KEY_INDEX_SHAPE_BLOCK_ID_PREFIX.data();
inline constexpr const char* KEY_BLOCK_ID_PREFIX = PrefKeys::KEY_BLOCK_ID_PREFIX.data();
inline constexpr const char* KEY_IS_FILLED_PREFIX = PrefKeys::KEY_IS_FILLED_PREFIX.data();
inline constexpr const char* KEY_IS_SHOW_HELP_NEW = PrefKeys::KEY_IS_SHOW_HELP_NEW.data();
inline constexpr const char* KEY_SHAPE_ID_DATA = PrefKeys::KEY_SHAPE_ID_DATA.data();
inline constexpr const char* KEY_BLOCK_SPAWNER = PrefKeys::KEY_BLOCK_SPAWNER.data();
inline constexpr const char* KEY_IS_SET_FADE = PrefKeys::KEY_IS_SET_FADE.data();
inline constexpr const char* KEY_IS_REPLAY = PrefKeys::KEY_IS_REPLAY.data();
inline constexpr const char* KEY_IS_SCORE_BOOSTER_X2 = PrefKeys::KEY_IS_SCORE_BOOSTER_X2.data();
inline constexpr const char* KEY_IS_TUTORIAL_MUSIC = PrefKeys::KEY_IS_TUTORIAL_MUSIC.data();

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
