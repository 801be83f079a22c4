/*
 * Checks what devices send and turns a submission body into a typed value. ParseSubmission goes
 * from the outside in: syntax, object shape, member types, score range, and last the identifier
 * and name rules. It stops at the first failure, whose message becomes the error. In the two Check
 * functions a filled result means refusal and an empty one means the value passed.
 */
#include "Validation.h"

#include <nlohmann/json.hpp>

namespace tsrv::http {

std::optional<std::string> CheckName(std::string_view name) {
    if (name.empty()) return "Name can not be empty";
    // Size is in bytes, which equals characters for any name that passes, since the allowed set is
    // ASCII.
    if (name.size() > kMaxNameChars) return "Name is longer than 20 characters";
    for (char c : name)
        if (kNameChars.find(c) == std::string_view::npos) return "Name cannot contain special characters";
    return std::nullopt;
}

std::optional<std::string> CheckDeviceId(std::string_view id) {
    if (id.empty()) return "Device id can not be empty";
    if (id.size() > kMaxDeviceIdBytes) return "Device id is longer than 128 characters";
    for (unsigned char c : id)
        if (c < 0x20 || c > 0x7e) return "Device id must be printable ASCII";
    return std::nullopt;
}

// The match is exact, so "classic" is unknown.
std::optional<size_t> ModeIndex(std::string_view mode) {
    for (size_t i = 0; i < std::size(kModes); ++i)
        if (kModes[i] == mode) return i;
    return std::nullopt;
}

SubmissionParse ParseSubmission(std::string_view body) {
    SubmissionParse out;
    auto doc = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        out.error = "Body is not valid JSON";
        return out;
    }
    if (!doc.is_object()) {
        out.error = "Body is not a JSON object";
        return out;
    }
    auto id = doc.find("Id");
    auto name = doc.find("Name");
    auto score = doc.find("Score");
    if (id == doc.end() || !id->is_string()) {
        out.error = "Id must be a string";
        return out;
    }
    if (name == doc.end() || !name->is_string()) {
        out.error = "Name must be a string";
        return out;
    }
    // Only a JSON integer is a score: 1.5, 1e3, "10" and true are refused, not rounded or read.
    if (score == doc.end() || !score->is_number_integer()) {
        out.error = "Score must be an integer";
        return out;
    }
    // The parser keeps non-negative integers as unsigned: 2147483647 passes the first branch,
    // 2147483648 fails it, and -1 goes to the second. Integers too large for 64 bits become
    // floating point and were already refused above.
    if (score->is_number_unsigned() ? score->get<uint64_t>() > static_cast<uint64_t>(kMaxScore)
                                    : (score->get<int64_t>() < 0 || score->get<int64_t>() > kMaxScore)) {
        out.error = "Score must be between 0 and 2147483647";
        return out;
    }
    Submission s;
    s.deviceId = id->get<std::string>();
    s.name = name->get<std::string>();
    s.score =
        score->is_number_unsigned() ? static_cast<int64_t>(score->get<uint64_t>()) : score->get<int64_t>();
    if (auto e = CheckDeviceId(s.deviceId)) {
        out.error = *e;
        return out;
    }
    if (auto e = CheckName(s.name)) {
        out.error = *e;
        return out;
    }
    out.submission = std::move(s);
    return out;
}

}  // namespace tsrv::http
