/*
 * Stores a date-time as whole-number text and checks it on the way back, so damaged text gives the
 * caller's default instead of a bad date. Several writes can share one later Save().
 */
#include "foundations/QuillPlayerPrefs.h"

#include <charconv>
#include <string>

#include "platform/core/Log.h"
#include "platform/store/PlayerPrefs.h"

namespace Quill::Tools {

using tl::PlayerPrefs;

void QuillPlayerPrefs::SetDateTime(std::string_view _key, const tl::DateTime& _value,
                                   bool _isSaveImmediately) {
    PlayerPrefs::SetString(_key, std::to_string(_value.ToBinary()));
    if (_isSaveImmediately) PlayerPrefs::Save();
}

tl::DateTime QuillPlayerPrefs::GetDateTime(std::string_view _key, const tl::DateTime& _defaultValue) {
    std::string text = PlayerPrefs::GetString(_key, "");
    if (text.empty()) return _defaultValue;
    int64_t data = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), data);
    // Parsing stops at the first character that does not fit, so the end is tested too: "12x"
    // yields 12 without an error but is refused here.
    if (ec != std::errc() || end != text.data() + text.size()) {
        Debug::LogWarning("Unreadable date-time under {0}", std::string(_key));
        return _defaultValue;
    }
    tl::DateTime t = tl::DateTime::FromBinary(data);
    // A number can parse and still lie outside the date range; that gives the default without a
    // warning.
    if (t.ticks < 0 || t.ticks > tl::DateTime::MaxTicks) return _defaultValue;
    return t;
}

bool QuillPlayerPrefs::HasKey(std::string_view _key) {
    return PlayerPrefs::HasKey(_key);
}

void QuillPlayerPrefs::DeleteKey(std::string_view _key) {
    PlayerPrefs::DeleteKey(_key);
    PlayerPrefs::Save();
}

void QuillPlayerPrefs::Save() {
    PlayerPrefs::Save();
}

}  // namespace Quill::Tools
