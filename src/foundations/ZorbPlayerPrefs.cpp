/*
 * Forwards typed reads and writes to PlayerPrefs, storing booleans as integers. A setter saves the
 * whole store at once only when asked; otherwise the change waits for a later Save.
 */
#include "foundations/ZorbPlayerPrefs.h"

#include "platform/store/PlayerPrefs.h"

using tl::PlayerPrefs;

int32_t ZorbPlayerPrefs::GetInt(std::string_view _key, int32_t _defaultValue) {
    return PlayerPrefs::GetInt(_key, _defaultValue);
}

void ZorbPlayerPrefs::SetInt(std::string_view _key, int32_t _value, bool _isSaveImmediately) {
    PlayerPrefs::SetInt(_key, _value);
    if (_isSaveImmediately) PlayerPrefs::Save();
}

bool ZorbPlayerPrefs::GetBool(std::string_view _key, bool _defaultValue) {
    // The default goes through the same comparison, so an absent key gives it back unchanged,
    // while a stored 2 gives false even when the default is true.
    return PlayerPrefs::GetInt(_key, _defaultValue ? 1 : 0) == 1;
}

void ZorbPlayerPrefs::SetBool(std::string_view _key, bool _value, bool _isSaveImmediately) {
    SetInt(_key, _value ? 1 : 0, _isSaveImmediately);
}

std::string ZorbPlayerPrefs::GetString(std::string_view _key, std::string_view _defaultValue) {
    return PlayerPrefs::GetString(_key, _defaultValue);
}

void ZorbPlayerPrefs::SetString(std::string_view _key, std::string_view _value, bool _isSaveImmediately) {
    PlayerPrefs::SetString(_key, _value);
    if (_isSaveImmediately) PlayerPrefs::Save();
}

void ZorbPlayerPrefs::Save() {
    PlayerPrefs::Save();
}
