// Date-times in the preference store: the decimal text of DateTime::ToBinary(), so a
// local time is kept as its UTC instant and survives a change of time zone.
#pragma once

#include <string_view>

#include "platform/device/Clock.h"

namespace Quill::Tools {

struct QuillPlayerPrefs {
    static void SetDateTime(std::string_view _key, const tl::DateTime& _value,
                            bool _isSaveImmediately = false);
    // Absent, empty or unreadable text gives the default.
    static tl::DateTime GetDateTime(std::string_view _key, const tl::DateTime& _defaultValue);
    static bool HasKey(std::string_view _key);
    // Deletes and saves at once, so a stopped timer stays stopped after a crash.
    static void DeleteKey(std::string_view _key);
    static void Save();
};

}  // namespace Quill::Tools
