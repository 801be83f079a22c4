/*
 * Reads JSON leniently, turning trouble into an empty optional or the caller's fallback. The
 * getters look a key up through Member, convert the value with AsBool or AsNumber, and fall back
 * when either step yields nothing; GetInt and GetString take some kinds of value directly.
 */
#include "platform/net/Json.h"

#include <charconv>
#include <cmath>

#include "platform/core/Log.h"

namespace tl::JsonUtil {

namespace {
// Folds a non-object, a missing key and a JSON null into one null pointer. Otherwise the pointer
// leads into the object and holds only while that is left unchanged.
const Json* Member(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string_view TrimView(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}
}  // namespace

std::optional<Json> Parse(std::string_view text) {
    // The false turns exceptions off; a failure then comes back as a discarded value.
    Json value = Json::parse(text, nullptr, false);
    if (value.is_discarded()) {
        Debug::LogWarning("JSON: unreadable text of {0} bytes", text.size());
        return std::nullopt;
    }
    return value;
}

// Replacement of invalid UTF-8 keeps a dump from throwing on text from outside.
std::string Dump(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<bool> AsBool(const Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        // Copied so it can be lowered: " TRUE " becomes "true". Other words, such as "yes", give
        // no value.
        std::string s(TrimView(v.get_ref<const std::string&>()));
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (s == "true" || s == "1") return true;
        if (s == "false" || s == "0") return false;
    }
    return std::nullopt;
}

std::optional<double> AsNumber(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        std::string_view s = TrimView(v.get_ref<const std::string&>());
        double d = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
        // The end check refuses leftovers, so "12px" gives nothing. from_chars also reads "inf"
        // and "nan", which isfinite turns away.
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty() && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

bool GetBool(const Json& object, std::string_view key, bool fallback) {
    const Json* v = Member(object, key);
    auto b = v ? AsBool(*v) : std::nullopt;
    return b.value_or(fallback);
}

long long GetInt(const Json& object, std::string_view key, long long fallback) {
    const Json* v = Member(object, key);
    // Integers skip the double, which is exact only up to 2^53: 9007199254740993 would come back
    // as 9007199254740992.
    if (v && v->is_number_integer()) return v->get<long long>();
    auto d = v ? AsNumber(*v) : std::nullopt;
    // The bounds lie just inside the range of long long, about 9.22e18, past which the cast is
    // undefined.
    if (!d || *d >= 9.2e18 || *d <= -9.2e18) return fallback;
    return static_cast<long long>(std::trunc(*d));
}

double GetDouble(const Json& object, std::string_view key, double fallback) {
    const Json* v = Member(object, key);
    auto d = v ? AsNumber(*v) : std::nullopt;
    return d.value_or(fallback);
}

std::string GetString(const Json& object, std::string_view key, std::string_view fallback) {
    const Json* v = Member(object, key);
    if (!v) return std::string(fallback);
    if (v->is_string()) return v->get<std::string>();
    // The number 42 gives "42" and true gives "true"; objects and arrays get the fallback.
    if (v->is_number() || v->is_boolean()) return v->dump();
    return std::string(fallback);
}

}  // namespace tl::JsonUtil
