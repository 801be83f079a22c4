// Typed access to the preference store. Booleans are the integers 1 and 0, and only a
// stored 1 reads as true (2 or -1 read as false).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct ZorbPlayerPrefs {
    static int32_t GetInt(std::string_view _key, int32_t _defaultValue = 0);
    static void SetInt(std::string_view _key, int32_t _value, bool _isSaveImmediately = false);
    static bool GetBool(std::string_view _key, bool _defaultValue = false);
    static void SetBool(std::string_view _key, bool _value, bool _isSaveImmediately = false);
    static std::string GetString(std::string_view _key, std::string_view _defaultValue = {});
    static void SetString(std::string_view _key, std::string_view _value, bool _isSaveImmediately = false);
    static void Save();
};
