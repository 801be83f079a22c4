// Script commands and dump fields of the end of a game: the booster stock, the end-game card's
// score and doubling, the fallback end screen.
#pragma once

void RegisterRewardsHooks();
