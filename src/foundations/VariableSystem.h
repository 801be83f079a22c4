// State that several features share, one key each. Nothing is cached: every read goes
// to the store, every write goes straight back (without saving; the autosave does).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VariableSystem {
    static int32_t indexDoubleScoreBooster();
    static void SetIndexDoubleScoreBooster(int32_t value);
    static bool IsFirstScoreBooster();
    static void SetIsFirstScoreBooster(bool value);
    static bool IsScoreBoosterX2();
    static void SetIsScoreBoosterX2(bool value);
    static int32_t DayInDailyGift();
    static void SetDayInDailyGift(int32_t value);
    static std::string LastTimeLoginDaily();
    static void SetLastTimeLoginDaily(std::string_view value);
    static bool isFirstShowDailyGift();
    static void SetIsFirstShowDailyGift(bool value);
    static bool IsClaimDaily();
    static void SetIsClaimDaily(bool value);
    static int32_t ValueDropDownMusic();
    static void SetValueDropDownMusic(int32_t value);
    static bool IsSetFade();
    static void SetIsSetFade(bool value);
};
