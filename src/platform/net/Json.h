// JSON through nlohmann-json, with readers that forgive what servers send: booleans as
// "true" / "1" text, numbers as strings. Nothing here throws.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

using Json = nlohmann::json;

namespace JsonUtil {

// Nullopt (and a logged warning) on malformed text.
std::optional<Json> Parse(std::string_view text);
std::string Dump(const Json& value);

// The member `key` of an object; the fallback when absent, null, or of no usable type.
// Booleans accept true/false, "true"/"false" (any case), "1"/"0" and numbers (non-zero is true).
bool GetBool(const Json& object, std::string_view key, bool fallback);
// Numbers accept numbers and decimal text ("42", " 3.5 "); an integer read truncates toward zero.
long long GetInt(const Json& object, std::string_view key, long long fallback);
double GetDouble(const Json& object, std::string_view key, double fallback);
// Text accepts strings; numbers and booleans are given in their JSON form.
std::string GetString(const Json& object, std::string_view key, std::string_view fallback = {});

// The same rules for one value.
std::optional<bool> AsBool(const Json& value);
std::optional<double> AsNumber(const Json& value);

}  // namespace JsonUtil
}  // namespace tl
