/*
 * Maps each shared value to its own key from PrefKeys and passes it straight through
 * ZorbPlayerPrefs, with one getter and one setter per value. The getter supplies the default when
 * the key is absent. The setters leave out the save argument, so a write changes the store without
 * asking for it to be saved.
 */
#include "foundations/VariableSystem.h"

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"

using namespace PrefKeys;
using Z = ZorbPlayerPrefs;

int32_t VariableSystem::indexDoubleScoreBooster() {
    return Z::GetInt(KEY_INDEX_DOUBLE_SCORE_BOOSTER, 0);
}
void VariableSystem::SetIndexDoubleScoreBooster(int32_t v) {
    Z::SetInt(KEY_INDEX_DOUBLE_SCORE_BOOSTER, v);
}
// False both for a key never written and for a stored false, so callers cannot tell the two apart;
// the same goes for the other flags here.
bool VariableSystem::IsFirstScoreBooster() {
    return Z::GetBool(KEY_IS_FIRST_SCORE_BOOSTER, false);
}
void VariableSystem::SetIsFirstScoreBooster(bool v) {
    Z::SetBool(KEY_IS_FIRST_SCORE_BOOSTER, v);
}
bool VariableSystem::IsScoreBoosterX2() {
    return Z::GetBool(KEY_IS_SCORE_BOOSTER_X2, false);
}
void VariableSystem::SetIsScoreBoosterX2(bool v) {
    Z::SetBool(KEY_IS_SCORE_BOOSTER_X2, v);
}
int32_t VariableSystem::DayInDailyGift() {
    return Z::GetInt(KEY_DAY_IN_DAILY_GIFT, 0);
}
void VariableSystem::SetDayInDailyGift(int32_t v) {
    Z::SetInt(KEY_DAY_IN_DAILY_GIFT, v);
}
std::string VariableSystem::LastTimeLoginDaily() {
    return Z::GetString(KEY_LAST_TIME_LOGIN_DAILY, "");
}
void VariableSystem::SetLastTimeLoginDaily(std::string_view v) {
    Z::SetString(KEY_LAST_TIME_LOGIN_DAILY, v);
}
bool VariableSystem::isFirstShowDailyGift() {
    return Z::GetBool(KEY_IS_FIRST_SHOW_DAILY_GIFT, false);
}
void VariableSystem::SetIsFirstShowDailyGift(bool v) {
    Z::SetBool(KEY_IS_FIRST_SHOW_DAILY_GIFT, v);
}
bool VariableSystem::IsClaimDaily() {
    return Z::GetBool(KEY_IS_CLAIM_DAILY, false);
}
void VariableSystem::SetIsClaimDaily(bool v) {
    Z::SetBool(KEY_IS_CLAIM_DAILY, v);
}
// An absent key reads as 1000, unlike the other integers here, which fall back to 0; a stored 0
// therefore stays distinct from nothing stored.
int32_t VariableSystem::ValueDropDownMusic() {
    return Z::GetInt(KEY_VALUE_DROP_DOWN_MUSIC, 1000);
}
void VariableSystem::SetValueDropDownMusic(int32_t v) {
    Z::SetInt(KEY_VALUE_DROP_DOWN_MUSIC, v);
}
bool VariableSystem::IsSetFade() {
    return Z::GetBool(KEY_IS_SET_FADE, false);
}
void VariableSystem::SetIsSetFade(bool v) {
    Z::SetBool(KEY_IS_SET_FADE, v);
}
