// The process-wide game mode and two small application services.
#pragma once

#include "platform/core/Object.h"

enum class GameMode { CLASSIC = 1, TIMED = 2, BLAST = 3, ADVANCE = 4, CHALLENGE = 5 };
enum class GameOverReason { OUT_OF_MOVES = 0, BOMB_COUNTER_ZERO = 1, TIME_OVER = 2 };

// The enumeration member name ("CLASSIC"), as the per-mode preference keys use it.
const char* GameModeName(GameMode mode);

class GameController : public tl::Component {
  public:
    static GameController* Instance();

    // Process-wide; nothing in this game's flow changes it.
    static inline GameMode gameMode = GameMode::CLASSIC;
    float screenAspect = 1.775f;

    void Awake() override;
    // Quits 0.5 s later.
    void QuitGame();
    bool isInternetAvailable() const;
};
