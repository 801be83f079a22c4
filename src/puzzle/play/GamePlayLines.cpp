// After a placement: the lines it completed clear and score; the failure and the end.
#include <algorithm>

#include "foundations/PrefKeys.h"
#include "foundations/ZorbPlayerPrefs.h"
#include "platform/core/Log.h"
#include "puzzle/board/Block.h"
#include "puzzle/play/GameController.h"
#include "puzzle/play/GamePlay.h"
#include "puzzle/play/GamePlayUI.h"
#include "puzzle/play/ScoreManager.h"
#include "puzzle/rules/ModeRules.h"
#include "puzzle/rules/PuzzleRules.h"
#include "puzzle/tray/BlockShapeSpawner.h"
#include "puzzle/tutorial/HelpNewControl.h"
#include "services/AdsControl.h"

tl::Routine GamePlay::CheckBoardStatus(bool isAddScore) {
    // Lets the placement's listeners finish before the board is read.
    co_await tl::EndOfFrame();
    std::vector<BoardRules::Cell> placed;
    for (auto& ref : preview.highlightingBlocks)
        if (Block* b = ref.get()) placed.push_back({b->rowID, b->columnID});
    // Emptied once copied to coordinates, so the next check does not count these cells again.
    preview.highlightingBlocks.clear();
    BoardRules::Lines lines = BoardRules::CompletedLines(Grid(), placed);
    if (lines.Count() > 0) {
        StartRoutine(BreakAllCompletedLines(isAddScore, std::move(lines), int(placed.size())));
    } else {
        // With no line to sweep, the tray can be refilled at once; otherwise
        // BreakAllCompletedLines does it after the sweep.
        if (spawner) spawner->FillShapeContainer();
        if (isAddScore && scoreManager)
            scoreManager->AddScore(int(placed.size()) * PuzzleRules::kPointsPerBlock, false, true);
    }
    // Runs in both cases and does not wait for a started sweep to finish.
    ScheduleBombCycle();
}

tl::Routine GamePlay::BreakAllCompletedLines(bool isAddScore, BoardRules::Lines lines, int placedBlocks) {
    // Taken now because lines is moved into SweepLines below, while the count is still needed
    // afterwards. Two rows and one column give 3.
    int count = lines.Count();
    if (isAddScore && scoreManager)
        scoreManager->AddScore(PuzzleRules::PlacementPoints(placedBlocks, count), true, true);
    if (!lineClears.empty()) {
        // Keeps an index from outside the list usable. With three clips, successive clears play 0,
        // 1, 2 and then 0 again.
        indexAudioClears = std::clamp(indexAudioClears, 0, int(lineClears.size()) - 1);
        tl::AudioClipPtr clip = lineClears[indexAudioClears];
        indexAudioClears = (indexAudioClears + 1) % int(lineClears.size());
        // Two plays at once: a fuller clear.
        PlaySound(clip);
        PlaySound(clip);
    }
    onLinesCleared.Invoke(count);
    co_await SweepLines(std::move(lines));
    // The tutorial supplies its own next shapes, so the tray is refilled just when no tutorial
    // step follows the clear.
    if (helpNewControl && helpNewControl->FollowsClear())
        helpNewControl->StartNextStep();
    else if (spawner)
        spawner->FillShapeContainer();
    // Time is granted after the sweep, in proportion to the lines: three lines bring three times
    // kSecondsPerLine.
    AddTime(float(count * ModeRules::kSecondsPerLine));
}

tl::Routine GamePlay::SweepLines(BoardRules::Lines lines) {
    for (int r : lines.rows)
        BreakThisRow(r);
    // With rows present the whole sweep takes 1.2 seconds, with columns alone 1.0. A cell where a
    // row and a column cross gets ClearBlock from both.
    if (!lines.rows.empty()) co_await tl::Wait(0.2f);
    for (int c : lines.columns)
        BreakThisColumn(c);
    co_await tl::Wait(1.0f);
}

void GamePlay::BreakThisRow(int row) {
    // The value grows along the row: column 0 gets 0 and column 9 gets 0.45, so the clear runs
    // across instead of happening at once.
    for (int c = 0; c < TotalColumns(); ++c)
        if (Block* b = GetBlockGrid(row, c)) b->ClearBlock(float(c) * 0.05f);
}

void GamePlay::BreakThisColumn(int col) {
    for (int r = 0; r < TotalRows(); ++r)
        if (Block* b = GetBlockGrid(r, col)) b->ClearBlock(float(r) * 0.05f);
}

// ---- failure and the end ----

void GamePlay::OnUnableToPlaceShape() {
    FailGame(GameOverReason::OUT_OF_MOVES);
}

void GamePlay::FailGame(GameOverReason reason) {
    // One failure at a time: a second fit check, a second bomb or a late tick must not end the
    // game twice.
    if (isFailGame) return;
    // A negative limit means unlimited rescues and 0 means none. With a limit of 1, the offer is
    // gone once TotalRescueDone reaches 1.
    bool rescue = MaxAllowedRescuePerGame < 0 || TotalRescueDone < MaxAllowedRescuePerGame;
    // Set before the listeners run, so a failure raised from inside one of them returns at the
    // check above.
    isFailGame = true;
    SetFaded();
    OnFailGame.Invoke();
    PlaySound(clipFailGame);
    // Without the UI component nobody could answer a rescue offer, so the game ends directly.
    if (GamePlayUI* ui = GetComponent<GamePlayUI>())
        ui->ShowRescue(reason, rescue);
    else
        OnGameOver();
}

void GamePlay::OnGameOver() {
    AdsControl::Instance()->ShowInterAds("GameOver");
    // Read before the reset at the end, which would otherwise report 0.
    int score = scoreManager ? scoreManager->Score() : 0;
    if (OnEndGame) {
        OnEndGame(score);
    } else {
        Debug::Log("EndGame");
        if (fallbackEndGame) fallbackEndGame(score);
    }
    if (scoreManager) scoreManager->SetScoreValue(0);
}

void GamePlay::SetFaded() {
    // The stored flag and the cells' look change together, here and in StopFaded. HandleRelease
    // also clears the flag after a normal move.
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SET_FADE, true);
    for (auto& ref : blockGrid)
        if (Block* b = ref.get()) b->SetFaded();
}

void GamePlay::StopFaded() {
    ZorbPlayerPrefs::SetBool(PrefKeys::KEY_IS_SET_FADE, false);
    for (auto& ref : blockGrid)
        if (Block* b = ref.get()) b->StopFaded();
}
