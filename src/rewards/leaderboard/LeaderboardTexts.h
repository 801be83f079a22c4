// The leaderboard's texts by tag: the current language's string table, and English for a tag
// the table does not have yet.
#pragma once

#include <string>
#include <string_view>

namespace Tessaloom::UI::Leaderboard {

std::string LeaderboardText(std::string_view tag);

}  // namespace Tessaloom::UI::Leaderboard
