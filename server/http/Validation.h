// What the leaderboard accepts from a device. The protocol identifies a player by the device
// identifier alone, so every member of a submission is checked here before the store sees it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsrv::http {

inline constexpr int kTopCount = 100;          // rows in a fetched board and on the web page
inline constexpr size_t kMaxBodyBytes = 4096;  // a submission is well under 200 bytes
inline constexpr size_t kMaxNameChars = 20;
inline constexpr size_t kMaxDeviceIdBytes = 128;
inline constexpr int64_t kMaxScore = 2147483647;  // the game keeps scores in 32-bit integers
inline constexpr std::string_view kDefaultMode = "CLASSIC";
// The characters a display name may use, the same set the game's name entry allows.
inline constexpr std::string_view kNameChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_- ";
inline constexpr std::string_view kModes[] = {"CLASSIC", "TIMED", "BLAST", "ADVANCE", "CHALLENGE"};

// Each returns the refusal message, or nothing when the value is fine.
std::optional<std::string> CheckName(std::string_view name);
std::optional<std::string> CheckDeviceId(std::string_view id);
// The index of a mode in kModes, or nothing for an unknown one.
std::optional<size_t> ModeIndex(std::string_view mode);

struct Submission {
    std::string deviceId;
    std::string name;
    int64_t score = 0;
};

struct SubmissionParse {
    std::optional<Submission> submission;
    std::string error;  // set when submission is empty
};

// The submit body: one JSON object with "Id" (string), "Name" (string), "Score" (integer).
SubmissionParse ParseSubmission(std::string_view body);

}  // namespace tsrv::http
