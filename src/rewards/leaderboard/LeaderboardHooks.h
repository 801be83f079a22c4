// The online ranking in the dump (`leaderboard`): the stored profile, both popups, the rows shown
// and the player's own row.
#pragma once

void RegisterLeaderboardHooks();
