// The best score of the current game mode ("BestScore_" + the mode's name).
#pragma once

#include <string>

std::string BestScoreKey();
int BestScoreOfCurrentMode();
// Writes and flushes: a new best must survive a quit during its celebration.
void SetBestScoreOfCurrentMode(int score);
