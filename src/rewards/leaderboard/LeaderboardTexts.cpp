/*
 * Resolves a leaderboard tag to display text in three steps: the current language's table, the
 * English list here, then the tag itself.
 */
#include "rewards/leaderboard/LeaderboardTexts.h"

#include <utility>

#include "ui/LocalizationManager.h"

namespace Tessaloom::UI::Leaderboard {

namespace {

// Searched from the top by exact tag, so with a repeated tag the first entry would win.
constexpr std::pair<std::string_view, std::string_view> kEnglish[] = {
    {"txt-leaderboard-title", "RANKING"},
    {"txt-leaderboard-error", "Could not reach the ranking.\nPlease try again later."},
    {"txt-leaderboard-name-error", "A name may hold letters, digits,\nspaces, - and _ only."},
    {"txt-leaderboard-profile-title", "YOUR NAME"},
    {"txt-leaderboard-profile-hint", "Choose the name other players\nwill see in the ranking."},
    {"txt-leaderboard-name-placeholder", "Tap to type a name"},
    {"txt-leaderboard-you", "YOU"},
    {"txt-leaderboard-no-rank", "Not ranked yet"},
    {"txt-leaderboard-empty", "No scores yet: be the first!"},
    {"txt-leaderboard-ok", "OK"},
};

}  // namespace

std::string LeaderboardText(std::string_view tag) {
    std::string text = LocalizationManager::Text(tag);
    if (!text.empty()) return text;
    for (const auto& [t, english] : kEnglish)
        if (t == tag) return std::string(english);
    // An unknown tag shows up as its own name instead of as a blank label.
    return std::string(tag);
}

}  // namespace Tessaloom::UI::Leaderboard
