// The online ranking's screens: the name entry and the ranking with its rows, their layout and
// art, the server's addresses, and the end-game card's ranking button.
#pragma once

namespace tl {
class Transform;
}
class PopupEndGame;
class PopupLoading;
class PopupMessage;

namespace Tessaloom::UI::Leaderboard {
class PopupLeaderboard;
class PopupLeaderboardProfile;
}  // namespace Tessaloom::UI::Leaderboard

struct LeaderboardPopups {
    Tessaloom::UI::Leaderboard::PopupLeaderboard* ranking;
    Tessaloom::UI::Leaderboard::PopupLeaderboardProfile* profile;
    // The spinner and the message popup, built later (they stand above these).
    void UseMessagePopups(PopupLoading* loading, PopupMessage* message) const;
};

// Under the popup canvas, hidden until shown. endGame (may be null) gets its ranking button.
LeaderboardPopups BuildLeaderboard(tl::Transform* parent, PopupEndGame* endGame);
