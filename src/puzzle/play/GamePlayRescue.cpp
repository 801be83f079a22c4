// The rescue of a failed game: the board comes back and, a second later, a band of
// rows and columns through the middle clears (or bombs get moves back, or the time bar 30 s),
// then play goes on.
#include <algorithm>

#include "platform/core/Random.h"
#include "puzzle/board/Block.h"
#include "puzzle/modes/Timer.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/rules/ModeRules.h"
#include "puzzle/tray/BlockShapeSpawner.h"

void GamePlay::OnRescueDone(bool isFreeRescue) {
    isFailGame = false;
    if (isFreeRescue)
        ++TotalFreeRescueDone;
    else
        ++TotalRescueDone;
    StopFaded();
    Invoke("ExecuteRescue", 1.0f, [this] { ExecuteRescue(); });
}

void GamePlay::OnRescueDiscarded() {
    OnGameOver();
}

void GamePlay::ExecuteRescue() {
    GamePlayUI* ui = GetComponent<GamePlayUI>();
    GameOverReason reason = ui ? ui->currentGameOverReson : GameOverReason::OUT_OF_MOVES;
    GameMode mode = GameController::gameMode;
    switch (reason) {
        case GameOverReason::OUT_OF_MOVES:
            StartRoutine(BreakAllExecuteRescueLines(
                {BoardRules::RescueLines(TotalRows()), BoardRules::RescueLines(TotalColumns())}));
            break;
        case GameOverReason::BOMB_COUNTER_ZERO:
            if (ModeRules::HasBombs(mode)) {
                // The bomb that went off and any about to: four more moves, then every bomb ticks once.
                for (auto& ref : blockGrid)
                    if (Block* b = ref.get(); b && b->isBomb && b->bombCounter <= 1)
                        b->SetCounter(b->bombCounter + 4);
                for (auto& ref : blockGrid)
                    if (Block* b = ref.get(); b && b->isBomb) b->DecreaseCounter();
            }
            break;
        case GameOverReason::TIME_OVER:
            break;
    }
    if (ModeRules::HasTimer(mode) && timeSlider) {
        if (reason == GameOverReason::TIME_OVER) timeSlider->AddSeconds(float(ModeRules::kTimeOverRescue));
        timeSlider->ResumeTimer();
    }
}

tl::Routine GamePlay::BreakAllExecuteRescueLines(BoardRules::Lines lines) {
    // Any of the clear sounds; the clear sequence of normal play is left where it was.
    if (lines.Count() > 0 && !lineClears.empty())
        PlaySound(lineClears[size_t(tl::Random::Range(0, int(lineClears.size())))]);
    int count = lines.Count();
    co_await SweepLines(std::move(lines));
    if (spawner) spawner->FillShapeContainer();
    AddTime(float(count * ModeRules::kSecondsPerLine));
}
